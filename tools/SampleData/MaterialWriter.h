// Writer of the material definition file "global.mad": an INI file with one section a material and one key
// line each ("blend additive", "scroll 0.5 0", ...).
#pragma once

#include <string>
#include <vector>

struct MaterialWriterSection
{
    std::string name;
    std::vector<std::string> lines; // key lines as they stand in the file
};

std::string MaterialWriter_Text(const std::vector<MaterialWriterSection>& sections);

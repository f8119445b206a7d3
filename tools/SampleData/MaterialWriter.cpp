/*
 * Joins the sections into INI text in the order given, under one heading comment, copying key
 * lines unchanged and using IniWriter's default line ends.
 */
#include "MaterialWriter.h"

#include "IniWriter.h"

std::string MaterialWriter_Text(const std::vector<MaterialWriterSection>& sections)
{
    IniWriter ini;
    ini.Comment("Materials: one section each, named as the material.");
    for (const MaterialWriterSection& section : sections)
    {
        ini.Section(section.name);
        for (const std::string& line : section.lines)
            ini.Line(line);
    }
    return ini.Text();
}

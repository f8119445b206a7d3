// The interface shell's and the character effects' own pictures and materials in the sample data: the costume
// of every style and colour for each skater, and the plain white of the ice marks.
#pragma once

#include "MaterialWriter.h"

#include <cstdint>
#include <string>
#include <vector>

#define SHELL_ART_COSTUME_STYLES 5
#define SHELL_ART_COSTUME_COLOURS 5

struct ShellArtPicture
{
    std::string name;
    int32_t width, height;
    uint32_t fill; // RGBA word (ImageWriter_Rgba)
    std::string label;
};

// "<skater>_sNN_cNN" for styles and colours 01 to 05 of "solvie", "kestine" and "avrine", and "BlankWhite".
const std::vector<ShellArtPicture>& ShellArt_Pictures();
// Their sections of "global.mad".
std::vector<MaterialWriterSection> ShellArt_Materials();

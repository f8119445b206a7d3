// The interface shell's, the character effects' and the show's own pictures and materials in the sample data: the
// costume of every style and colour for each skater, the plain white of the ice marks, the speed bar's steps and
// the freeskate clock's two halves.
#pragma once

#include "MaterialWriter.h"

#include <cstdint>
#include <string>
#include <vector>

#define SHELL_ART_COSTUME_STYLES 5
#define SHELL_ART_COSTUME_COLOURS 5
#define SHELL_ART_SPEED_BARS 5

struct ShellArtPicture
{
    std::string name;
    int32_t width, height;
    uint32_t fill; // RGBA word (ImageWriter_Rgba)
    std::string label;
};

// "<skater>_sNN_cNN" for styles and colours 01 to 05 of "solvie", "kestine" and "avrine", "BlankWhite",
// "GI_SpeedBar_01" to "_05", "GI_FlowerA" and "GI_FlowerB".
const std::vector<ShellArtPicture>& ShellArt_Pictures();
// Their sections of "global.mad".
std::vector<MaterialWriterSection> ShellArt_Materials();

/*
 * Defines the shell's pictures once and derives both the image files and the material sections
 * from that table. ShellArt_Pictures fills it on the first call; ShellArt_Materials turns each
 * entry into a section, and ShellArt_Write saves each as a TGA file. Both use the entry's name, so
 * a picture added to the table gets its file and its section together.
 */
#include "ShellArt.h"

#include "ImageWriter.h"
#include "SampleData.h"

#include <cstdio>

// Also compared in ShellArt_Materials to choose the blend line, so table and test share this one
// spelling.
#define SHELL_ART_BLANK "BlankWhite"

// A colour of each costume colour; the style darkens it.
static const uint8_t COSTUME_HUES[SHELL_ART_COSTUME_COLOURS][3] = {
    {220, 60, 90}, {60, 120, 220}, {70, 190, 110}, {230, 190, 60}, {170, 80, 210}};

const std::vector<ShellArtPicture>& ShellArt_Pictures()
{
    static std::vector<ShellArtPicture> pictures;
    if (!pictures.empty())
        return pictures;
    for (const char* skater : {"solvie", "kestine", "avrine"})
        for (int style = 1; style <= SHELL_ART_COSTUME_STYLES; style++)
            for (int colour = 1; colour <= SHELL_ART_COSTUME_COLOURS; colour++)
            {
                char name[32], label[8];
                std::snprintf(name, sizeof(name), "%s_s%.2d_c%.2d", skater, style, colour);
                std::snprintf(label, sizeof(label), "S%dC%d", style, colour);
                // Colours count from 1 and the table from 0.
                const uint8_t* hue = COSTUME_HUES[colour - 1];
                // Style 1 keeps the full colour and each later style loses 0.12, down to 0.52 for
                // style 5: a red of 220 becomes 114. From style 10 on the factor would be
                // negative.
                const float shade = 1.0f - 0.12f * (float)(style - 1);
                pictures.push_back({name, 32, 32,
                                    ImageWriter_Rgba((uint32_t)(hue[0] * shade), (uint32_t)(hue[1] * shade),
                                                     (uint32_t)(hue[2] * shade)),
                                    label});
            }
    pictures.push_back({SHELL_ART_BLANK, 16, 16, ImageWriter_Rgba(255, 255, 255), ""});
    // The show's speed bar, one picture a throttle step from green to red, and the two halves of the freeskate
    // clock's disc.
    for (int step = 1; step <= SHELL_ART_SPEED_BARS; step++)
    {
        // The label holds three characters and the end mark, enough for the single digits used
        // here.
        char name[32], label[4];
        std::snprintf(name, sizeof(name), "GI_SpeedBar_%.2d", step);
        std::snprintf(label, sizeof(label), "%d", step);
        // Step 1 is (50, 205, 40) and step 5 is (250, 25, 40). A sixth step would push red to 300,
        // past a byte, so more steps need other factors.
        pictures.push_back(
            {name, 32, 64, ImageWriter_Rgba((uint32_t)(50 * step), (uint32_t)(250 - 45 * step), 40), label});
    }
    pictures.push_back({"GI_FlowerA", 64, 64, ImageWriter_Rgba(240, 120, 180), "A"});
    pictures.push_back({"GI_FlowerB", 64, 64, ImageWriter_Rgba(90, 90, 110), "B"});
    return pictures;
}

std::vector<MaterialWriterSection> ShellArt_Materials()
{
    // Built anew for each call, unlike the picture table, so the caller owns the result and may
    // change it.
    std::vector<MaterialWriterSection> sections;
    for (const ShellArtPicture& picture : ShellArt_Pictures())
    {
        MaterialWriterSection section = {picture.name, {}};
        // The ice marks fade by their vertices' alpha over the ice.
        if (picture.name == SHELL_ART_BLANK || picture.name.compare(0, 3, "GI_") == 0)
            section.lines.push_back("blend alpha");
        sections.push_back(section);
    }
    return sections;
}

static void ShellArt_Write(const std::string& dataDir)
{
    for (const ShellArtPicture& picture : ShellArt_Pictures())
    {
        const std::vector<uint8_t> tga = ImageWriter_PictureTga(picture.width, picture.height, picture.fill,
                                                                ImageWriter_Rgba(255, 255, 255), picture.label);
        SampleData_WriteFile(dataDir, picture.name + ".tga", tga.data(), tga.size());
    }
}
SAMPLE_DATA_STEP("shell pictures", ShellArt_Write);

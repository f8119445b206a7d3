#include "FrontEndArt.h"

#include "ImageWriter.h"

#include <cstdio>
#include <deque>
#include <string>

// Full-screen pictures are six tiles of 256 x 256 pixels on screen, drawn from small textures. The screens'
// pictures are flat art that neither tests nor writes depth: they are drawn in the order the screen gives, and a
// picture or text at another depth (the name list's) is not hidden by the art drawn before it.
#define FRONTEND_SETTINGS "manualdraw nozread nozwrite"
#define FRONTEND_TILE_TEXTURE 64
#define FRONTEND_TILE 256

static const char* FrontEndArt_Name(const std::string& name)
{
    static std::deque<std::string> names; // stable addresses
    names.push_back(name);
    return names.back().c_str();
}

// Six tiles "<picture>_00" to "<picture>_05", each in its own shade of the colour.
static void FrontEndArt_AddTiles(std::vector<ObjectTypeWriterPicture>& pictures, const char* picture, uint32_t r,
                                 uint32_t g, uint32_t b)
{
    for (int tile = 0; tile < 6; tile++)
    {
        char name[40];
        std::snprintf(name, sizeof(name), "%s_%.2d", picture, tile);
        const uint32_t shade = 100 + 12 * (uint32_t)tile;
        ObjectTypeWriterPicture entry = {FrontEndArt_Name(name), FRONTEND_TILE_TEXTURE, FRONTEND_TILE_TEXTURE,
                                         ImageWriter_Rgba(r * shade / 160, g * shade / 160, b * shade / 160),
                                         FRONTEND_SETTINGS};
        entry.drawWidth = entry.drawHeight = FRONTEND_TILE;
        pictures.push_back(entry);
    }
}

static void FrontEndArt_Add(std::vector<ObjectTypeWriterPicture>& pictures, const std::string& name, int32_t width,
                            int32_t height, uint32_t fill, int32_t drawWidth = 0, int32_t drawHeight = 0)
{
    ObjectTypeWriterPicture entry = {FrontEndArt_Name(name), width, height, fill, FRONTEND_SETTINGS};
    entry.drawWidth = drawWidth;
    entry.drawHeight = drawHeight;
    pictures.push_back(entry);
}

const std::vector<ObjectTypeWriterPicture>& FrontEndArt_Pictures()
{
    static std::vector<ObjectTypeWriterPicture> pictures;
    if (!pictures.empty())
        return pictures;
    // The introduction: three logos and the title.
    FrontEndArt_AddTiles(pictures, "franchise", 230, 120, 170);
    FrontEndArt_AddTiles(pictures, "publisher", 120, 200, 230);
    FrontEndArt_AddTiles(pictures, "developer", 140, 220, 140);
    FrontEndArt_AddTiles(pictures, "title", 240, 230, 250);

    // The name entry: three portrait tiles, the edit box in two halves, four selection-box tiles and the mask
    // over the list.
    for (int i = 0; i < 3; i++)
        FrontEndArt_Add(pictures, "solvie_0" + std::to_string(i), FRONTEND_TILE_TEXTURE, FRONTEND_TILE_TEXTURE,
                        ImageWriter_Rgba(200, 150, 190), FRONTEND_TILE, FRONTEND_TILE);
    FrontEndArt_Add(pictures, "nameentry_editbox_00", 256, 64, ImageWriter_Rgba(60, 40, 110));
    FrontEndArt_Add(pictures, "nameentry_editbox_01", 32, 64, ImageWriter_Rgba(60, 40, 110));
    for (int i = 0; i < 4; i++)
        FrontEndArt_Add(pictures, "nameentry_selectionbox_0" + std::to_string(i), 64, 64,
                        ImageWriter_Rgba(50, 60, 120, 160), FRONTEND_TILE, FRONTEND_TILE);
    FrontEndArt_Add(pictures, "nameentry_selectionbox_mask", 256, 32, ImageWriter_Rgba(30, 30, 60, 96));

    // The main menu: the rose backdrop and the ribbon over it, the ribbon's two ends, the progress rose and the
    // exhibition's level pictures.
    FrontEndArt_AddTiles(pictures, "backdrop_roses", 150, 60, 90);
    FrontEndArt_AddTiles(pictures, "backdrop_roseribbon", 240, 150, 180);
    FrontEndArt_Add(pictures, "roseribbon_enabled", 96, 128, ImageWriter_Rgba(250, 90, 140));
    FrontEndArt_Add(pictures, "roseribbon_disabled", 96, 128, ImageWriter_Rgba(110, 90, 100));
    for (int i = 0; i < 5; i++)
        FrontEndArt_Add(pictures, "rose_0" + std::to_string(i), 48, 48, ImageWriter_Rgba(230, 40, 70));
    for (int level = 1; level <= 5; level++)
    {
        const std::string name = "exhibition_level" + std::to_string(level);
        FrontEndArt_Add(pictures, name + "_normal", 32, 32, ImageWriter_Rgba(250, 220, 90));
        FrontEndArt_Add(pictures, name + "_disabled", 32, 32, ImageWriter_Rgba(90, 90, 90));
    }
    return pictures;
}

const std::vector<FrontEndArtButton>& FrontEndArt_Buttons()
{
    static const std::vector<FrontEndArtButton> buttons = {
        // Both screens.
        {"back", 64, 64},
        {"help", 64, 64},
        // The main menu; the exhibition's is tall enough for its glitter.
        {"tour_level1", 96, 96},
        {"tour_level2", 96, 96},
        {"tour_level3", 96, 96},
        {"tour_level4", 96, 96},
        {"tour_level5", 96, 96},
        {"tour_level1_complete", 96, 96},
        {"tour_level2_complete", 96, 96},
        {"tour_level3_complete", 96, 96},
        {"tour_level4_complete", 96, 96},
        {"tour_level5_complete", 96, 96},
        {"exhibitionmode", 192, 96},
        {"loadreplay", 128, 64},
        // The name entry.
        {"quit", 64, 64},
        {"forward", 96, 48},
        {"scroll_up", 48, 48},
        {"scroll_down", 48, 48},
        {"delete", 64, 48},
    };
    return buttons;
}

/*
 * Builds the buttons and pictures of the selection screen's sections as tables filled on first
 * use. Families() is the shared source: SelectionSectionArt_Buttons turns each name in it into a
 * button type, and SelectionSectionArt_ButtonPictures makes six state pictures for each family.
 * Both form the picture names through StatePicture, so a button's references match the pictures
 * made for it. SelectionSectionArt_Pictures doesn't use the families and adds the scrolls,
 * previews, trick icons and key symbols. The public functions return references to static tables
 * that are filled once and not changed afterwards.
 */
#include "SelectionSectionArt.h"

#include "ImageWriter.h"

#include <cstdio>

namespace
{
const uint32_t STATE_FILLS[6] = {ImageWriter_Rgba(90, 110, 150),  ImageWriter_Rgba(130, 150, 210),
                                 ImageWriter_Rgba(200, 210, 250), ImageWriter_Rgba(90, 150, 100),
                                 ImageWriter_Rgba(130, 210, 140), ImageWriter_Rgba(80, 80, 80)};

// A family of buttons: the types share six state pictures "sel_<family>_<state number>" of one size.
struct ButtonFamily
{
    // Becomes part of the picture names, so it has to differ from family to family.
    const char* family;
    int32_t width, height;
    bool selectable;
    // A non-zero group is written as a key even where selectable is false, as for the props.
    int group; // 0: none
    std::vector<std::string> names;
    // The families below stop their initialisers at names and so keep this default; the music
    // family replaces it.
    const char* settings = "collidable";
};

// Formats that use fewer than three numbers leave the remaining arguments unread, which snprintf
// allows. Text over 63 characters would be cut off.
std::string Printf(const char* format, int a, int b = 0, int c = 0)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

const std::vector<ButtonFamily>& Families()
{
    static std::vector<ButtonFamily> families;
    if (!families.empty())
        return families;
    // The page arrows "scroll_left" and "scroll_right" are the selection screen's own types.
    families.push_back({"arrow", 32, 32, false, 0, {"scroll_up", "scroll_down"}});
    families.push_back({"delete", 32, 32, false, 0, {"delete"}});
    ButtonFamily routines = {"routine", 96, 48, true, SELECTION_ART_GROUP_ROUTINE, {}};
    // Gives twelve names, "lev1_routine1" to "lev4_routine3".
    for (int level = 1; level <= 4; level++)
        for (int routine = 1; routine <= 3; routine++)
            routines.names.push_back(Printf("lev%.1d_routine%.1d", level, routine));
    families.push_back(routines);
    families.push_back(
        {"difficulty",
         64,
         48,
         true,
         SELECTION_ART_GROUP_DIFFICULTY,
         {"difficulty_beginner", "difficulty_intermediate", "difficulty_advanced", "difficulty_freeskate"}});
    ButtonFamily colours = {"icecolour", 48, 48, true, SELECTION_ART_GROUP_ICECOLOUR, {}};
    // The precision in %.2d pads with zeros: set 3 becomes "icecolour_03".
    for (int set = 1; set <= 8; set++)
        colours.names.push_back(Printf("icecolour_%.2d", set));
    families.push_back(colours);
    // Props are activated, not selected: a press puts the prop at the spot.
    ButtonFamily props = {"userprop", 64, 64, false, SELECTION_ART_GROUP_PROPS, {}};
    // Five groups of eight make 40 names, "userprop_01_01" to "userprop_05_08".
    for (int group = 1; group <= 5; group++)
        for (int prop = 1; prop <= 8; prop++)
            props.names.push_back(Printf("userprop_%.2d_%.2d", group, prop));
    families.push_back(props);
    ButtonFamily songs = {"music", 80, 96, true, SELECTION_ART_GROUP_MUSIC, {}};
    for (int level = 1; level <= 5; level++)
        for (int song = 1; song <= 3; song++)
            songs.names.push_back(Printf("music_%.2d_%.2d", level, song));
    // The song list and the trick icons stand at depth 1.0, so their pictures skip the depth test.
    songs.settings = "collidable nozread";
    // push_back copies the family, so its names and settings have to be complete before this line.
    families.push_back(songs);
    return families;
}

// State 2 of the routine family gives "sel_routine_2". Buttons and pictures both take the name
// from here, so a change of the pattern reaches both.
std::string StatePicture(const ButtonFamily& family, int state)
{
    return std::string("sel_") + family.family + "_" + std::to_string(state);
}

// Stable names for the picture records, which point at them. Each picture of a family has its own shade of the
// family's colour, so that a picture read back shows which one was drawn. The sections draw them themselves.
std::vector<ObjectTypeWriterPicture> Pictures(const std::vector<std::string>& names, int32_t width, int32_t height,
                                              uint32_t r, uint32_t g, const char* settings = "manualdraw")
{
    // The shade lies in the blue part: four names get 40, 90, 140 and 190, and since i stays below
    // the size, blue stays below 240. An empty list never reaches the division. The caller has to
    // pass a vector that outlives the records and isn't changed after the call.
    std::vector<ObjectTypeWriterPicture> pictures;
    for (size_t i = 0; i < names.size(); i++)
        pictures.push_back({names[i].c_str(), width, height,
                            ImageWriter_Rgba(r, g, (uint32_t)(40 + (i * 200) / names.size())), settings});
    return pictures;
}
} // namespace

const std::vector<ButtonTypeWriterType>& SelectionSectionArt_Buttons()
{
    static std::vector<ButtonTypeWriterType> types;
    if (!types.empty())
        return types;
    for (const ButtonFamily& family : Families())
        for (const std::string& name : family.names)
        {
            ButtonTypeWriterType type;
            type.name = name;
            // Depends on the family and state alone, so the twelve routine buttons show the same
            // six pictures.
            for (int state = 0; state < 6; state++)
                type.stateObjectTypes[state] = StatePicture(family, state);
            if (family.selectable)
                type.keys.push_back({"selectable", {"true"}});
            if (family.group)
                type.keys.push_back({"group", {std::to_string(family.group)}});
            types.push_back(type);
        }
    return types;
}

const std::vector<ObjectTypeWriterPicture>& SelectionSectionArt_ButtonPictures()
{
    static std::vector<std::string> names;
    static std::vector<ObjectTypeWriterPicture> pictures;
    if (!pictures.empty())
        return pictures;
    // The names are completed in a pass of their own before an address is taken. A push_back can
    // move the strings to new storage, which would leave earlier c_str() pointers dangling.
    for (const ButtonFamily& family : Families())
        for (int state = 0; state < 6; state++)
            names.push_back(StatePicture(family, state));
    // Counts through names in the order of the first pass, so both loops must nest alike: state 3
    // of the third family is names[15].
    size_t i = 0;
    for (const ButtonFamily& family : Families())
        for (int state = 0; state < 6; state++, i++)
            pictures.push_back({names[i].c_str(), family.width, family.height, STATE_FILLS[state], family.settings});
    return pictures;
}

const std::vector<ObjectTypeWriterPicture>& SelectionSectionArt_Pictures()
{
    // The name lists are static because the returned records point into them for the rest of the
    // run.
    static std::vector<std::string> scrolls = {"large_scroll_00", "large_scroll_01", "segmentselect_0",
                                               "segmentselect_1"};
    static std::vector<std::string> previews, icons;
    static std::vector<std::string> difficulties = {"difficulty_beginner_big", "difficulty_intermediate_big",
                                                    "difficulty_advanced_big", "difficulty_freeskate_big"};
    static std::vector<std::string> keys = {"arrows_left_right", "arrows_left_right_focus",
                                            "arrows_up_down",    "arrows_up_down_focus",
                                            "spacebar",          "spacebar_focus"};
    static std::vector<ObjectTypeWriterPicture> pictures;
    if (!pictures.empty())
        return pictures;
    // Makes 24 previews, two for each routine. Both this list and the icons must be full before
    // Pictures() takes the addresses of their strings.
    for (int level = 1; level <= 4; level++)
        for (int routine = 1; routine <= 3; routine++)
            for (int big = 1; big <= 2; big++)
                previews.push_back(Printf("lev%.1d_routine%.1d_big%d", level, routine, big));
    // Four segments, five levels and three tricks make 60 icons.
    for (int segment = 1; segment <= 4; segment++)
        for (int level = 1; level <= 5; level++)
            for (int trick = 1; trick <= 3; trick++)
                icons.push_back(Printf("seg%.1d_lev%.1d_trick%.1d_normal", segment, level, trick));
    // The lists in the braces are temporaries that last until the loop ends. Copying their records
    // out is enough, since the names they point at are in the static vectors.
    for (const auto& part : {Pictures(scrolls, 256, 48, 170, 140), Pictures(previews, 128, 160, 60, 120),
                             Pictures(icons, 64, 64, 150, 90, "manualdraw nozread"),
                             Pictures(difficulties, 96, 64, 160, 160), Pictures(keys, 48, 32, 200, 200)})
        pictures.insert(pictures.end(), part.begin(), part.end());
    // Names too long for a texture name show files of shorter names.
    for (int i = 0; i < 2; i++)
    {
        // The first entry of each pair is the picture's name and the second its file name.
        static const char* const names[2][2] = {{"icecolour_selection_scroll_0", "icecolour_scroll_0"},
                                                {"icecolour_selection_scroll_1", "icecolour_scroll_1"}};
        ObjectTypeWriterPicture picture = {names[i][0], 256, 48, ImageWriter_Rgba(120, 170, 200), "manualdraw"};
        picture.filename = names[i][1];
        pictures.push_back(picture);
    }
    return pictures;
}

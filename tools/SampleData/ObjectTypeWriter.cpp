#include "ObjectTypeWriter.h"

#include "FrontEndArt.h"
#include "ImageWriter.h"
#include "SelectionArt.h"
#include "IniWriter.h"
#include "ReplayScreenArt.h"
#include "SampleData.h"
#include "SelectionSectionArt.h"

#include <cstdio>
#include <set>
#include <sstream>

static void ObjectTypeWriter_Keys(IniWriter& ini, const std::vector<ObjectTypeWriterKey>& keys)
{
    for (const ObjectTypeWriterKey& key : keys)
        ini.Key(key.key, key.values);
}

std::string ObjectTypeWriter_Text(const std::vector<ObjectTypeWriterType>& types)
{
    IniWriter ini;
    ini.Comment("Object types: one section a type.");
    for (const ObjectTypeWriterType& type : types)
    {
        ini.Section(type.name).Key("dataType", type.dataType).Key("filename", type.filename);
        ini.Key("settings", type.settings.empty() ? std::vector<std::string>{"none"} : type.settings);
        ObjectTypeWriter_Keys(ini, type.keys);
    }
    return ini.Text();
}

std::string ButtonTypeWriter_Text(const std::vector<ButtonTypeWriterType>& types)
{
    IniWriter ini;
    ini.Comment("Button types: one section a type.");
    for (const ButtonTypeWriterType& type : types)
    {
        ini.Section(type.name);
        ini.Key("stateObjectTypes",
                std::vector<std::string>(std::begin(type.stateObjectTypes), std::end(type.stateObjectTypes)));
        ObjectTypeWriter_Keys(ini, type.keys);
    }
    return ini.Text();
}

ObjectTypeWriterType ObjectTypeWriter_PictureType(const ObjectTypeWriterPicture& picture)
{
    ObjectTypeWriterType type;
    type.name = picture.name;
    type.filename = picture.filename ? picture.filename : picture.name;
    type.settings.push_back("screenspace");
    std::istringstream words(picture.settings);
    for (std::string word; words >> word;)
        type.settings.push_back(word);
    if (picture.drawWidth > 0)
        type.keys.push_back(
            {"materialDrawSize", {std::to_string(picture.drawWidth), std::to_string(picture.drawHeight)}});
    return type;
}

// The shell draws all of its pictures itself: the backdrop, the borders over it, the checker that darkens the
// screen behind a question, and the cursor last. The backdrop and the borders are the bottom layer: they write no
// depth, so that pictures and text the screens draw at other depths over them are not hidden.
static const uint32_t BACKDROP_A = ImageWriter_Rgba(40, 70, 130);
static const uint32_t BACKDROP_B = ImageWriter_Rgba(60, 100, 160);
static const uint32_t BORDER = ImageWriter_Rgba(200, 170, 60, 96);

// Appends the entries whose names are not in the list yet: a type that two screens share (a button both show)
// is written once, since a repeated section is a fault of the file.
template <class Entry> static void ObjectTypeWriter_AppendNew(std::vector<Entry>& list, const std::vector<Entry>& more)
{
    for (const Entry& entry : more)
    {
        bool bKnown = false;
        for (const Entry& known : list)
            bKnown = bKnown || std::string(known.name) == entry.name;
        if (!bKnown)
            list.push_back(entry);
    }
}

const std::vector<ObjectTypeWriterPicture>& ObjectTypeWriter_ShellPictures()
{
    static std::vector<ObjectTypeWriterPicture> pictures = {
        {"mouse_cursor_01", 32, 32, ImageWriter_Rgba(250, 250, 250), "manualdraw"},
        // Six tiles at (0, 0), (256, 0), (0, 256), (256, 256), (512, 0) and (512, 256) cover the 640 x 480 screen.
        // The front end's pictures leave the depth buffer clear for what the screens draw further back (z 1).
        {"backdrop_01_00", 256, 256, BACKDROP_A, "manualdraw nozwrite"},
        {"backdrop_01_01", 256, 256, BACKDROP_B, "manualdraw nozwrite"},
        {"backdrop_01_02", 256, 224, BACKDROP_B, "manualdraw nozwrite"},
        {"backdrop_01_03", 256, 224, BACKDROP_A, "manualdraw nozwrite"},
        {"backdrop_01_04", 128, 256, BACKDROP_A, "manualdraw nozwrite"},
        {"backdrop_01_05", 128, 224, BACKDROP_B, "manualdraw nozwrite"},
        // At (0, 0), (0, 256), (256, 256) and (512, 384); the backdrop shows through them.
        {"border_01_00", 640, 32, BORDER, "manualdraw nozwrite"},
        {"border_01_01", 32, 224, BORDER, "manualdraw nozwrite"},
        {"border_01_02", 256, 32, BORDER, "manualdraw nozwrite"},
        {"border_01_03", 128, 96, BORDER, "manualdraw nozwrite"},
        {"loading_checker", 32, 32, ImageWriter_Rgba(0, 0, 0, 128), "manualdraw"},
        // The question box, drawn by its owner over the checker.
        {"confirmationbox", 320, 160, ImageWriter_Rgba(70, 50, 120), "manualdraw"},
        // The pause overlay's two scrolls, at (107, 118) and (363, 118), drawn by the overlay.
        {"large_scroll_00", 256, 192, ImageWriter_Rgba(220, 200, 150), "manualdraw"},
        {"large_scroll_01", 128, 192, ImageWriter_Rgba(200, 180, 130), "manualdraw"},
    };
    static const bool bScreens = []
    {
        ObjectTypeWriter_AppendNew(pictures, FrontEndArt_Pictures());
        // The selection screen's pictures, drawn by its sections: see-through, as the strips of choices lie
        // behind them.
        std::vector<ObjectTypeWriterPicture> selection;
        for (const SelectionArtPicture& picture : SelectionArt_Pictures())
            selection.push_back(
                {picture.name, picture.width, picture.height, ImageWriter_Rgba(200, 180, 120, 0), "manualdraw"});
        ObjectTypeWriter_AppendNew(pictures, selection);
        return true;
    }();
    (void)bScreens;
    return pictures;
}

// The question box's two buttons and the pause overlay's restart (its back and forward are the front end's); the
// screens bring their own button types. Each state has its own picture.
static const FrontEndArtButton SHELL_BUTTONS[] = {{"No", 64, 32}, {"Yes", 64, 32}, {"restart", 64, 64}};

// The shell's buttons, then the screens'.
static std::vector<FrontEndArtButton> ObjectTypeWriter_AllButtons()
{
    std::vector<FrontEndArtButton> buttons(std::begin(SHELL_BUTTONS), std::end(SHELL_BUTTONS));
    ObjectTypeWriter_AppendNew(buttons, FrontEndArt_Buttons());
    std::vector<FrontEndArtButton> replayButtons;
    for (const ReplayScreenArtButton& button : ReplayScreenArt_Buttons())
        replayButtons.push_back({button.name, button.width, button.height});
    ObjectTypeWriter_AppendNew(buttons, replayButtons);
    return buttons;
}
// normal, focused, pressed, selected, focused and selected, disabled; short, so that the file name of a long
// button name's picture fits the file index's 31 characters.
static const char* const BUTTON_STATES[6] = {"n", "f", "p", "s", "fs", "d"};
static const uint32_t BUTTON_STATE_FILLS[6] = {ImageWriter_Rgba(90, 90, 140),   ImageWriter_Rgba(130, 130, 200),
                                               ImageWriter_Rgba(200, 200, 250), ImageWriter_Rgba(90, 140, 90),
                                               ImageWriter_Rgba(130, 200, 130), ImageWriter_Rgba(80, 80, 80)};

static std::string ObjectTypeWriter_StatePicture(const char* button, int state)
{
    return std::string("b_") + button + "_" + BUTTON_STATES[state];
}

const std::vector<ButtonTypeWriterType>& ObjectTypeWriter_ShellButtons()
{
    static std::vector<ButtonTypeWriterType> buttons;
    if (buttons.empty())
    {
        for (const FrontEndArtButton& button : ObjectTypeWriter_AllButtons())
        {
            ButtonTypeWriterType type;
            type.name = button.name;
            for (int state = 0; state < 6; state++)
                type.stateObjectTypes[state] = ObjectTypeWriter_StatePicture(button.name, state);
            buttons.push_back(type);
        }
        for (const SelectionArtButton& button : SelectionArt_Buttons())
        {
            ButtonTypeWriterType type;
            type.name = button.name;
            for (int state = 0; state < 6; state++)
                type.stateObjectTypes[state] = SelectionArt_StatePicture(button.name, state);
            if (button.bSelectable)
            {
                type.keys.push_back({"selectable", {"true"}});
                type.keys.push_back({"group", {std::to_string(button.group)}});
            }
            buttons.push_back(type);
        }
        ObjectTypeWriter_AppendNew(buttons, SelectionSectionArt_Buttons());
    }
    return buttons;
}

const std::vector<ObjectTypeWriterPicture>& ObjectTypeWriter_ShellButtonPictures()
{
    static std::vector<std::string> names;
    static std::vector<ObjectTypeWriterPicture> pictures;
    if (pictures.empty())
    {
        std::vector<std::pair<int32_t, int32_t>> sizes;
        for (const FrontEndArtButton& button : ObjectTypeWriter_AllButtons())
            for (int state = 0; state < 6; state++)
            {
                names.push_back(ObjectTypeWriter_StatePicture(button.name, state));
                sizes.push_back({button.width, button.height});
            }
        for (const SelectionArtButton& button : SelectionArt_Buttons())
            for (int state = 0; state < 6; state++)
            {
                names.push_back(SelectionArt_StatePicture(button.name, state));
                sizes.push_back({button.width, button.height});
            }
        for (size_t i = 0; i < names.size(); i++)
            pictures.push_back(
                {names[i].c_str(), sizes[i].first, sizes[i].second, BUTTON_STATE_FILLS[i % 6], "collidable"});
        ObjectTypeWriter_AppendNew(pictures, SelectionSectionArt_ButtonPictures());
    }
    return pictures;
}

// The forty user props, five groups of eight, which the shell loads as model objects of its own manager; their
// owners draw the models.
const std::vector<ObjectTypeWriterType>& ObjectTypeWriter_ShellModels()
{
    static std::vector<ObjectTypeWriterType> types;
    if (types.empty())
    {
        for (int group = 1; group <= 5; group++)
            for (int prop = 1; prop <= 8; prop++)
            {
                char name[32];
                std::snprintf(name, sizeof(name), "userprop_%.2d_%.2d", group, prop);
                ObjectTypeWriterType type;
                type.name = type.filename = name;
                type.dataType = "model";
                type.settings.push_back("manualdraw");
                types.push_back(type);
            }
    }
    return types;
}

// The shell's pictures and those of the screens, each name once (two screens may show the same picture).
const std::vector<ObjectTypeWriterPicture>& ObjectTypeWriter_ShellObjectPictures()
{
    static std::vector<ObjectTypeWriterPicture> pictures;
    if (pictures.empty())
    {
        std::set<std::string> seen;
        for (const std::vector<ObjectTypeWriterPicture>* pList :
             {&ObjectTypeWriter_ShellPictures(), &ReplayScreenArt_Pictures(), &SelectionSectionArt_Pictures()})
            for (const ObjectTypeWriterPicture& picture : *pList)
                if (seen.insert(picture.name).second)
                    pictures.push_back(picture);
    }
    return pictures;
}

const std::vector<ObjectTypeWriterType>& ObjectTypeWriter_ShellObjectTypes()
{
    static std::vector<ObjectTypeWriterType> types;
    if (types.empty())
    {
        std::set<std::string> seen;
        for (const std::vector<ObjectTypeWriterType>* pList :
             {&ObjectTypeWriter_ShellModels(), &ReplayScreenArt_SharedPictureTypes()})
            for (const ObjectTypeWriterType& type : *pList)
                if (seen.insert(type.name).second)
                    types.push_back(type);
        for (const ObjectTypeWriterPicture& picture : ObjectTypeWriter_ShellObjectPictures())
            if (seen.insert(picture.name).second)
                types.push_back(ObjectTypeWriter_PictureType(picture));
    }
    return types;
}

static void ObjectTypeWriter_WritePictureFiles(const std::string& dataDir,
                                               const std::vector<ObjectTypeWriterPicture>& pictures)
{
    for (const ObjectTypeWriterPicture& picture : pictures)
    {
        const std::vector<uint8_t> tga = ImageWriter_PictureTga(picture.width, picture.height, picture.fill,
                                                                ImageWriter_Rgba(255, 255, 255), picture.name);
        SampleData_WriteFile(dataDir, std::string(picture.filename ? picture.filename : picture.name) + ".tga",
                             tga.data(), tga.size());
    }
}

static void ObjectTypeWriter_WriteShell(const std::string& dataDir)
{
    ObjectTypeWriter_WritePictureFiles(dataDir, ObjectTypeWriter_ShellObjectPictures());
    SampleData_WriteText(dataDir, OBJECT_TYPE_WRITER_SHELL_OBJECTS,
                         ObjectTypeWriter_Text(ObjectTypeWriter_ShellObjectTypes()));
    std::vector<ObjectTypeWriterType> buttonObjects;
    for (const ObjectTypeWriterPicture& picture : ObjectTypeWriter_ShellButtonPictures())
        buttonObjects.push_back(ObjectTypeWriter_PictureType(picture));
    ObjectTypeWriter_WritePictureFiles(dataDir, ObjectTypeWriter_ShellButtonPictures());
    SampleData_WriteText(dataDir, OBJECT_TYPE_WRITER_SHELL_BUTTON_OBJECTS, ObjectTypeWriter_Text(buttonObjects));
    SampleData_WriteText(dataDir, OBJECT_TYPE_WRITER_SHELL_BUTTONS,
                         ButtonTypeWriter_Text(ObjectTypeWriter_ShellButtons()));
}
SAMPLE_DATA_STEP("interface shell types", ObjectTypeWriter_WriteShell);

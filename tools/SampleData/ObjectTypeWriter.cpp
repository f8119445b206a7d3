#include "ObjectTypeWriter.h"

#include "ImageWriter.h"
#include "SelectionArt.h"
#include "IniWriter.h"
#include "SampleData.h"
#include "SelectionSectionArt.h"

#include <cstdio>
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
    return type;
}

// The shell draws all of its pictures itself: the backdrop, the borders over it, the checker that darkens the
// screen behind a question, and the cursor last.
static const uint32_t BACKDROP_A = ImageWriter_Rgba(40, 70, 130);
static const uint32_t BACKDROP_B = ImageWriter_Rgba(60, 100, 160);
static const uint32_t BORDER = ImageWriter_Rgba(200, 170, 60, 96);

const std::vector<ObjectTypeWriterPicture>& ObjectTypeWriter_ShellPictures()
{
    static const std::vector<ObjectTypeWriterPicture> pictures = {
        {"mouse_cursor_01", 32, 32, ImageWriter_Rgba(250, 250, 250), "manualdraw"},
        // Six tiles at (0, 0), (256, 0), (0, 256), (256, 256), (512, 0) and (512, 256) cover the 640 x 480 screen.
        {"backdrop_01_00", 256, 256, BACKDROP_A, "manualdraw"},
        {"backdrop_01_01", 256, 256, BACKDROP_B, "manualdraw"},
        {"backdrop_01_02", 256, 224, BACKDROP_B, "manualdraw"},
        {"backdrop_01_03", 256, 224, BACKDROP_A, "manualdraw"},
        {"backdrop_01_04", 128, 256, BACKDROP_A, "manualdraw"},
        {"backdrop_01_05", 128, 224, BACKDROP_B, "manualdraw"},
        // At (0, 0), (0, 256), (256, 256) and (512, 384); the backdrop shows through them.
        {"border_01_00", 640, 32, BORDER, "manualdraw"},
        {"border_01_01", 32, 224, BORDER, "manualdraw"},
        {"border_01_02", 256, 32, BORDER, "manualdraw"},
        {"border_01_03", 128, 96, BORDER, "manualdraw"},
        {"loading_checker", 32, 32, ImageWriter_Rgba(0, 0, 0, 128), "manualdraw"},
        // The question box, drawn by its owner over the checker.
        {"confirmationbox", 320, 160, ImageWriter_Rgba(70, 50, 120), "manualdraw"},
    };
    static std::vector<ObjectTypeWriterPicture> all;
    if (all.empty())
    {
        all = pictures;
        // The selection screen's pictures, drawn by its sections: see-through, as the strips of choices lie
        // behind them.
        for (const SelectionArtPicture& picture : SelectionArt_Pictures())
            all.push_back(
                {picture.name, picture.width, picture.height, ImageWriter_Rgba(200, 180, 120, 0), "manualdraw"});
    }
    return all;
}

// The question box's two buttons; the screens bring their own button types. Each state has its own picture:
// normal, focused, pressed, selected, focused and selected, disabled.
static const char* const SHELL_BUTTONS[] = {"No", "Yes"};
static const char* const BUTTON_STATES[6] = {"normal", "focused", "pressed", "selected", "focusedselected", "disabled"};
static const uint32_t BUTTON_STATE_FILLS[6] = {ImageWriter_Rgba(90, 90, 140),   ImageWriter_Rgba(130, 130, 200),
                                               ImageWriter_Rgba(200, 200, 250), ImageWriter_Rgba(90, 140, 90),
                                               ImageWriter_Rgba(130, 200, 130), ImageWriter_Rgba(80, 80, 80)};

static std::string ObjectTypeWriter_StatePicture(const char* button, int state)
{
    return std::string("button_") + button + "_" + BUTTON_STATES[state];
}

const std::vector<ButtonTypeWriterType>& ObjectTypeWriter_ShellButtons()
{
    static std::vector<ButtonTypeWriterType> buttons;
    if (buttons.empty())
    {
        for (const char* name : SHELL_BUTTONS)
        {
            ButtonTypeWriterType type;
            type.name = name;
            for (int state = 0; state < 6; state++)
                type.stateObjectTypes[state] = ObjectTypeWriter_StatePicture(name, state);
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
        for (const char* name : SHELL_BUTTONS)
            for (int state = 0; state < 6; state++)
            {
                names.push_back(ObjectTypeWriter_StatePicture(name, state));
                sizes.push_back({64, 32});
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

static void ObjectTypeWriter_WritePictures(const std::string& dataDir, const std::string& fileName,
                                           const std::vector<ObjectTypeWriterPicture>& pictures,
                                           const std::vector<ObjectTypeWriterType>& models = {})
{
    std::vector<ObjectTypeWriterType> types = models;
    for (const ObjectTypeWriterPicture& picture : pictures)
    {
        types.push_back(ObjectTypeWriter_PictureType(picture));
        const std::vector<uint8_t> tga = ImageWriter_PictureTga(picture.width, picture.height, picture.fill,
                                                                ImageWriter_Rgba(255, 255, 255), picture.name);
        SampleData_WriteFile(dataDir, std::string(picture.filename ? picture.filename : picture.name) + ".tga",
                             tga.data(), tga.size());
    }
    SampleData_WriteText(dataDir, fileName, ObjectTypeWriter_Text(types));
}

template <class T> static std::vector<T> ObjectTypeWriter_Join(const std::vector<T>& a, const std::vector<T>& b)
{
    std::vector<T> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

std::vector<ObjectTypeWriterPicture> ObjectTypeWriter_ShellFilePictures()
{
    return ObjectTypeWriter_Join(ObjectTypeWriter_ShellPictures(), SelectionSectionArt_Pictures());
}

std::vector<ButtonTypeWriterType> ObjectTypeWriter_ShellFileButtons()
{
    return ObjectTypeWriter_Join(ObjectTypeWriter_ShellButtons(), SelectionSectionArt_Buttons());
}

std::vector<ObjectTypeWriterPicture> ObjectTypeWriter_ShellFileButtonPictures()
{
    return ObjectTypeWriter_Join(ObjectTypeWriter_ShellButtonPictures(), SelectionSectionArt_ButtonPictures());
}

static void ObjectTypeWriter_WriteShell(const std::string& dataDir)
{
    ObjectTypeWriter_WritePictures(dataDir, OBJECT_TYPE_WRITER_SHELL_OBJECTS, ObjectTypeWriter_ShellFilePictures(),
                                   ObjectTypeWriter_ShellModels());
    ObjectTypeWriter_WritePictures(dataDir, OBJECT_TYPE_WRITER_SHELL_BUTTON_OBJECTS,
                                   ObjectTypeWriter_ShellFileButtonPictures());
    SampleData_WriteText(dataDir, OBJECT_TYPE_WRITER_SHELL_BUTTONS,
                         ButtonTypeWriter_Text(ObjectTypeWriter_ShellFileButtons()));
}
SAMPLE_DATA_STEP("interface shell types", ObjectTypeWriter_WriteShell);

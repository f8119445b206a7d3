#include "ObjectTypeWriter.h"

#include "ImageWriter.h"
#include "IniWriter.h"
#include "SampleData.h"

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
    type.filename = picture.name;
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
    };
    return pictures;
}

// The shell's own screens bring their button types; the shared files start empty of them.
const std::vector<ButtonTypeWriterType>& ObjectTypeWriter_ShellButtons()
{
    static const std::vector<ButtonTypeWriterType> buttons;
    return buttons;
}

const std::vector<ObjectTypeWriterPicture>& ObjectTypeWriter_ShellButtonPictures()
{
    static const std::vector<ObjectTypeWriterPicture> pictures;
    return pictures;
}

static void ObjectTypeWriter_WritePictures(const std::string& dataDir, const std::string& fileName,
                                           const std::vector<ObjectTypeWriterPicture>& pictures)
{
    std::vector<ObjectTypeWriterType> types;
    for (const ObjectTypeWriterPicture& picture : pictures)
    {
        types.push_back(ObjectTypeWriter_PictureType(picture));
        const std::vector<uint8_t> tga = ImageWriter_PictureTga(picture.width, picture.height, picture.fill,
                                                                ImageWriter_Rgba(255, 255, 255), picture.name);
        SampleData_WriteFile(dataDir, std::string(picture.name) + ".tga", tga.data(), tga.size());
    }
    SampleData_WriteText(dataDir, fileName, ObjectTypeWriter_Text(types));
}

static void ObjectTypeWriter_WriteShell(const std::string& dataDir)
{
    ObjectTypeWriter_WritePictures(dataDir, OBJECT_TYPE_WRITER_SHELL_OBJECTS, ObjectTypeWriter_ShellPictures());
    ObjectTypeWriter_WritePictures(dataDir, OBJECT_TYPE_WRITER_SHELL_BUTTON_OBJECTS,
                                   ObjectTypeWriter_ShellButtonPictures());
    SampleData_WriteText(dataDir, OBJECT_TYPE_WRITER_SHELL_BUTTONS,
                         ButtonTypeWriter_Text(ObjectTypeWriter_ShellButtons()));
}
SAMPLE_DATA_STEP("interface shell types", ObjectTypeWriter_WriteShell);

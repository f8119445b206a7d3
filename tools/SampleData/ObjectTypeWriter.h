// Writer of the game's object-properties and button-properties INI files (one section a type), and the sample
// data's interface-shell files: "gi_objectproperties.ini" with the shell's pictures, and the shell's button types
// with the object types of their state pictures. Every picture is a flat colour with a frame and its own name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ObjectTypeWriterKey
{
    std::string key;
    std::vector<std::string> values;
};

struct ObjectTypeWriterType
{
    std::string name;
    std::string dataType = "material"; // or "model"
    std::string filename;
    std::vector<std::string> settings; // words; none writes "none"
    std::vector<ObjectTypeWriterKey> keys;
};

struct ButtonTypeWriterType
{
    std::string name;
    std::string stateObjectTypes[6]; // "NULL" where a state has no picture
    std::vector<ObjectTypeWriterKey> keys;
};

std::string ObjectTypeWriter_Text(const std::vector<ObjectTypeWriterType>& types);
std::string ButtonTypeWriter_Text(const std::vector<ButtonTypeWriterType>& types);

// A picture of the sample data, and the screen-space picture type of the same name that shows it.
struct ObjectTypeWriterPicture
{
    const char* name;
    int32_t width, height;
    uint32_t fill;                         // RGBA word (ImageWriter_Rgba)
    const char* settings;                  // besides "screenspace": words separated by blanks
    int32_t drawWidth = 0, drawHeight = 0; // pixels on screen; 0: the texture's size
    const char* filename = nullptr;        // the picture's file when its name is too long for a texture name
};
ObjectTypeWriterType ObjectTypeWriter_PictureType(const ObjectTypeWriterPicture& picture);

// The interface shell's files as it opens them: its pictures; its button types; the state pictures they show.
// Each holds the shell's own and the front-end screens' (FrontEndArt).
#define OBJECT_TYPE_WRITER_SHELL_OBJECTS "gi_objectproperties.ini"
#define OBJECT_TYPE_WRITER_SHELL_BUTTONS "GI_ButtonProperties.ini"
#define OBJECT_TYPE_WRITER_SHELL_BUTTON_OBJECTS "GI_ButtonObjectProperties.ini"
const std::vector<ObjectTypeWriterPicture>& ObjectTypeWriter_ShellPictures();
// The shell's model types (the user props), in the same file as its pictures.
const std::vector<ObjectTypeWriterType>& ObjectTypeWriter_ShellModels();
// Everything "gi_objectproperties.ini" holds: the shell's pictures and models and the screens' pictures.
const std::vector<ObjectTypeWriterPicture>& ObjectTypeWriter_ShellObjectPictures();
const std::vector<ObjectTypeWriterType>& ObjectTypeWriter_ShellObjectTypes();
const std::vector<ButtonTypeWriterType>& ObjectTypeWriter_ShellButtons();
const std::vector<ObjectTypeWriterPicture>& ObjectTypeWriter_ShellButtonPictures();

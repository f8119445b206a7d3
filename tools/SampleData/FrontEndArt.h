// The front-end screens' own pictures and button types in the sample data: the introduction's four pictures of
// six tiles, the name entry's portraits, edit-box art and selection boxes, and the main menu's roses, ribbons
// and exhibition pictures; the two screens' buttons. They go into the interface shell's files.
#pragma once

#include "ObjectTypeWriter.h"

#include <cstdint>
#include <vector>

struct FrontEndArtButton
{
    const char* name;
    int32_t width, height; // of every state picture
};

// Pictures of the shell's object manager ("gi_objectproperties.ini").
const std::vector<ObjectTypeWriterPicture>& FrontEndArt_Pictures();
// Button types of the shell's button manager; their state pictures are named as the shell's own.
const std::vector<FrontEndArtButton>& FrontEndArt_Buttons();

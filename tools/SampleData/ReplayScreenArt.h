// The sample data of the load-replay, save-replay and credits screens: their pictures (object types of the
// shell's object manager), their button types and the voice banks of the two replay screens.
#pragma once

#include "ObjectTypeWriter.h"

#include <string>
#include <vector>

struct ReplayScreenArtButton
{
    const char* name;
    int32_t width, height;
};

// Pictures with a file of their own.
const std::vector<ObjectTypeWriterPicture>& ReplayScreenArt_Pictures();
// Picture types that show another picture's file.
const std::vector<ObjectTypeWriterType>& ReplayScreenArt_SharedPictureTypes();
const std::vector<ReplayScreenArtButton>& ReplayScreenArt_Buttons();

// The banks as the screens load them ("EN_" and the bank) and the clips each holds, unprefixed.
struct ReplayScreenArtBank
{
    const char* bank;
    std::vector<const char*> clips;
};
const std::vector<ReplayScreenArtBank>& ReplayScreenArt_Banks();

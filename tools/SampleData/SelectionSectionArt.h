// The selection screen's routine, routine-builder, difficulty, ice colour, props and music sections in the
// sample data: their button types (sharing one set of state pictures a family) and their pictures. Their voice
// clips are in the selection screen's banks.
#pragma once

#include "ObjectTypeWriter.h"

#include <string>
#include <vector>

// Radio groups of the sections' buttons.
#define SELECTION_ART_GROUP_ROUTINE 21
#define SELECTION_ART_GROUP_DIFFICULTY 22
#define SELECTION_ART_GROUP_ICECOLOUR 23
#define SELECTION_ART_GROUP_PROPS 24
#define SELECTION_ART_GROUP_MUSIC 25

// Button types for the shell's button-properties file, and the state pictures they show.
const std::vector<ButtonTypeWriterType>& SelectionSectionArt_Buttons();
const std::vector<ObjectTypeWriterPicture>& SelectionSectionArt_ButtonPictures();
// Pictures for the shell's object-properties file.
const std::vector<ObjectTypeWriterPicture>& SelectionSectionArt_Pictures();

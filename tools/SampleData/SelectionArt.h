// The selection screen's part of the sample data: its button types (tabs, back, forward, help, the skater,
// location and costume choices, the page arrows) with a state picture each, its own pictures, and the four voice
// banks of its modes, each holding every line the screen speaks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SelectionArtButton
{
    std::string name;
    bool bSelectable;
    int32_t group; // radio group; 0 for buttons that are not selected
    int32_t width, height;
};

// Radio groups of the screen's selectable buttons.
#define SELECTION_ART_GROUP_TABS 1
#define SELECTION_ART_GROUP_SKATERS 2
#define SELECTION_ART_GROUP_LEVELS 3
#define SELECTION_ART_GROUP_COSTUMES 4

const std::vector<SelectionArtButton>& SelectionArt_Buttons();
// The state picture names of a button type: "<button>_<state>" for the six states.
std::string SelectionArt_StatePicture(const std::string& button, int state);
// Pictures of the shell's object manager: the two scrolls and the mask.
struct SelectionArtPicture
{
    const char* name;
    int32_t width, height;
};
const std::vector<SelectionArtPicture>& SelectionArt_Pictures();

// The banks ("EN_ss_sounds", "EN_es_sounds", "EN_ue_sounds", "EN_ps_sounds") and the clips each holds, without the
// language prefix: every line of the screen and of its sections.
const std::vector<std::string>& SelectionArt_Banks();
const std::vector<std::string>& SelectionArt_Clips();

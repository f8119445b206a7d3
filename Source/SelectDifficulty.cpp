/*
 * Runs the step of the selection menu in which the player picks one of four difficulties with a
 * row of buttons. Init creates the buttons and pictures and marks the stored difficulty, Update
 * copies the selected button's number into the player's data, Draw shows the pictures that belong
 * to that number, and Deinit removes what Init added. The player's difficulty is the link between
 * them, and it indexes the button, picture and control tables alike. Freeskate is open only in the
 * exhibition modes.
 */
#include "SelectDifficulty.h"

#include "Button.h"
#include "ButtonManager.h"
#include "GameInterface.h"
#include "Object.h"
#include "PlayerData.h"
#include "SelectRoutine.h"

// A row's place in the table is the difficulty number stored in the player's data, so rows cannot
// be reordered alone.
struct DifficultyChoice
{
    const char* pButton;
    float x;
    const char* pVoice; // NULL: set only in the exhibition modes
    const char* pBig;
};

static const DifficultyChoice DIFFICULTY_CHOICES[SELECTION_DIFFICULTIES] = {
    {"difficulty_beginner", 175.0f, "S_PS_Style_05", "difficulty_beginner_big"},
    {"difficulty_intermediate", 247.0f, "S_PS_Style_02", "difficulty_intermediate_big"},
    {"difficulty_advanced", 321.0f, "S_PS_Style_03", "difficulty_advanced_big"},
    {"difficulty_freeskate", 393.0f, NULL, "difficulty_freeskate_big"},
};
#define DIFFICULTY_BUTTON_Y 350.0f
#define DIFFICULTY_FREESKATE_VOICE "S_ES_Style_02"
#define DIFFICULTY_BIG_X 295.0f
#define DIFFICULTY_BIG_Y 49.0f

struct DifficultyPicture
{
    const char* pName;
    float x, y;
};

// Plain and focus pictures come in pairs at the same position, so only one of each pair is to be
// drawn. The order must match the DIFFICULTYPICTURE numbers.
static const DifficultyPicture DIFFICULTY_CONTROL_PICTURES[SELECTION_CONTROL_PICTURES] = {
    {"arrows_left_right", 368.0f, 177.0f}, {"arrows_left_right_focus", 368.0f, 177.0f},
    {"arrows_up_down", 400.0f, 124.0f},    {"arrows_up_down_focus", 400.0f, 124.0f},
    {"spacebar", 228.0f, 176.0f},          {"spacebar_focus", 228.0f, 176.0f},
};

// Each row takes one picture from each pair: the first difficulty has focus on the up and down
// arrows alone, the third on all three controls.
const int32 DIFFICULTY_DRAWN_PICTURES[SELECTION_DIFFICULTIES][3] = {
    {DIFFICULTYPICTURE_LEFT_RIGHT, DIFFICULTYPICTURE_UP_DOWN_FOCUS, DIFFICULTYPICTURE_SPACEBAR},
    {DIFFICULTYPICTURE_LEFT_RIGHT, DIFFICULTYPICTURE_UP_DOWN_FOCUS, DIFFICULTYPICTURE_SPACEBAR_FOCUS},
    {DIFFICULTYPICTURE_LEFT_RIGHT_FOCUS, DIFFICULTYPICTURE_UP_DOWN_FOCUS, DIFFICULTYPICTURE_SPACEBAR_FOCUS},
    {DIFFICULTYPICTURE_LEFT_RIGHT_FOCUS, DIFFICULTYPICTURE_UP_DOWN_FOCUS, DIFFICULTYPICTURE_SPACEBAR},
};

// The first prompt of each mode and the bit that marks it heard.
struct DifficultyPrompt
{
    const char* pClip;
    uint32 heardBit;
};
// Indexed by the player's mode. The two exhibition modes share a clip but have separate bits, so
// hearing it in one does not mark it heard in the other.
static const DifficultyPrompt DIFFICULTY_PROMPTS[] = {
    {"S_PS_Style_00", 0x400u},     // PLAYERMODE_SHOW
    {"S_ES_Style_00", 0x40000u},   // PLAYERMODE_EXHIBITION
    {"S_ES_Style_00", 0x2000000u}, // PLAYERMODE_EXHIBITION_COMPLETE
    {"S_PS_Style_00", 0x20u},      // PLAYERMODE_PRACTICE
};
#define DIFFICULTY_RETURN_PROMPT "S_PS_Style_01"

void SelectionMenu::SelectDifficulty_Init(SelectionMenu* pMenu)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    const bool bExhibition = SelectionMenu_IsExhibition(pPlayer);
    for (int32 i = 0; i < SELECTION_DIFFICULTIES; i++)
        pMenu->pDifficultyButtons[i] =
            GameInterface::AddButton(DIFFICULTY_CHOICES[i].pButton, DIFFICULTY_CHOICES[i].x, DIFFICULTY_BUTTON_Y);
    for (int32 i = 0; i < SELECTION_DIFFICULTIES; i++)
    {
        const char* pVoice = DIFFICULTY_CHOICES[i].pVoice;
        // Outside the exhibition modes the freeskate button is left without a voice.
        if (!pVoice && bExhibition)
            pVoice = DIFFICULTY_FREESKATE_VOICE;
        if (pVoice && pMenu->pDifficultyButtons[i])
            pMenu->pDifficultyButtons[i]->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(pVoice));
    }
    if (!bExhibition)
    {
        // Has to come before the selection below: a freeskate choice kept from an exhibition would
        // otherwise select the button that is disabled here.
        if (pPlayer->difficulty == DIFFICULTY_FREESKATE)
            pPlayer->difficulty = DIFFICULTY_BEGINNER;
        if (pMenu->pDifficultyButtons[DIFFICULTY_FREESKATE])
            pMenu->pDifficultyButtons[DIFFICULTY_FREESKATE]->SetDisabled(true);
    }
    // The stored number is checked before it is used as an index; if it is out of range, no button
    // is selected here.
    if (pPlayer->difficulty >= 0 && pPlayer->difficulty < SELECTION_DIFFICULTIES &&
        pMenu->pDifficultyButtons[pPlayer->difficulty])
        pMenu->pDifficultyButtons[pPlayer->difficulty]->SetSelected(true);

    SelectionMenu_AddLargeScrolls(pMenu);
    for (int32 i = 0; i < SELECTION_DIFFICULTIES; i++)
    {
        // Outside the exhibition the large freeskate picture is not created, as that difficulty
        // cannot be current there.
        if (i != DIFFICULTY_FREESKATE || bExhibition)
            pMenu->pDifficultyBig[i] =
                GameInterface::AddPicture(DIFFICULTY_CHOICES[i].pBig, DIFFICULTY_BIG_X, DIFFICULTY_BIG_Y);
    }
    for (int32 i = 0; i < SELECTION_CONTROL_PICTURES; i++)
        pMenu->pControlPictures[i] = GameInterface::AddPicture(
            DIFFICULTY_CONTROL_PICTURES[i].pName, DIFFICULTY_CONTROL_PICTURES[i].x, DIFFICULTY_CONTROL_PICTURES[i].y);

    // The range test protects the prompt table, which has one row for each of these four modes.
    if (pPlayer->mode >= PLAYERMODE_SHOW && pPlayer->mode <= PLAYERMODE_PRACTICE)
    {
        const DifficultyPrompt* pPrompt = &DIFFICULTY_PROMPTS[pPlayer->mode];
        // The mode's own clip plays the first time; later visits get the same short prompt in
        // every mode.
        const bool bFirst = SelectionMenu_FirstHearing(pPlayer, pPrompt->heardBit);
        SelectionMenu_QueueClip(bFirst ? pPrompt->pClip : DIFFICULTY_RETURN_PROMPT);
    }
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::SelectDifficulty_Update(SelectionMenu* pMenu, float dt)
{
    (void)dt;
    Button* pSelected = GameInterface::GetButtonManager()->GetSelectedButton();
    // With nothing selected, the difficulty chosen last stays in force.
    if (!pSelected)
        return;
    // A selected button that is not one of the four matches no entry and leaves the difficulty
    // unchanged.
    for (int32 i = 0; i < SELECTION_DIFFICULTIES; i++)
    {
        if (pMenu->pDifficultyButtons[i] == pSelected)
            SelectionMenu_GetPlayer()->difficulty = i;
    }
}

void SelectionMenu::SelectDifficulty_Draw(SelectionMenu* pMenu)
{
    // The rink and borders go first, so that the scrolls and then the pictures are drawn over
    // them.
    SelectionMenu_DrawTurnedRink();
    GameInterface::DrawBorders();
    SelectionMenu_DrawObjects(pMenu->pSelectionScroll, 2);
    SelectionMenu_DrawObjects(pMenu->pLargeScroll, 2);
    const int32 difficulty = SelectionMenu_GetPlayer()->difficulty;
    // Without a valid difficulty only the background and scrolls appear; the return keeps both
    // lookups below within their tables.
    if (difficulty < 0 || difficulty >= SELECTION_DIFFICULTIES)
        return;
    SelectionMenu_DrawObjects(&pMenu->pDifficultyBig[difficulty], 1);
    for (int32 picture : DIFFICULTY_DRAWN_PICTURES[difficulty])
        SelectionMenu_DrawObjects(&pMenu->pControlPictures[picture], 1);
}

void SelectionMenu::SelectDifficulty_Deinit(SelectionMenu* pMenu)
{
    // The loops take references, so each helper gets the address of the menu's own pointer and not
    // of a loop copy.
    for (Button*& pButton : pMenu->pDifficultyButtons)
        SelectionMenu_RemoveButton(&pButton);
    for (Object*& pObject : pMenu->pDifficultyBig)
        SelectionMenu_RemoveObject(&pObject);
    for (Object*& pObject : pMenu->pControlPictures)
        SelectionMenu_RemoveObject(&pObject);
    SelectionMenu_RemoveLargeScrolls(pMenu);
}

/*
 * Runs the screen on which the current profile picks its skater, costume, location, routine and
 * other show choices before the game starts. Init resets the fields, brings the profile's mode and
 * choices into line, loads the mode's voice bank and opens its first section. Update then turns a
 * selected tab into a requested section, which the state machine is asked to enter once no voice
 * line is playing. Section handlers write the choices straight into the current PlayerData, and
 * the narrator code picks its lines from the mode, the heardPrompts bits and the opening flag,
 * then flashes buttons in time with the line spoken.
 */
#include "SelectionMenu.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Matrix.h"
#include "Model.h"
#include "Object.h"
#include "ObjectManager.h"
#include "ParticleSystemManager.h"
#include "PlayerData.h"
#include "SelectMusic.h"
#include "SelectRoutine.h"
#include "StdMath.h"
#include "Str.h"
#include "VNSound_FMod.h"

#include <cstdlib>
#include <cstring>

// In radians; pi/5 is 36 degrees.
#define SELECTION_PARTICLE_FIELD_OF_VIEW 0.6283185f // pi/5
#define SELECTION_IDLE_TWEEN 30                     // updates of the blend into the next idle anim
#define SELECTION_RARE_IDLE_ODDS 100                // one in this many idle anims is the rare one
#define SELECTION_MUSIC_FADE_OUT_STEP -3
#define SELECTION_MUSIC_FADE_IN_STEP 3
#define SELECTION_IDLE_ANIM "Charsel_03"
#define SELECTION_RARE_IDLE_ANIM "Charsel_02"

// The screen handlers are static and get no instance pointer, so they reach the menu through this
// one. They use it without a NULL test, so Register has to run before any of them.
SelectionMenu* SelectionMenu::pInstance = NULL;

// The handler columns run Init, Update, Draw, Deinit. Some draw handlers are shared: costume draws
// with SelectMusic_Draw and location with SelectSkater_Draw, so a change to either drawing shows
// in two sections. The NONE row has no handlers and is the state a profile with an unknown mode
// ends up in.
const tState<SelectionMenu> SCREENSECTION_TABLE[SCREENSECTION_COUNT] = {
    {SCREENSECTION_NONE, "SCREENSECTION_NONE", NULL, NULL, NULL, NULL},
    {SCREENSECTION_SELECTSKATER, "SCREENSECTION_SELECTSKATER", SelectionMenu::SelectSkater_Init,
     SelectionMenu::SelectSkater_Update, SelectionMenu::SelectSkater_Draw, SelectionMenu::SelectSkater_Deinit},
    {SCREENSECTION_SELECTCOSTUME, "SCREENSECTION_SELECTCOSTUME", SelectionMenu::SelectCostume_Init,
     SelectionMenu::SelectCostume_Update, SelectionMenu::SelectMusic_Draw, SelectionMenu::SelectCostume_Deinit},
    {SCREENSECTION_SELECTDIFFICULTY, "SCREENSECTION_SELECTDIFFICULTY", SelectionMenu::SelectDifficulty_Init,
     SelectionMenu::SelectDifficulty_Update, SelectionMenu::SelectDifficulty_Draw,
     SelectionMenu::SelectDifficulty_Deinit},
    {SCREENSECTION_SELECTLOCATION, "SCREENSECTION_SELECTLOCATION", SelectionMenu::SelectLocation_Init,
     SelectionMenu::SelectLocation_Update, SelectionMenu::SelectSkater_Draw, SelectionMenu::SelectLocation_Deinit},
    {SCREENSECTION_SELECTROUTINE, "SCREENSECTION_SELECTROUTINE", SelectionMenu::SelectRoutine_Init,
     SelectionMenu::SelectRoutine_Update, SelectionMenu::SelectRoutine_Draw, SelectionMenu::SelectRoutine_Deinit},
    {SCREENSECTION_CREATEROUTINE, "SCREENSECTION_CREATEROUTINE", SelectionMenu::CreateRoutine_Init,
     SelectionMenu::CreateRoutine_Update, SelectionMenu::CreateRoutine_Draw, SelectionMenu::CreateRoutine_Deinit},
    {SCREENSECTION_SELECTICECOLOUR, "SCREENSECTION_SELECTICECOLOUR", SelectionMenu::SelectIceColour_Init,
     SelectionMenu::SelectIceColour_Update, SelectionMenu::SelectIceColour_Draw, SelectionMenu::SelectIceColour_Deinit},
    {SCREENSECTION_PLACEPROPS, "SCREENSECTION_PLACEPROPS", SelectionMenu::PlaceProps_Init,
     SelectionMenu::PlaceProps_Update, SelectionMenu::PlaceProps_Draw, SelectionMenu::PlaceProps_Deinit},
    {SCREENSECTION_SELECTMUSIC, "SCREENSECTION_SELECTMUSIC", SelectionMenu::SelectMusic_Init,
     SelectionMenu::SelectMusic_Update, SelectionMenu::SelectMusic_Draw, SelectionMenu::SelectMusic_Deinit},
};

// ---------------------------------------------------------------------------------------------------------------
// Layout and the modes

struct SelectionPlace
{
    // The name is the resource handed to AddButton or AddPicture, and x and y go with it as the
    // position.
    const char* name;
    float x, y;
};

static const SelectionPlace SELECTION_BACK = {"back", -15.0f, 415.0f};
static const SelectionPlace SELECTION_FORWARD = {"forward", 522.0f, 415.0f};
static const SelectionPlace SELECTION_HELP = {"help", 100.0f, 415.0f};
// The rows follow the SelectionTab order. One index serves this table, pTabs, tabVoices and the
// section list in SelectionMenu_TabSection, so a tab that is moved or added has to change in all
// of them together.
static const SelectionPlace SELECTION_TABS[SELECTIONTAB_COUNT] = {
    {"select_skater", 0.0f, 0.0f},     {"select_costume", 0.0f, 58.0f},  {"select_difficulty", 0.0f, 113.0f},
    {"select_location", 0.0f, 165.0f}, {"select_routine", 0.0f, 210.0f}, {"select_icecolour", 0.0f, 255.0f},
    {"placeprops", 0.0f, 300.0f},      {"select_music", 0.0f, 345.0f},
};
static const SelectionPlace SELECTION_SCROLLS[2] = {{"selection_scroll_00", 160.0f, 353.0f},
                                                    {"selection_scroll_01", 416.0f, 355.0f}};
static const SelectionPlace SELECTION_MASK = {"selection_mask", 96.0f, 286.0f};

// What each mode offers: its bank, the help button's line, the hover line of each enabled tab (NULL: the tab
// stays disabled) and the section it opens on.
struct SelectionModeSetup
{
    const char* bank;
    const char* helpVoice;
    const char* tabVoices[SELECTIONTAB_COUNT];
    // The opening section and the tab shown as selected are set separately from these two fields,
    // so they have to name the same section, and that tab needs a line in tabVoices or it stays
    // disabled.
    int32 firstSection;
    int32 firstTab;
};

#define SELECTION_EXHIBITION_TAB_VOICES                                                                                \
    {                                                                                                                  \
        "S_PS_Hint_00", "S_SS_Hint_00", "S_PS_Hint_01", "S_ES_Hint_03", "S_PS_Hint_02", "S_SS_Hint_01",                \
            "S_SS_Hint_02", "S_SS_Hint_03"                                                                             \
    }

// Indexed directly by the profile's mode, so the rows must keep the PlayerMode order. The show
// offers no skater, location or routine tab and therefore opens on costume; practice offers
// skater, difficulty and routine; both exhibitions offer every tab.
static const SelectionModeSetup SELECTION_MODES[4] = {
    // PLAYERMODE_SHOW
    {"ss_sounds",
     "S_SS_Intro_05",
     {NULL, "S_SS_Hint_00", "S_PS_Hint_01", NULL, NULL, "S_SS_Hint_01", "S_SS_Hint_02", "S_SS_Hint_03"},
     SCREENSECTION_SELECTCOSTUME,
     SELECTIONTAB_COSTUME},
    // PLAYERMODE_EXHIBITION
    {"es_sounds", "S_ES_Intro_00", SELECTION_EXHIBITION_TAB_VOICES, SCREENSECTION_SELECTSKATER, SELECTIONTAB_SKATER},
    // PLAYERMODE_EXHIBITION_COMPLETE
    {"ue_sounds", "S_UE_Intro_03", SELECTION_EXHIBITION_TAB_VOICES, SCREENSECTION_SELECTSKATER, SELECTIONTAB_SKATER},
    // PLAYERMODE_PRACTICE
    {"ps_sounds",
     "S_PS_Intro_01",
     {"S_PS_Hint_00", NULL, "S_PS_Hint_01", NULL, "S_PS_Hint_02", NULL, NULL, NULL},
     SCREENSECTION_SELECTSKATER,
     SELECTIONTAB_SKATER},
};

// Returns NULL for a mode outside the table, which SelectionMenu_SetUpMode answers by leaving the
// tabs disabled and the section at NONE.
static const SelectionModeSetup* SelectionMenu_GetModeSetup(int32 mode)
{
    if (mode < 0 || mode >= (int32)(sizeof(SELECTION_MODES) / sizeof(SELECTION_MODES[0])))
        return NULL;
    return &SELECTION_MODES[mode];
}

// The practice track of each location.
static const char* const SELECTION_PRACTICE_MUSIC[SELECTION_LEVELS] = {
    "Scene_010305_Practice_01", "Scene_010305_Practice_01", "Scene_0204_Practice_01", "Scene_010305_Practice_01",
    "Scene_0204_Practice_01"};

// ---------------------------------------------------------------------------------------------------------------
// Shared pieces

PlayerData* SelectionMenu_GetPlayer()
{
    PlayerData* pPlayer = NULL;
    int32 current = GameData::GetCurrentPlayer();
    if (current >= 0 && current < GameData::GetPlayerCount())
        pPlayer = GameData::GetPlayer(current);
    ASSERT(pPlayer != NULL, "The selection screen needs a current profile");
    if (pPlayer)
        return pPlayer;
    // Only reached while the first report's box is open: a blank record keeps the callers off NULL.
    static PlayerData blank;
    PlayerData_InitNew(&blank, "", 0);
    return &blank;
}

bool SelectionMenu_IsExhibition(const PlayerData* pPlayer)
{
    return pPlayer->mode == PLAYERMODE_EXHIBITION || pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE;
}

// An id of zero or below means the clip was not found, and the request is dropped silently. This
// lets the sections ask for a line without checking which bank the mode has loaded.
void SelectionMenu_QueueClip(const char* pClip)
{
    int32 id = GameInterface::FindVoice(pClip);
    if (id > 0)
        GameInterface::QueueVoice(id);
}

// Whether the line playing is this clip (a clip in no bank never is).
static bool SelectionMenu_IsCurrentVoice(const char* pClip)
{
    int32 id = GameInterface::FindVoice(pClip);
    return id > 0 && GameInterface::GetCurrentVoice() == id;
}

// Takes the address of the field so that it can be cleared after the manager has removed the
// button. A NULL field is accepted, so a second call on the same field does nothing.
void SelectionMenu_RemoveButton(Button** ppButton)
{
    if (*ppButton)
        GameInterface::GetButtonManager()->RemoveButton(*ppButton);
    *ppButton = NULL;
}

void SelectionMenu_RemoveObject(Object** ppObject)
{
    if (*ppObject)
        GameInterface::GetObjectManager()->RemoveObject(*ppObject);
    *ppObject = NULL;
}

// The rink is drawn before the skater. Borders, scrolls and buttons are added afterwards by the
// callers, so this has to be the first thing a section draws.
void SelectionMenu_DrawScene()
{
    SelectionMenu_DrawTurnedRink();
    Model* pSkater = GameInterface::GetSkaterModel(SelectionMenu_GetPlayer()->skater, 0);
    if (pSkater)
        pSkater->Draw(NULL);
}

// The two scroll pictures, drawn over the scene and its borders.
static void SelectionMenu_DrawScrolls(SelectionMenu* pMenu)
{
    for (Object* pScroll : pMenu->pSelectionScroll)
        if (pScroll)
            pScroll->Draw();
}

// The costume id shown for a choice: the tour dresses in the location's style, the exhibition numbers them all.
static int32 SelectionMenu_CostumeId(const PlayerData* pPlayer, int32 choice)
{
    if (SelectionMenu_IsExhibition(pPlayer))
        return choice;
    // In the tour a choice counts within one location, so choice 2 at level 3 becomes 2 + 3 *
    // SELECTION_COSTUMES_PER_LEVEL. The profile stores the choice and not this id; convert just
    // before dressing the model, or the level offset is added twice.
    return choice + pPlayer->level * SELECTION_COSTUMES_PER_LEVEL;
}

// Sets the anim at once, without a blend. Changes made while the skater is on show use TweenAnim
// instead, as the cheer and the idle anims do.
static VNAnimScript* SelectionMenu_StartAnim(const char* pAnimName)
{
    VNAnimScript* pScript = GameInterface::GetAnimScript();
    pScript->SetAnim(pScript->GetAnim(pAnimName));
    return pScript;
}

// Follows the SetCostume calls on this screen, so that the accessory goes onto the model after it
// has been dressed.
static void SelectionMenu_ApplyAccessory(const PlayerData* pPlayer)
{
    Model* pSkater = GameInterface::GetSkaterModel(pPlayer->skater, 0);
    if (pSkater)
        GameInterface::SetAccessory(pSkater);
}

// ---------------------------------------------------------------------------------------------------------------
// The screen

void SelectionMenu::Register()
{
    // Later registrations replace the instance, so one menu at a time can be driven by the static
    // handlers.
    pInstance = this;
    Screen_Fill(&screen, Init, Deinit, Screen_NullHandler, Update, Draw, "SelectionMenu");
}

SelectionMenu* SelectionMenu::Get()
{
    return pInstance;
}

// Resets pointers without releasing what they point to, so it belongs at the start of a visit,
// after Deinit has removed the buttons and pictures of the previous one. Calling it in the middle
// of a visit would lose track of live buttons.
void SelectionMenu::Clear()
{
    SelectionMenu* p = pInstance;
    p->pScrollLeft = p->pScrollRight = NULL;
    p->pBack = p->pForward = p->pHelp = NULL;
    for (Button*& pTab : p->pTabs)
        pTab = NULL;
    p->pSelectionScroll[0] = p->pSelectionScroll[1] = NULL;
    p->pSelectionMask = NULL;

    for (Button*& pButton : p->pSkaterButtons)
        pButton = NULL;
    for (Button*& pButton : p->pLevelButtons)
        pButton = NULL;
    // -1 means no location is waiting to be loaded; 0 is a real location.
    p->nPendingLocation = -1;
    p->pCostumeButtons = NULL;
    p->nCostumeChoices = 0;

    p->pLargeScroll[0] = p->pLargeScroll[1] = NULL;
    p->pRoutineButtons = NULL;
    p->pRoutineBig1 = p->pRoutineBig2 = NULL;
    p->nRoutinePage = 0;
    for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
    {
        p->segmentLists[s].Clear();
        p->pSegmentUp[s] = p->pSegmentDown[s] = NULL;
        p->pTrickIcons[s] = NULL;
    }
    p->pSegmentSelect[0] = p->pSegmentSelect[1] = NULL;
    for (int32 i = 0; i < SELECTION_DIFFICULTIES; i++)
        p->pDifficultyButtons[i] = NULL, p->pDifficultyBig[i] = NULL;
    for (Object*& pPicture : p->pControlPictures)
        pPicture = NULL;
    p->pIceColourScroll[0] = p->pIceColourScroll[1] = NULL;
    for (Button*& pButton : p->pIceColourButtons)
        pButton = NULL;
    p->pCameraPrev = p->pCameraNext = p->pRemoveProp = NULL;
    p->pPropButtons = NULL;
    p->nPlacements = 0;
    std::memset(p->placementObjectPos, 0, sizeof(p->placementObjectPos));
    std::memset(p->placementCameraPos, 0, sizeof(p->placementCameraPos));
    p->nCurrentPlacement = 0;
    p->lookPoint = p->cameraBase = {0.0f, 0.0f, 0.0f, 0.0f};
    p->nPropListFirst = 0;
    p->nPropChoices = 0;
    p->pSongButtons = NULL;

    p->nShownSection = SCREENSECTION_NONE;
    // NONE tells the first Update that no tab has been asked for yet, and it then adopts the shown
    // section as the request.
    p->nRequestedSection = SCREENSECTION_NONE;

    GameInterface::ResetScreenVoices();
    GameInterface::SetButtonPressed(false);
}

// The tour show keeps what practice chose at this location; everything else starts over.
static void SelectionMenu_NormaliseProfile(PlayerData* pPlayer)
{
    // Free skating is not carried over into a new visit, not even by the show, which otherwise
    // keeps its difficulty.
    if (pPlayer->difficulty == DIFFICULTY_FREESKATE)
        pPlayer->difficulty = DIFFICULTY_BEGINNER;
    // Guards the practised lookup below: a level outside the array counts as not practised and
    // leads to practice.
    bool bLevel = pPlayer->level >= 0 && pPlayer->level < PLAYER_LEVELS;
    // The mode is settled before anything is reset, because the tests further down depend on the
    // new value. A tour profile at level 2 becomes a show if practised[2] is set and a practice
    // otherwise. An exhibition becomes the complete one when the last level has been completed.
    if (pPlayer->mode == PLAYERMODE_SHOW || pPlayer->mode == PLAYERMODE_PRACTICE)
        pPlayer->mode = bLevel && pPlayer->practised[pPlayer->level] ? PLAYERMODE_SHOW : PLAYERMODE_PRACTICE;
    else if (SelectionMenu_IsExhibition(pPlayer))
        pPlayer->mode = pPlayer->complete[PLAYER_LEVELS - 1] ? PLAYERMODE_EXHIBITION_COMPLETE : PLAYERMODE_EXHIBITION;
    if (pPlayer->mode != PLAYERMODE_SHOW)
    {
        pPlayer->skater = 0;
        pPlayer->difficulty = DIFFICULTY_BEGINNER;
    }

    // Costumes start over in every mode, the show included, while the routine is kept for the show
    // alone.
    std::memset(pPlayer->costume, 0, sizeof(pPlayer->costume));
    std::memset(pPlayer->exhibitionCostume, 0, sizeof(pPlayer->exhibitionCostume));
    if (pPlayer->mode != PLAYERMODE_SHOW)
        std::memset(pPlayer->routine, 0, sizeof(pPlayer->routine));
    pPlayer->exhibitionRoutine = 0;
    std::memset(pPlayer->segmentTricks, 0, sizeof(pPlayer->segmentTricks));
    pPlayer->iceColourSet = 0;
    // Prop slots start at -1, unlike the other choices, which start at 0, so they are filled one
    // by one.
    for (auto& block : pPlayer->props)
        for (auto& level : block)
            for (int32& slot : level)
                slot = -1;
    std::memset(pPlayer->song, 0, sizeof(pPlayer->song));
    pPlayer->exhibitionSong = 0;
}

static void SelectionMenu_SetUpMode(SelectionMenu* p, const PlayerData* pPlayer)
{
    // Needs pTabs, pHelp, pBack and pForward to exist already, because it only fills in their
    // voices and enables them. Each is tested first, as a button that could not be created is
    // NULL.
    const SelectionModeSetup* pSetup = SelectionMenu_GetModeSetup(pPlayer->mode);
    if (!pSetup)
    {
        p->nBankId = -1;
        return;
    }
    // The bank has to be loaded before the FindVoice calls below, which look up its lines.
    p->nBankId = GameInterface::LoadVoiceBank(pSetup->bank);
    if (p->pHelp)
    {
        // In the show and in practice this is the same line as the first-time explanation, so
        // asking for help also brings back the highlights tied to that line.
        p->pHelp->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(pSetup->helpVoice));
        p->pHelp->SetVoice(BUTTON_VOICE_HOVER, GameInterface::FindVoice("S_CM_Help_00"));
    }
    // A hover line doubles as the switch that enables the tab. Init has disabled all tabs, so
    // those with a NULL line simply stay that way.
    for (int32 t = 0; t < SELECTIONTAB_COUNT; t++)
        if (pSetup->tabVoices[t] && p->pTabs[t])
        {
            p->pTabs[t]->SetVoice(BUTTON_VOICE_HOVER, GameInterface::FindVoice(pSetup->tabVoices[t]));
            p->pTabs[t]->SetDisabled(false);
        }
    if (p->pBack)
        p->pBack->SetVoice(BUTTON_VOICE_HOVER, GameInterface::FindVoice("S_CM_Return_00"));
    if (p->pForward)
    {
        p->pForward->SetVoice(BUTTON_VOICE_HOVER, GameInterface::FindVoice("S_CM_Continue_00"));
        p->pForward->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice("S_CM_Skate_00"));
    }
    // Only recorded here; Init enters the section later, once the models and costumes are in
    // place.
    p->nShownSection = pSetup->firstSection;
    if (p->pTabs[pSetup->firstTab])
        p->pTabs[pSetup->firstTab]->SetSelected(true);
}

// The track the screen plays: practice has one per location, the shows the chosen song's.
static const char* SelectionMenu_GetMusic(const PlayerData* pPlayer)
{
    // May return NULL for practice when the level is out of range. Update passes an empty name in
    // that case, and Init treats a missing name as a change of track.
    if (pPlayer->mode != PLAYERMODE_PRACTICE)
        return GameInterface::GetRoutineMusic();
    if (pPlayer->level < 0 || pPlayer->level >= SELECTION_LEVELS)
        return NULL;
    return SELECTION_PRACTICE_MUSIC[pPlayer->level];
}

void SelectionMenu::Init()
{
    SelectionMenu* p = pInstance;
    // Comes first because it wipes the button pointers that the following lines fill in.
    Clear();
    GameInterface::SetMouseTrail(true);

    p->pBack = GameInterface::AddButton(SELECTION_BACK.name, SELECTION_BACK.x, SELECTION_BACK.y);
    p->pForward = GameInterface::AddButton(SELECTION_FORWARD.name, SELECTION_FORWARD.x, SELECTION_FORWARD.y);
    p->pHelp = GameInterface::AddButton(SELECTION_HELP.name, SELECTION_HELP.x, SELECTION_HELP.y);
    for (int32 t = 0; t < SELECTIONTAB_COUNT; t++)
    {
        p->pTabs[t] = GameInterface::AddButton(SELECTION_TABS[t].name, SELECTION_TABS[t].x, SELECTION_TABS[t].y);
        if (p->pTabs[t])
            p->pTabs[t]->SetDisabled(true);
    }
    for (int32 i = 0; i < 2; i++)
        p->pSelectionScroll[i] =
            GameInterface::AddPicture(SELECTION_SCROLLS[i].name, SELECTION_SCROLLS[i].x, SELECTION_SCROLLS[i].y);
    if (GameInterface::AreMasksAllowed())
        p->pSelectionMask = GameInterface::AddPicture(SELECTION_MASK.name, SELECTION_MASK.x, SELECTION_MASK.y);

    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    // The profile has to be settled before SelectionMenu_SetUpMode, which picks the bank, tabs and
    // first section from its mode.
    SelectionMenu_NormaliseProfile(pPlayer);
    SelectionMenu_SetUpMode(p, pPlayer);

    for (int32 skater = 0; skater < SELECTION_SKATERS; skater++)
        GameInterface::LoadSkaterModel(skater);
    // Practice passes -1 in place of a costume. In the other modes the choices have just been
    // zeroed, so the show starts each skater in the first costume of the location, level *
    // SELECTION_COSTUMES_PER_LEVEL, and the exhibitions start in costume 0.
    for (int32 skater = 0; skater < SELECTION_SKATERS; skater++)
        GameInterface::SetCostume(
            skater, pPlayer->mode == PLAYERMODE_PRACTICE ? -1 : SelectionMenu_CostumeId(pPlayer, GetCurrentCostume()));
    SelectionMenu_StartAnim(SELECTION_IDLE_ANIM);
    SelectionMenu_ApplyAccessory(pPlayer);

    // Entering the section comes after the bank, profile, models and costumes, because the
    // section's Init looks up voices, reads the mode and the choices, and may set the anim.
    p->stateMachine.Init(p, SCREENSECTION_TABLE, SCREENSECTION_COUNT);
    p->stateMachine.SetState(p->nShownSection);

    // Requests the models of the profile's level and releases those of the other levels.
    // SelectLocation_Update keeps to this by unloading the old level before it loads the next.
    for (int32 level = 0; level < GameData::GetLevelCount(); level++)
        if (level == pPlayer->level)
            GameInterface::LoadLevelModels(level);
        else
            GameInterface::UnloadLevelModels(level);
    // Fetched after the load above, since it is a model of the level that has just been loaded.
    // SelectLocation_Update repeats this lookup and the lighting whenever the level changes.
    Model* pPlacement = GameInterface::GetLevelModel(pPlayer->level, SHELL_SLOT_BARRIER);
    if (pPlacement)
        GameInterface::LightIce(pPlayer, pPlacement);

    // Practice fades the music out at every visit. The other modes do so only when the track
    // playing differs from the one this screen wants, so a track that already matches carries on.
    // The NULL tests stand before strcmp because either name may be absent.
    const char* pMusic = SelectionMenu_GetMusic(pPlayer);
    if (pPlayer->mode == PLAYERMODE_PRACTICE)
        GameInterface::SetMusicFadeOut(true);
    else if (!GameInterface::GetMusicName() || !pMusic || std::strcmp(GameInterface::GetMusicName(), pMusic) != 0)
        GameInterface::SetMusicFadeOut(true);

    GameInterface::SetCursorVisible(true);
    GameInterface::SetCursorFlag(false);
}

// The current section is left before RemoveAllButtons, so that its Deinit removes its buttons
// while the manager still holds them. In the opposite order it would hand over buttons already
// removed. The pointers to the tabs and to back, forward and help are not reset until Clear runs
// at the next Init.
void SelectionMenu::Deinit()
{
    SelectionMenu* p = pInstance;
    GameInterface::UnloadVoiceBank(p->nBankId);
    p->stateMachine.ExitCurrent();
    GameInterface::GetButtonManager()->RemoveAllButtons();
    SelectionMenu_RemoveObject(&p->pSelectionMask);
    SelectionMenu_RemoveObject(&p->pSelectionScroll[0]);
    SelectionMenu_RemoveObject(&p->pSelectionScroll[1]);
}

// The section a tab opens, -1 for a button that is no tab.
static int32 SelectionMenu_TabSection(SelectionMenu* p, const PlayerData* pPlayer, Button* pButton)
{
    // In SelectionTab order, like SELECTION_TABS. The routine entry is not returned from here,
    // because its section depends on the profile.
    static const int32 SECTIONS[SELECTIONTAB_COUNT] = {
        SCREENSECTION_SELECTSKATER,   SCREENSECTION_SELECTCOSTUME, SCREENSECTION_SELECTDIFFICULTY,
        SCREENSECTION_SELECTLOCATION, SCREENSECTION_SELECTROUTINE, SCREENSECTION_SELECTICECOLOUR,
        SCREENSECTION_PLACEPROPS,     SCREENSECTION_SELECTMUSIC,
    };
    for (int32 t = 0; t < SELECTIONTAB_COUNT; t++)
    {
        // The NULL test matters because a tab that could not be created is NULL too, and a NULL
        // button would otherwise match it.
        if (!pButton || pButton != p->pTabs[t])
            continue;
        if (t != SELECTIONTAB_ROUTINE)
            return SECTIONS[t];
        // The fifth location and the whole-tour exhibition build their routine from tricks.
        if (pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE || pPlayer->level == PLAYER_LEVELS - 1)
            return SCREENSECTION_CREATEROUTINE;
        return SCREENSECTION_SELECTROUTINE;
    }
    return -1;
}

static void SelectionMenu_UpdateVoiceOver(SelectionMenu* p, PlayerData* pPlayer, float dt);
static void SelectionMenu_UpdateOpening(PlayerData* pPlayer);

// GameInterface::Update runs first, then the button events are read, the section handlers run, and
// a pending section change is handled after them. The narrator comes last, so its idle line and
// highlights take account of voices the sections have queued in the same update.
void SelectionMenu::Update(float dt)
{
    SelectionMenu* p = pInstance;
    GameInterface::Update(dt);
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    // Runs before the section handlers, so an opening line that is due gets queued ahead of
    // theirs.
    SelectionMenu_UpdateOpening(pPlayer);

    ButtonManager* pButtons = GameInterface::GetButtonManager();
    Button* pReleased = pButtons->GetReleasedButton();
    // Back leaves without saving, while forward saves the profile first. Neither returns early;
    // the rest of this update still runs after the next screen has been set.
    if (pReleased && pReleased == p->pBack)
    {
        GameInterface::SetCursorVisible(false);
        GameInterface::SetNextScreen("MainMenu");
    }
    else if (pReleased && pReleased == p->pForward)
    {
        GameInterface::SetCursorVisible(false);
        GameData::SaveGame();
        GameInterface::SetNextScreen("InGame");
    }

    // Makes the buttons behave like radio buttons: pressing the selected one again would switch it
    // off, so it is switched straight back on. Together with DeselectGroup below, this keeps one
    // button of a group selected.
    Button* pDeselected = pButtons->GetDeselectedButton();
    if (pDeselected)
        pDeselected->SetSelected(true);

    if (p->nRequestedSection == SCREENSECTION_NONE)
        p->nRequestedSection = p->nShownSection;

    Button* pSelected = pButtons->GetSelectedButton();
    if (pSelected)
    {
        // Done for any selected button, not just tabs, so the skater, location and costume buttons
        // rely on it as well to drop the previous choice.
        pButtons->DeselectGroup(pSelected->GetGroup(), pSelected);
        int32 section = SelectionMenu_TabSection(p, pPlayer, pSelected);
        if (section >= 0)
            p->nRequestedSection = section;
    }

    // The empty name stands in for a missing track, so UpdateMusic is not handed NULL.
    const char* pMusic = SelectionMenu_GetMusic(pPlayer);
    GameInterface::UpdateMusic(pMusic ? pMusic : "", true, 0, SELECTION_MUSIC_FADE_OUT_STEP,
                               SELECTION_MUSIC_FADE_IN_STEP);

    p->stateMachine.Update(dt);

    // A section change waits until the current voice line has ended, with the cursor hidden
    // meanwhile. The test is repeated at each update, so a tab selected during the wait replaces
    // the earlier request. The skater, location and costume sections show the cursor again at the
    // end of their Init.
    if (p->nRequestedSection != p->nShownSection)
    {
        GameInterface::SetCursorVisible(false);
        if (!GameInterface::IsVoicePlaying())
        {
            p->nShownSection = p->nRequestedSection;
            p->stateMachine.RequestState(p->nShownSection);
            GameInterface::SetCursorVisible(false);
            GameInterface::SetCursorFlag(true);
        }
    }

    VNAnimScript* pScript = GameInterface::GetAnimScript();
    // Picks the next idle anim when no blend is running and the script stands exactly at step 0.
    // It is tested before Advance, so that the start of the anim is seen before the script moves
    // on. The blend avoids a jump between two anims.
    if (pScript->tweenUpdates == 0 && pScript->step == 0.0f)
    {
        const char* pNext =
            std::rand() % SELECTION_RARE_IDLE_ODDS == 0 ? SELECTION_RARE_IDLE_ANIM : SELECTION_IDLE_ANIM;
        pScript->TweenAnim(pScript->GetAnim(pNext), SELECTION_IDLE_TWEEN);
    }
    pScript->Advance();
    // Looked up afresh at every update, because a section handler may have changed the skater a
    // moment ago.
    Model* pSkater = GameInterface::GetSkaterModel(pPlayer->skater, 0);
    if (pSkater && pSkater->pAnimation)
        pScript->ApplyToAnimation(pSkater->pAnimation);

    SelectionMenu_UpdateVoiceOver(p, pPlayer, dt);
}

// The order is from back to front: the section with its scene and borders, then the buttons, the
// particles and finally the cursor. The particles use a view of their own, so anything that needs
// the view from SetupView has to be drawn before UseParticleView.
void SelectionMenu::Draw()
{
    SelectionMenu* p = pInstance;
    GameInterface::SetupView();
    p->stateMachine.Draw();
    GameInterface::DrawButtons();

    GameInterface::UseParticleView(SELECTION_PARTICLE_FIELD_OF_VIEW);
    gParticleSystemManager.Draw();

    GameInterface::DrawCursor();
}

// ---------------------------------------------------------------------------------------------------------------
// Skater and location

// The skater buttons in the order of their fields, and the profile's skater each stands for.
static const SelectionPlace SELECTION_SKATER_BUTTONS[SELECTION_SKATERS] = {
    {"skater_kestine", 200.0f, 350.0f}, {"skater_solvie", 290.0f, 347.0f}, {"skater_avrine", 380.0f, 350.0f}};
static const char* const SELECTION_SKATER_SELECT_VOICES[SELECTION_SKATERS] = {"K_PS_Select_00", "S_PS_Select_00",
                                                                              "A_PS_Select_00"};
// The mapping is its own inverse: button index to skater and skater to button index.
static const int32 SELECTION_SKATER_OF_BUTTON[SELECTION_SKATERS] = {1, 0, 2};
// The voice letter of each skater.
static const char SELECTION_SKATER_LETTERS[SELECTION_SKATERS] = {'S', 'K', 'A'};

static const SelectionPlace SELECTION_LEVEL_BUTTONS[SELECTION_LEVELS] = {{"level_01", 164.0f, 349.0f},
                                                                         {"level_02", 225.0f, 343.0f},
                                                                         {"level_03", 287.0f, 339.0f},
                                                                         {"level_04", 350.0f, 342.0f},
                                                                         {"level_05", 410.0f, 350.0f}};
static const char* const SELECTION_LOCATION_VOICES[SELECTION_LEVELS] = {
    "S_ES_LocationChoice_00", "S_ES_LocationChoice_01", "S_ES_LocationChoice_02", "S_ES_LocationChoice_03",
    "S_UE_LocationChoice_04"};

// The skater prompt's heard bit of a mode, 0 where it has none.
static uint32 SelectionMenu_SkaterPromptBit(int32 mode)
{
    // Each mode that offers the skater tab has its own bit, so the long prompt is heard once in
    // each of them. The show has no such tab and gets 0, which switches the prompt off.
    switch (mode)
    {
    case PLAYERMODE_PRACTICE:
        return 0x10;
    case PLAYERMODE_EXHIBITION:
        return 0x20000;
    case PLAYERMODE_EXHIBITION_COMPLETE:
        return 0x1000000;
    }
    return 0;
}

static void SelectionMenu_ShowCursor()
{
    GameInterface::SetCursorVisible(true);
    GameInterface::SetCursorFlag(false);
}

static void SelectionMenu_HideCursor()
{
    GameInterface::SetCursorVisible(false);
    GameInterface::SetCursorFlag(true);
}

void SelectionMenu::SelectSkater_Init(SelectionMenu* pMenu)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    for (int32 i = 0; i < SELECTION_SKATERS; i++)
    {
        const SelectionPlace& place = SELECTION_SKATER_BUTTONS[i];
        pMenu->pSkaterButtons[i] = GameInterface::AddButton(place.name, place.x, place.y);
        if (pMenu->pSkaterButtons[i])
            pMenu->pSkaterButtons[i]->SetVoice(BUTTON_VOICE_ACTIVATE,
                                               GameInterface::FindVoice(SELECTION_SKATER_SELECT_VOICES[i]));
    }
    if (pPlayer->skater >= 0 && pPlayer->skater < SELECTION_SKATERS)
    {
        Button* pButton = pMenu->pSkaterButtons[SELECTION_SKATER_OF_BUTTON[pPlayer->skater]];
        if (pButton)
            pButton->SetSelected(true);
    }
    // Waits for the opening flag and for silence, so that the prompt does not get in the way of
    // the opening line. The long version is queued once per mode and marked in the profile; later
    // visits get the short one.
    uint32 bit = SelectionMenu_SkaterPromptBit(pPlayer->mode);
    if (bit && !GameInterface::IsVoicePlaying() && GameInterface::IsOpeningVoiceQueued())
    {
        if (!(pPlayer->heardPrompts & bit))
        {
            SelectionMenu_QueueClip("S_PS_Skater_00");
            pPlayer->heardPrompts |= bit;
        }
        else
            SelectionMenu_QueueClip("S_PS_Skater_01");
    }
    SelectionMenu_ShowCursor();
}

// The index of a button in a table of fields, -1 when it is none of them.
static int32 SelectionMenu_FindButton(Button* const* ppButtons, int32 count, Button* pButton)
{
    if (!pButton || !ppButtons)
        return -1;
    for (int32 i = 0; i < count; i++)
        if (ppButtons[i] == pButton)
            return i;
    return -1;
}

void SelectionMenu::SelectSkater_Update(SelectionMenu* pMenu, float dt)
{
    (void)dt;
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    int32 i = SelectionMenu_FindButton(pMenu->pSkaterButtons, SELECTION_SKATERS,
                                       GameInterface::GetButtonManager()->GetSelectedButton());
    // The selected button may belong to another group, such as a tab; the skater then stays as it
    // is.
    if (i < 0)
        return;
    // Written before the costumes are set, because GetCurrentCostume looks up the choice of the
    // profile's current skater.
    pPlayer->skater = SELECTION_SKATER_OF_BUTTON[i];
    for (int32 skater = 0; skater < SELECTION_SKATERS; skater++)
        GameInterface::SetCostume(skater, pPlayer->mode == PLAYERMODE_PRACTICE ? -1 : GetCurrentCostume());
    SelectionMenu_ApplyAccessory(pPlayer);
}

void SelectionMenu::SelectSkater_Draw(SelectionMenu* pMenu)
{
    // The scrolls go last so that they lie over the borders as well as the scene.
    SelectionMenu_DrawScene();
    GameInterface::DrawBorders();
    SelectionMenu_DrawScrolls(pMenu);
}

void SelectionMenu::SelectSkater_Deinit(SelectionMenu* pMenu)
{
    for (Button*& pButton : pMenu->pSkaterButtons)
        SelectionMenu_RemoveButton(&pButton);
}

void SelectionMenu::SelectLocation_Init(SelectionMenu* pMenu)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    // Locations up to the last completed one are opened. With a last level of 2, buttons 0, 1 and
    // 2 are enabled and the rest stay disabled; a value outside the range enables none.
    int32 last = GameData::LastCompletedLevel(GameData::GetCurrentPlayer());
    for (int32 i = 0; i < SELECTION_LEVELS; i++)
    {
        const SelectionPlace& place = SELECTION_LEVEL_BUTTONS[i];
        pMenu->pLevelButtons[i] = GameInterface::AddButton(place.name, place.x, place.y);
        if (pMenu->pLevelButtons[i])
            pMenu->pLevelButtons[i]->SetDisabled(true);
    }
    if (last >= 0 && last < SELECTION_LEVELS)
        for (int32 i = 0; i <= last; i++)
            if (pMenu->pLevelButtons[i])
                pMenu->pLevelButtons[i]->SetDisabled(false);
    if (pPlayer->level >= 0 && pPlayer->level < SELECTION_LEVELS && pMenu->pLevelButtons[pPlayer->level])
        pMenu->pLevelButtons[pPlayer->level]->SetSelected(true);
    // The complete exhibition gives every location a line, the plain exhibition all but the last,
    // and the other modes none.
    int32 voiced = pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE ? SELECTION_LEVELS
                   : pPlayer->mode == PLAYERMODE_EXHIBITION        ? SELECTION_LEVELS - 1
                                                                   : 0;
    for (int32 i = 0; i < voiced; i++)
        if (pMenu->pLevelButtons[i])
            pMenu->pLevelButtons[i]->SetVoice(BUTTON_VOICE_ACTIVATE,
                                              GameInterface::FindVoice(SELECTION_LOCATION_VOICES[i]));
    SelectionMenu_ShowCursor();
}

void SelectionMenu::SelectLocation_Update(SelectionMenu* pMenu, float dt)
{
    (void)dt;
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    // The choice is carried out at the update after it was made, which leaves the cursor hidden
    // while the models are exchanged. The old level is unloaded before pPlayer->level changes,
    // because that field is what says which models to release.
    if (pMenu->nPendingLocation != -1)
    {
        GameInterface::UnloadLevelModels(pPlayer->level);
        pPlayer->level = pMenu->nPendingLocation;
        GameInterface::LoadLevelModels(pPlayer->level);
        Model* pPlacement = GameInterface::GetLevelModel(pPlayer->level, SHELL_SLOT_BARRIER);
        if (pPlacement)
            GameInterface::LightIce(pPlayer, pPlacement);
        pMenu->nPendingLocation = -1;
        SelectionMenu_ShowCursor();
    }
    // Read after the pending load has been handled, so a new choice waits for the next update
    // instead of being loaded in this one.
    int32 i = SelectionMenu_FindButton(pMenu->pLevelButtons, SELECTION_LEVELS,
                                       GameInterface::GetButtonManager()->GetSelectedButton());
    if (i >= 0)
    {
        pMenu->nPendingLocation = i;
        SelectionMenu_HideCursor();
    }
    // The two exhibitions keep separate bits, so each plays the location prompt once. A bit of 0
    // means the mode has no such prompt.
    uint32 bit = pPlayer->mode == PLAYERMODE_EXHIBITION            ? 0x80000
                 : pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE ? 0x4000000
                                                                   : 0;
    if (bit && !(pPlayer->heardPrompts & bit))
    {
        SelectionMenu_QueueClip("S_ES_Location_00");
        pPlayer->heardPrompts |= bit;
    }
}

void SelectionMenu::SelectLocation_Deinit(SelectionMenu* pMenu)
{
    for (Button*& pButton : pMenu->pLevelButtons)
        SelectionMenu_RemoveButton(&pButton);
}

// ---------------------------------------------------------------------------------------------------------------
// Costume

#define SELECTION_COSTUME_PAGE 5
#define SELECTION_COSTUME_COMMENTS 4
// One costume choice in this many gets a spoken comment.
#define SELECTION_COSTUME_COMMENT_EVERY 3
#define SELECTION_CHEER_TWEEN 30
#define SELECTION_CHEER_ANIM "yay"

// In an exhibition each location up to the last completed one adds its costumes, so a last level
// of 2 gives 3 * SELECTION_COSTUMES_PER_LEVEL. With -1 as the last level the count is 0, which
// SelectCostume_Init handles. The tour offers the costumes of a single location.
int32 SelectionMenu::GetNumCostumes()
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    if (SelectionMenu_IsExhibition(pPlayer))
        return (GameData::LastCompletedLevel(GameData::GetCurrentPlayer()) + 1) * SELECTION_COSTUMES_PER_LEVEL;
    return SELECTION_COSTUMES_PER_LEVEL;
}

// Gives the choice as stored, counted within the location in the tour and over all costumes in an
// exhibition; SelectionMenu_CostumeId turns it into an id. A skater or level out of range yields 0
// instead of reading outside the arrays.
int32 SelectionMenu::GetCurrentCostume()
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    if (pPlayer->skater < 0 || pPlayer->skater >= SELECTION_SKATERS)
        return 0;
    if (SelectionMenu_IsExhibition(pPlayer))
        return pPlayer->exhibitionCostume[pPlayer->skater];
    if (pPlayer->level < 0 || pPlayer->level >= SELECTION_LEVELS)
        return 0;
    return pPlayer->costume[pPlayer->level][pPlayer->skater];
}

// The costume button of a choice, NULL outside the section or the range.
static Button* SelectionMenu_CostumeButton(SelectionMenu* p, int32 choice)
{
    // The range is tested against the same count the buttons were made with, so a stored choice
    // beyond the offered costumes gives NULL and not a read past the list.
    if (!p->pCostumeButtons || choice < 0 || choice >= SelectionMenu::GetNumCostumes())
        return NULL;
    return p->pCostumeButtons[choice];
}

// Changes the choice in the profile, the buttons, the scroll list and the model together, so a
// costume should be set through here and not by writing the profile alone. A choice out of range
// is reported and leaves everything as it was.
void SelectionMenu::SetCostume(int32 choice)
{
    SelectionMenu* p = pInstance;
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    bool bInRange = choice >= 0 && choice < GetNumCostumes();
    WARNING(bInRange, "Costume out of range");
    if (!bInRange || pPlayer->skater < 0 || pPlayer->skater >= SELECTION_SKATERS)
        return;
    // Has to be looked up before the profile is changed; afterwards GetCurrentCostume would return
    // the new choice and the old button would stay selected.
    Button* pCurrent = SelectionMenu_CostumeButton(p, GetCurrentCostume());
    if (pCurrent && pCurrent->IsSelected() && pCurrent->IsVisible())
        pCurrent->SetSelected(false);
    // Exhibition and tour choices are stored apart, so dressing up for one does not alter the
    // other.
    if (SelectionMenu_IsExhibition(pPlayer))
        pPlayer->exhibitionCostume[pPlayer->skater] = choice;
    else if (pPlayer->level >= 0 && pPlayer->level < SELECTION_LEVELS)
        pPlayer->costume[pPlayer->level][pPlayer->skater] = choice;
    Button* pChosen = SelectionMenu_CostumeButton(p, choice);
    if (pChosen)
    {
        // The chosen button may lie outside the visible page, so it is shown before being
        // selected.
        if (!pChosen->IsVisible())
            pChosen->SetVisible(true);
        pChosen->SetSelected(true);
    }
    if (p->pScrollList)
        p->pScrollList->Select(choice);
    GameInterface::SetCostume(pPlayer->skater, SelectionMenu_CostumeId(pPlayer, choice));
    VNAnimScript* pScript = GameInterface::GetAnimScript();
    // The cheer is blended in and not looped on purpose: once the script is back at step 0 with no
    // blend left, Update returns to an idle anim.
    pScript->TweenAnim(pScript->GetAnim(SELECTION_CHEER_ANIM), SELECTION_CHEER_TWEEN);
    SelectionMenu_ApplyAccessory(pPlayer);
}

void SelectionMenu::SelectCostume_Init(SelectionMenu* pMenu)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    int32 count = GetNumCostumes();
    // An exhibition profile without a completed level (a damaged file) is offered no costume.
    if (count <= 0)
    {
        // Leaves before any list is built; SelectCostume_Update then stops at its own test for the
        // list and the buttons.
        SelectionMenu_ShowCursor();
        return;
    }

    const ScrollSystemDesc desc = SelectionMenu_ListDesc({175.0f, 348.0f, 0.1f, 0.0f}, 57.0f, 95.0f, false, 0.0f,
                                                         SELECTION_COSTUME_PAGE, count, GetCurrentCostume());
    SelectionMenu_MakeScrollList(pMenu, &desc);
    pMenu->pScrollLeft = GameInterface::AddButton("scroll_left", SELECTION_SCROLL_LEFT_X, SELECTION_SCROLL_ARROW_Y);
    pMenu->pScrollRight = GameInterface::AddButton("scroll_right", SELECTION_SCROLL_RIGHT_X, SELECTION_SCROLL_ARROW_Y);
    pMenu->pCostumeButtons = SelectionMenu_AddListButtons(pMenu, "costume", SELECTION_COSTUMES_PER_LEVEL, count);
    Button* pCurrent = SelectionMenu_CostumeButton(pMenu, GetCurrentCostume());
    if (pCurrent)
        pCurrent->SetSelected(true);

    SelectionMenu_StartAnim(SELECTION_IDLE_ANIM);

    if (!GameInterface::IsVoicePlaying() && GameInterface::IsOpeningVoiceQueued())
    {
        static const char* const LOCATION_LINES[SELECTION_LEVELS] = {
            "S_SS_Costume_00", "S_SS_Costume_01", "S_SS_Costume_02", "S_SS_Costume_03", "S_SS_Costume_04"};
        // The show has a line for each location and falls back to the general one when the level
        // is out of range. Exhibitions use the general line, and practice has none.
        if (pPlayer->mode == PLAYERMODE_SHOW)
            SelectionMenu_QueueClip(pPlayer->level >= 0 && pPlayer->level < SELECTION_LEVELS
                                        ? LOCATION_LINES[pPlayer->level]
                                        : "S_SS_Costume_05");
        else if (SelectionMenu_IsExhibition(pPlayer))
            SelectionMenu_QueueClip("S_SS_Costume_05");
    }
    // Zero makes the first choice of this visit a commented one.
    pMenu->nCostumeChoices = 0;
    SelectionMenu_ShowCursor();
}

void SelectionMenu::SelectCostume_Update(SelectionMenu* pMenu, float dt)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    ButtonManager* pButtons = GameInterface::GetButtonManager();
    ScrollSystem* pList = pMenu->pScrollList;
    int32 count = GetNumCostumes();
    if (!pList || !pMenu->pCostumeButtons)
        return;

    // Falls back to the first skater's letter, so that a clip name can be built even with a skater
    // out of range.
    char letter = pPlayer->skater >= 0 && pPlayer->skater < SELECTION_SKATERS
                      ? SELECTION_SKATER_LETTERS[pPlayer->skater]
                      : SELECTION_SKATER_LETTERS[0];
    for (int32 i = 0; i < count; i++)
    {
        Button* pButton = pMenu->pCostumeButtons[i];
        // The counter runs 0, 1, 2 and back to 0. At 0 the buttons carry a comment, so the first
        // choice is spoken, the next two are silent and the fourth is spoken again. The voices are
        // set before the choice is read, so they are in place for the press that follows.
        if (pMenu->nCostumeChoices == 0)
        {
            // The upper bound is excluded, as the two greetings picked with Random(0, 2) show, so
            // this gives 0 to 3. Skater 1 with comment 2 makes the clip K_SS_CostumeComment_02.
            int32 comment = Random(&gGeneralSeed, 0, SELECTION_COSTUME_COMMENTS);
            if (pButton)
                pButton->SetVoice(BUTTON_VOICE_ACTIVATE,
                                  GameInterface::FindVoice(Str_Printf("%c_SS_CostumeComment_0%d", letter, comment)));
        }
        else if (pButton)
            pButton->SetVoice(BUTTON_VOICE_ACTIVATE, 0);
    }

    Button* pFirst = pMenu->pCostumeButtons[0];
    SelectionMenu_PageList(pMenu, pButtons->GetReleasedButton(), pFirst, SELECTION_COSTUME_PAGE);

    // Paging comes first and the choice second, so that the list update below works with the final
    // page and selection of this update.
    int32 chosen = SelectionMenu_FindButton(pMenu->pCostumeButtons, count, pButtons->GetSelectedButton());
    if (chosen >= 0)
    {
        SetCostume(chosen);
        pMenu->nCostumeChoices = (pMenu->nCostumeChoices + 1) % SELECTION_COSTUME_COMMENT_EVERY;
    }

    bool bBack, bForward;
    // Fills bBack and bForward, which the arrows need on the next line, so the two calls must stay
    // in this order.
    SelectionMenu_UpdateList(pMenu, pMenu->pCostumeButtons, count, dt, &bBack, &bForward);
    SelectionMenu_UpdateArrows(pMenu, count, SELECTION_COSTUME_PAGE, bBack, bForward);
    SelectionMenu_ActivateListGroup(pMenu, pFirst);
}

void SelectionMenu::SelectCostume_Deinit(SelectionMenu* pMenu)
{
    SelectionMenu_FreeScrollList(pMenu);
    SelectionMenu_RemoveButton(&pMenu->pScrollLeft);
    SelectionMenu_RemoveButton(&pMenu->pScrollRight);
    // The count is worked out again here, so the mode and the last completed level must not change
    // while the section is open; otherwise it would no longer match the number of buttons made in
    // Init.
    SelectionMenu_RemoveButtonList(&pMenu->pCostumeButtons, GetNumCostumes());
}

// ---------------------------------------------------------------------------------------------------------------
// The narrator

static void SelectionMenu_MarkOpening()
{
    // The flag holds for one visit. It stops the opening line from being queued again, and the
    // skater and costume sections wait for it before speaking.
    GameInterface::SetOpeningVoiceQueued(true);
}

// The opening lines of the tour's two modes: the location's line, a first-time explanation, then its follow-up.
struct SelectionTourOpening
{
    const char* locationLines[SELECTION_LEVELS];
    const char* explanation;
    // Bits are kept in the profile's heardPrompts, so an explanation counts as heard on later
    // visits too. Those used on this screen all differ; a new prompt needs one of its own.
    uint32 explanationBit;
    const char* followUp;
    uint32 followUpBit; // 0: none
    bool bFollowUpMarks;
};

static const SelectionTourOpening SELECTION_SHOW_OPENING = {
    {"S_SS_Intro_00", "S_SS_Intro_01", "S_SS_Intro_02", "S_SS_Intro_03", "S_SS_Intro_04"},
    "S_SS_Intro_05",
    0x100,
    "S_SS_Intro_06",
    0x200,
    true};
static const SelectionTourOpening SELECTION_PRACTICE_OPENING = {
    {"S_PS_Intro_00", "S_PS_Intro_02", "S_PS_Intro_03", "S_PS_Intro_04", "S_PS_Intro_05"},
    "S_PS_Intro_01",
    0x8,
    "S_PS_Idle_00",
    0,
    false};

// Takes one step per update. The location line comes first, the explanation follows when that has
// ended if it was not heard before, and the follow-up is queued while the explanation is still
// speaking. A button press skips the first two steps but not the follow-up.
static void SelectionMenu_TourOpening(PlayerData* pPlayer, const SelectionTourOpening* pOpening)
{
    bool bPlaying = GameInterface::IsVoicePlaying();
    bool bPressed = GameInterface::IsButtonPressed();
    if (!bPlaying && !GameInterface::IsOpeningVoiceQueued() && !bPressed)
    {
        if (pPlayer->level >= 0 && pPlayer->level < SELECTION_LEVELS)
            SelectionMenu_QueueClip(pOpening->locationLines[pPlayer->level]);
        // Set even when the level is out of range and nothing was queued, so that this step is not
        // tried again at each update and the explanation can have its turn.
        SelectionMenu_MarkOpening();
    }
    else if (!(pPlayer->heardPrompts & pOpening->explanationBit) && !bPlaying && !bPressed)
    {
        SelectionMenu_QueueClip(pOpening->explanation);
        pPlayer->heardPrompts |= pOpening->explanationBit;
        SelectionMenu_MarkOpening();
    }
    else if (SelectionMenu_IsCurrentVoice(pOpening->explanation) && GameInterface::GetVoiceCut() == 0 &&
             GameInterface::GetQueuedVoice() == 0)
    {
        SelectionMenu_QueueClip(pOpening->followUp);
        // For practice the bit is 0, so nothing is marked here.
        pPlayer->heardPrompts |= pOpening->followUpBit;
        if (pOpening->bFollowUpMarks)
            SelectionMenu_MarkOpening();
    }
}

// The exhibition's two modes: a first-time welcome and its follow-up, else a greeting at every visit.
struct SelectionExhibitionOpening
{
    const char* welcome;
    uint32 welcomeBit;
    bool bWelcomeWaitsForPress; // the welcome is skipped for the visit once a button was selected
    const char* followUp;
    uint32 followUpBit;
    const char* greetings[2];
};

static const SelectionExhibitionOpening SELECTION_EXHIBITION_OPENING = {
    "S_ES_Intro_00", 0x8000, false, "S_ES_Intro_03", 0x10000, {"S_ES_Intro_01", "S_ES_Intro_02"}};
static const SelectionExhibitionOpening SELECTION_EXHIBITION_COMPLETE_OPENING = {
    "S_UE_Intro_00", 0x400000, true, "S_UE_Intro_03", 0x800000, {"S_UE_Intro_01", "S_UE_Intro_02"}};

// The welcome is tried first and marks the visit as opened, so no greeting follows it. Once the
// welcome has been heard, a later visit falls through to one of the two greetings. If a press
// skips the complete exhibition's welcome, its bit stays clear and a greeting is used for now, so
// the welcome can still come on another visit.
static void SelectionMenu_ExhibitionOpening(PlayerData* pPlayer, const SelectionExhibitionOpening* pOpening)
{
    bool bPlaying = GameInterface::IsVoicePlaying();
    if (!(pPlayer->heardPrompts & pOpening->welcomeBit) && !bPlaying &&
        !(pOpening->bWelcomeWaitsForPress && GameInterface::IsButtonPressed()))
    {
        SelectionMenu_QueueClip(pOpening->welcome);
        pPlayer->heardPrompts |= pOpening->welcomeBit;
        SelectionMenu_MarkOpening();
    }
    else if (SelectionMenu_IsCurrentVoice(pOpening->welcome) && GameInterface::GetVoiceCut() == 0 &&
             GameInterface::GetQueuedVoice() == 0)
    {
        SelectionMenu_QueueClip(pOpening->followUp);
        pPlayer->heardPrompts |= pOpening->followUpBit;
        SelectionMenu_MarkOpening();
    }
    else if (!bPlaying && !GameInterface::IsOpeningVoiceQueued())
    {
        // The upper bound is excluded, so the index is 0 or 1 and stays inside greetings.
        SelectionMenu_QueueClip(pOpening->greetings[Random(&gGeneralSeed, 0, 2)]);
        SelectionMenu_MarkOpening();
    }
}

static void SelectionMenu_UpdateOpening(PlayerData* pPlayer)
{
    switch (pPlayer->mode)
    {
    case PLAYERMODE_SHOW:
        SelectionMenu_TourOpening(pPlayer, &SELECTION_SHOW_OPENING);
        break;
    case PLAYERMODE_PRACTICE:
        SelectionMenu_TourOpening(pPlayer, &SELECTION_PRACTICE_OPENING);
        break;
    case PLAYERMODE_EXHIBITION:
        SelectionMenu_ExhibitionOpening(pPlayer, &SELECTION_EXHIBITION_OPENING);
        break;
    case PLAYERMODE_EXHIBITION_COMPLETE:
        SelectionMenu_ExhibitionOpening(pPlayer, &SELECTION_EXHIBITION_COMPLETE_OPENING);
        break;
    }
}

// Queues a reminder once the idle timer has run down to zero and nothing is being spoken. Most of
// these lines are also follow-ups of the opening, so they set off the same highlights on the
// forward button.
static void SelectionMenu_IdleLine(const PlayerData* pPlayer)
{
    if (GameInterface::GetIdleTimer() > 0.0f || GameInterface::IsVoicePlaying())
        return;
    switch (pPlayer->mode)
    {
    case PLAYERMODE_SHOW:
        SelectionMenu_QueueClip("S_SS_Intro_06");
        break;
    case PLAYERMODE_EXHIBITION:
        SelectionMenu_QueueClip(Random(&gGeneralSeed, 0, 2) == 1 ? "S_ES_Intro_04" : "S_ES_Intro_03");
        break;
    case PLAYERMODE_EXHIBITION_COMPLETE:
        SelectionMenu_QueueClip("S_UE_Intro_03");
        break;
    case PLAYERMODE_PRACTICE:
        SelectionMenu_QueueClip("S_PS_Idle_00");
        break;
    }
}

// What a timed highlight flashes, one bit each.
enum SelectionHighlightTarget
{
    // The tabs take bits 0 to 7, one for each of the eight. A ninth tab would run into
    // HL_SELECTION_SCROLLS at bit 8, so the bits above would have to move.
    HL_TAB_FIRST = 1 << 0, // the tab of SelectionTab t is HL_TAB_FIRST << t
    HL_SELECTION_SCROLLS = 1 << 8,
    HL_ICECOLOUR_SCROLLS = 1 << 9, // only while the ice colour section is on show
    HL_FORWARD = 1 << 10,
    HL_SKATERS = 1 << 11,
    // The four style bits must stay next to each other and in the order of pDifficultyButtons,
    // because SelectionMenu_Flash finds them with HL_BEGINNER << d.
    HL_BEGINNER = 1 << 12,
    HL_INTERMEDIATE = 1 << 13,
    HL_ADVANCED = 1 << 14,
    HL_FREESKATE = 1 << 15,
    HL_UP_DOWN = 1 << 16,
    HL_LEFT_RIGHT = 1 << 17,
    HL_SPACEBAR = 1 << 18,
    HL_COSTUMES = 1 << 19,
    HL_ICECOLOURS = 1 << 20,
    HL_PROPS = 1 << 21,
    HL_CAMERA = 1 << 22,
    HL_REMOVEPROP = 1 << 23,
    HL_ROUTINES = 1 << 24,
    HL_SEGMENT_ARROWS = 1 << 25,
    HL_MUSIC = 1 << 26,
    HL_ROUTINES_OR_ARROWS = 1 << 27, // the segment arrows at the fifth location, else the routine buttons
};

#define HL_TAB(t) (HL_TAB_FIRST << (t))
#define HL_STYLES (HL_BEGINNER | HL_INTERMEDIATE | HL_ADVANCED)

// One row: while the line (or one of a group of lines, the pattern numbered 0 to nmbrOfLines - 1) is the
// current voice, its targets flash during that whole second of the line. Rows of one line follow each other.
struct SelectionHighlight
{
    // With nmbrOfLines above 0 this is a printf pattern: S_SS_Costume_0%d with 6 stands for
    // S_SS_Costume_00 to S_SS_Costume_05, the lines SelectCostume_Init can queue.
    const char* line;
    int32 nmbrOfLines; // 0: a single line
    int32 second;
    uint32 targets;
    uint32 modes; // bits 1 << PlayerMode that use the row
};

#define HL_MODE(m) (1u << (m))
#define HL_PRACTICE HL_MODE(PLAYERMODE_PRACTICE)
#define HL_SHOW HL_MODE(PLAYERMODE_SHOW)
#define HL_EXHIBITION HL_MODE(PLAYERMODE_EXHIBITION)
#define HL_COMPLETE HL_MODE(PLAYERMODE_EXHIBITION_COMPLETE)
#define HL_BOTH_EXHIBITIONS (HL_EXHIBITION | HL_COMPLETE)

// As an example, S_PS_Intro_01 flashes the skater tab in second 3, difficulty in second 4, routine
// in second 5 and the scrolls in second 9. In between, no row matches.
static const SelectionHighlight SELECTION_PRACTICE_HIGHLIGHTS[] = {
    {"S_PS_Intro_01", 0, 3, HL_TAB(SELECTIONTAB_SKATER), HL_PRACTICE},
    {"S_PS_Intro_01", 0, 4, HL_TAB(SELECTIONTAB_DIFFICULTY), HL_PRACTICE},
    {"S_PS_Intro_01", 0, 5, HL_TAB(SELECTIONTAB_ROUTINE), HL_PRACTICE},
    {"S_PS_Intro_01", 0, 9, HL_SELECTION_SCROLLS, HL_PRACTICE},
    {"S_PS_Idle_00", 0, 3, HL_FORWARD, HL_PRACTICE},
    {"S_PS_Skater_00", 0, 4, HL_SKATERS, HL_PRACTICE},
    {"S_PS_Skater_01", 0, 0, HL_SKATERS, HL_PRACTICE},
    {"S_PS_Style_00", 0, 2, HL_BEGINNER, HL_PRACTICE},
    {"S_PS_Style_00", 0, 3, HL_INTERMEDIATE, HL_PRACTICE},
    {"S_PS_Style_00", 0, 4, HL_ADVANCED, HL_PRACTICE},
    {"S_PS_Style_01", 0, 0, HL_STYLES, HL_PRACTICE},
    {"S_PS_Style_02", 0, 2, HL_UP_DOWN, HL_PRACTICE},
    {"S_PS_Style_02", 0, 6, HL_UP_DOWN, HL_PRACTICE},
    {"S_PS_Style_02", 0, 9, HL_SPACEBAR, HL_PRACTICE},
    {"S_PS_Style_03", 0, 2, HL_UP_DOWN, HL_PRACTICE},
    {"S_PS_Style_03", 0, 7, HL_LEFT_RIGHT, HL_PRACTICE},
    {"S_PS_Style_03", 0, 11, HL_SPACEBAR, HL_PRACTICE},
    {"S_PS_Style_05", 0, 2, HL_UP_DOWN, HL_PRACTICE},
    {"S_PS_Style_05", 0, 6, HL_UP_DOWN, HL_PRACTICE},
    {"S_PS_Routine_01", 0, 2, HL_ROUTINES, HL_PRACTICE},
    {"S_PS_Routine_02", 0, 2, HL_SEGMENT_ARROWS, HL_PRACTICE},
    {"S_PS_Routine_02", 0, 8, HL_FORWARD, HL_PRACTICE},
    {"S_PS_Routine_15", 0, 0, HL_ROUTINES_OR_ARROWS, HL_PRACTICE},
};

static const SelectionHighlight SELECTION_SHOW_HIGHLIGHTS[] = {
    {"S_SS_Intro_05", 0, 2, HL_TAB(SELECTIONTAB_COSTUME), HL_SHOW},
    {"S_SS_Intro_05", 0, 4, HL_TAB(SELECTIONTAB_DIFFICULTY), HL_SHOW},
    {"S_SS_Intro_05", 0, 6, HL_TAB(SELECTIONTAB_ICECOLOUR), HL_SHOW},
    {"S_SS_Intro_05", 0, 8, HL_TAB(SELECTIONTAB_PLACEPROPS), HL_SHOW},
    {"S_SS_Intro_05", 0, 10, HL_TAB(SELECTIONTAB_MUSIC), HL_SHOW},
    {"S_SS_Intro_05", 0, 15, HL_SELECTION_SCROLLS | HL_ICECOLOUR_SCROLLS, HL_SHOW},
    {"S_SS_Intro_06", 0, 2, HL_FORWARD, HL_SHOW},
    {"S_SS_Costume_0%d", 6, 1, HL_COSTUMES, HL_SHOW},
    {"S_SS_IceColor_0%d", 3, 1, HL_ICECOLOURS, HL_SHOW},
    {"S_SS_Decoration_00", 0, 0, HL_PROPS, HL_SHOW},
    {"S_SS_Decoration_01", 0, 4, HL_CAMERA, HL_SHOW},
    {"S_SS_Decoration_02", 0, 2, HL_REMOVEPROP, HL_SHOW},
    {"S_SS_Decoration_03", 0, 1, HL_PROPS, HL_SHOW},
    {"S_PS_Style_00", 0, 2, HL_BEGINNER, HL_SHOW},
    {"S_PS_Style_00", 0, 3, HL_INTERMEDIATE, HL_SHOW},
    {"S_PS_Style_00", 0, 4, HL_ADVANCED, HL_SHOW},
    {"S_PS_Style_01", 0, 0, HL_STYLES, HL_SHOW},
    {"S_PS_Style_02", 0, 2, HL_UP_DOWN, HL_SHOW},
    {"S_PS_Style_02", 0, 5, HL_UP_DOWN, HL_SHOW},
    {"S_PS_Style_02", 0, 7, HL_SPACEBAR, HL_SHOW},
    {"S_PS_Style_03", 0, 2, HL_UP_DOWN, HL_SHOW},
    {"S_PS_Style_03", 0, 6, HL_LEFT_RIGHT, HL_SHOW},
    {"S_PS_Style_03", 0, 9, HL_SPACEBAR, HL_SHOW},
    {"S_PS_Style_05", 0, 2, HL_UP_DOWN, HL_SHOW},
    {"S_PS_Style_05", 0, 5, HL_UP_DOWN, HL_SHOW},
    {"S_SS_Music_0%d", 4, 1, HL_MUSIC, HL_SHOW},
};

// Serves both exhibitions. Where they differ, a line has one row for each mode, as S_PS_Style_03
// does with left and right in second 6 for one and second 7 for the other.
static const SelectionHighlight SELECTION_EXHIBITION_HIGHLIGHTS[] = {
    {"S_ES_Intro_03", 0, 2, HL_FORWARD, HL_EXHIBITION},
    {"S_UE_Intro_03", 0, 2, HL_FORWARD, HL_COMPLETE},
    {"S_PS_Skater_00", 0, 4, HL_SKATERS, HL_BOTH_EXHIBITIONS},
    {"S_PS_Skater_01", 0, 0, HL_SKATERS, HL_BOTH_EXHIBITIONS},
    {"S_SS_Costume_0%d", 6, 1, HL_COSTUMES, HL_BOTH_EXHIBITIONS},
    {"S_ES_Style_00", 0, 3, HL_FREESKATE, HL_BOTH_EXHIBITIONS},
    {"S_ES_Style_02", 0, 2, HL_UP_DOWN, HL_BOTH_EXHIBITIONS},
    {"S_ES_Style_02", 0, 6, HL_LEFT_RIGHT, HL_BOTH_EXHIBITIONS},
    {"S_PS_Style_01", 0, 0, HL_STYLES | HL_FREESKATE, HL_BOTH_EXHIBITIONS},
    {"S_PS_Style_02", 0, 2, HL_UP_DOWN, HL_BOTH_EXHIBITIONS},
    {"S_PS_Style_02", 0, 5, HL_UP_DOWN, HL_BOTH_EXHIBITIONS},
    {"S_PS_Style_02", 0, 7, HL_SPACEBAR, HL_BOTH_EXHIBITIONS},
    {"S_PS_Style_03", 0, 2, HL_UP_DOWN, HL_BOTH_EXHIBITIONS},
    {"S_PS_Style_03", 0, 6, HL_LEFT_RIGHT, HL_EXHIBITION},
    {"S_PS_Style_03", 0, 7, HL_LEFT_RIGHT, HL_COMPLETE},
    {"S_PS_Style_03", 0, 10, HL_SPACEBAR, HL_EXHIBITION},
    {"S_PS_Style_03", 0, 11, HL_SPACEBAR, HL_COMPLETE},
    {"S_PS_Style_05", 0, 2, HL_UP_DOWN, HL_BOTH_EXHIBITIONS},
    {"S_PS_Style_05", 0, 5, HL_UP_DOWN, HL_BOTH_EXHIBITIONS},
    {"S_SS_IceColor_0%d", 3, 1, HL_ICECOLOURS, HL_BOTH_EXHIBITIONS},
    {"S_SS_Decoration_00", 0, 0, HL_PROPS, HL_BOTH_EXHIBITIONS},
    {"S_SS_Decoration_01", 0, 4, HL_CAMERA, HL_BOTH_EXHIBITIONS},
    {"S_SS_Decoration_02", 0, 2, HL_REMOVEPROP, HL_BOTH_EXHIBITIONS},
    {"S_SS_Decoration_03", 0, 1, HL_PROPS, HL_BOTH_EXHIBITIONS},
    {"S_PS_Routine_15", 0, 0, HL_ROUTINES, HL_EXHIBITION},
    {"S_PS_Routine_15", 0, 0, HL_SEGMENT_ARROWS, HL_COMPLETE},
    {"S_SS_Music_0%d", 4, 1, HL_MUSIC, HL_BOTH_EXHIBITIONS},
};

// Whether the current voice is the row's line or one of its group.
static bool SelectionMenu_IsHighlightLine(const SelectionHighlight* pRow)
{
    // A single line is compared as it stands and does not pass through Str_Printf, so only group
    // patterns may contain a format.
    if (pRow->nmbrOfLines == 0)
        return SelectionMenu_IsCurrentVoice(pRow->line);
    for (int32 n = 0; n < pRow->nmbrOfLines; n++)
        if (SelectionMenu_IsCurrentVoice(Str_Printf(pRow->line, n)))
            return true;
    return false;
}

static void SelectionMenu_FlashButton(Button* pButton)
{
    if (pButton)
        pButton->SetFlashing(true);
}

static void SelectionMenu_FlashObject(Object* pObject)
{
    if (pObject)
        pObject->SetFlashing(true);
}

// The visible ones of a section's button list.
static void SelectionMenu_FlashList(Button* const* ppButtons, int32 count)
{
    // The list exists only while its section is open, so a line that outlasts its section has
    // nothing to flash here. The count must be the one the list was made with.
    if (!ppButtons)
        return;
    for (int32 i = 0; i < count; i++)
        if (ppButtons[i] && ppButtons[i]->IsVisible())
            ppButtons[i]->SetFlashing(true);
}

// A disabled arrow flashes the picture it shows.
static void SelectionMenu_FlashArrow(Button* pArrow)
{
    if (!pArrow)
        return;
    // A disabled button is flashed through the object of its current state instead of through the
    // button itself.
    if (pArrow->IsDisabled())
        SelectionMenu_FlashObject(pArrow->GetStateObject(pArrow->GetState()));
    else
        pArrow->SetFlashing(true);
}

// The index has to be the even start of a pair: 0, 2 or 4.
static void SelectionMenu_FlashPair(SelectionMenu* p, int32 first)
{
    SelectionMenu_FlashObject(p->pControlPictures[first]);
    SelectionMenu_FlashObject(p->pControlPictures[first + 1]);
}

static void SelectionMenu_Flash(SelectionMenu* p, const PlayerData* pPlayer, uint32 targets)
{
    // Resolved first, because the tests below know only the two plain targets and would pass over
    // the combined one.
    if (targets & HL_ROUTINES_OR_ARROWS)
        targets |= pPlayer->level == PLAYER_LEVELS - 1 ? HL_SEGMENT_ARROWS : HL_ROUTINES;
    for (int32 t = 0; t < SELECTIONTAB_COUNT; t++)
        if (targets & HL_TAB(t))
            SelectionMenu_FlashButton(p->pTabs[t]);
    if (targets & HL_SELECTION_SCROLLS)
        for (Object* pScroll : p->pSelectionScroll)
            SelectionMenu_FlashObject(pScroll);
    // Unlike most targets, this one is tied to the current section; rows that name it together
    // with the selection scrolls flash just the latter elsewhere.
    if ((targets & HL_ICECOLOUR_SCROLLS) && p->stateMachine.nCurrent == SCREENSECTION_SELECTICECOLOUR)
        for (Object* pScroll : p->pIceColourScroll)
            SelectionMenu_FlashObject(pScroll);
    if (targets & HL_FORWARD)
        SelectionMenu_FlashButton(p->pForward);
    if (targets & HL_SKATERS)
        for (Button* pButton : p->pSkaterButtons)
            SelectionMenu_FlashButton(pButton);
    for (int32 d = 0; d < SELECTION_DIFFICULTIES; d++)
        if (targets & (HL_BEGINNER << d))
            SelectionMenu_FlashButton(p->pDifficultyButtons[d]);
    // The control pictures lie in pairs: left-right, up-down, spacebar, each with its focus picture.
    if (targets & HL_LEFT_RIGHT)
        SelectionMenu_FlashPair(p, 0);
    if (targets & HL_UP_DOWN)
        SelectionMenu_FlashPair(p, 2);
    if (targets & HL_SPACEBAR)
        SelectionMenu_FlashPair(p, 4);
    if (targets & HL_COSTUMES)
        SelectionMenu_FlashList(p->pCostumeButtons, SelectionMenu::GetNumCostumes());
    if (targets & HL_ICECOLOURS)
        for (Button* pButton : p->pIceColourButtons)
            SelectionMenu_FlashButton(pButton);
    if (targets & HL_PROPS)
        SelectionMenu_FlashList(p->pPropButtons, SelectionMenu::GetNumProps());
    if (targets & HL_CAMERA)
    {
        SelectionMenu_FlashButton(p->pCameraPrev);
        SelectionMenu_FlashButton(p->pCameraNext);
    }
    if (targets & HL_REMOVEPROP)
        SelectionMenu_FlashButton(p->pRemoveProp);
    if (targets & HL_ROUTINES)
        SelectionMenu_FlashList(p->pRoutineButtons, SelectionMenu::GetNumRoutines());
    if (targets & HL_SEGMENT_ARROWS)
        for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
        {
            SelectionMenu_FlashArrow(p->pSegmentUp[s]);
            SelectionMenu_FlashArrow(p->pSegmentDown[s]);
        }
    if (targets & HL_MUSIC)
        SelectionMenu_FlashList(p->pSongButtons, SelectionMenu::GetNumRoutines());
}

// Goes through the rows of the current mode, finds those of the line being spoken and flashes the
// targets whose second has come. Voice time is counted here from dt, so it moves on only while the
// current line has rows in the mode's table.
static void SelectionMenu_TimedHighlights(SelectionMenu* p, const PlayerData* pPlayer, float dt)
{
    const SelectionHighlight* pTable;
    int32 count;
    switch (pPlayer->mode)
    {
    case PLAYERMODE_PRACTICE:
        pTable = SELECTION_PRACTICE_HIGHLIGHTS;
        count = (int32)(sizeof(SELECTION_PRACTICE_HIGHLIGHTS) / sizeof(SELECTION_PRACTICE_HIGHLIGHTS[0]));
        break;
    case PLAYERMODE_SHOW:
        pTable = SELECTION_SHOW_HIGHLIGHTS;
        count = (int32)(sizeof(SELECTION_SHOW_HIGHLIGHTS) / sizeof(SELECTION_SHOW_HIGHLIGHTS[0]));
        break;
    case PLAYERMODE_EXHIBITION:
    case PLAYERMODE_EXHIBITION_COMPLETE:
        pTable = SELECTION_EXHIBITION_HIGHLIGHTS;
        count = (int32)(sizeof(SELECTION_EXHIBITION_HIGHLIGHTS) / sizeof(SELECTION_EXHIBITION_HIGHLIGHTS[0]));
        break;
    default:
        return;
    }
    uint32 mode = HL_MODE(pPlayer->mode);
    const SelectionHighlight* pLine = NULL; // the first row of the line being looked at
    bool bMatch = false;
    for (int32 r = 0; r < count; r++)
    {
        const SelectionHighlight* pRow = &pTable[r];
        // Rows of other modes are skipped before the line is compared, so they do not break up a
        // run of rows with the same line.
        if (!(pRow->modes & mode))
            continue;
        // Tested once per run of rows, and the clock is advanced at that moment. This is why rows
        // of one line must stay together: a second run, or a single line also covered by a group
        // pattern, would add dt twice and make the highlights come early.
        if (!pLine || std::strcmp(pLine->line, pRow->line) != 0)
        {
            pLine = pRow;
            bMatch = SelectionMenu_IsHighlightLine(pRow);
            if (bMatch)
                GameInterface::SetVoiceTime(GameInterface::GetVoiceTime() + dt);
        }
        // The time is cut to whole seconds. At 2.99 with a dt of 0.02 it becomes 3.01, so a row
        // for second 3 starts to flash and keeps matching until the time reaches 4. A row for
        // second 0 matches from the start.
        if (bMatch && pRow->second == (int32)GameInterface::GetVoiceTime())
            SelectionMenu_Flash(p, pPlayer, pRow->targets);
    }
}

static void SelectionMenu_UpdateVoiceOver(SelectionMenu* p, PlayerData* pPlayer, float dt)
{
    SelectionMenu_IdleLine(pPlayer);
    if (GameInterface::IsVoicePlaying())
        SelectionMenu_TimedHighlights(p, pPlayer, dt);
    // Asked again after the highlights, so the clock goes back to zero once nothing is playing and
    // the next line is timed from its own start.
    if (!GameInterface::IsVoicePlaying())
        GameInterface::SetVoiceTime(0.0f);
}

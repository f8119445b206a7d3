/*
 * Builds the main menu from the current profile's progress and turns button releases into a mode,
 * a level and a next screen. Progress is the last complete level plus one, from 0 to 5; it selects
 * the open tour button, the rose, the exhibition pictures, the help voice and the first spoken
 * prompt. Init sets all this up, Update steps the prompts, buttons, idle line and flashes, and
 * Draw works out the progress afresh. The shell's screen state holds the place in the prompt
 * chain, and its opening-voice flag marks the end of it. Register must come first, since the
 * static callbacks use gpMainMenu.
 */
#include "MainMenu.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Object.h"
#include "ObjectManager.h"
#include "ParticleSystemManager.h"
#include "PlayerData.h"
#include "Replay.h"
#include "StdMath.h"
#include "Str.h"
#include "VNSound_FMod.h"

#include <cstring>

#define MAINMENU_BANK "mm_sounds"
#define MAINMENU_MUSIC_FADE_OUT -3
#define MAINMENU_MUSIC_FADE_IN 3
// The glitter over the exhibition button once the whole tour is complete: pixels inside its picture, and its
// distance in front of the shell view's camera.
#define MAINMENU_GLITTER_MARGIN_X 5.0f
#define MAINMENU_GLITTER_TOP 30.0f
#define MAINMENU_GLITTER_BOTTOM 40.0f
#define MAINMENU_GLITTER_DEPTH 5.0f
#define MAINMENU_LAST_LEVEL 4

static MainMenu* gpMainMenu = NULL;

void MainMenu::Register()
{
    gpMainMenu = this;
    Screen_Fill(&screen, Init, Deinit, Restart, Update, Draw, "MainMenu");
}

MainMenu* MainMenu::Get()
{
    return gpMainMenu;
}

// Every button and picture pointer, pBack to pRose, in their order.
static void MainMenu_ClearPointers(MainMenu* p)
{
    // Sets pointers to NULL and releases nothing; Deinit removes the objects before it calls this.
    p->pBack = p->pHelp = NULL;
    for (Button*& pButton : p->pTourLevel)
        pButton = NULL;
    p->pExhibitionMode = p->pLoadReplay = NULL;
    for (Object** pair : p->pExhibitionLevel)
        pair[0] = pair[1] = NULL;
    for (Object*& pObject : p->pRoseRibbonBackdrop)
        pObject = NULL;
    p->pRoseRibbonEnabled = p->pRoseRibbonDisabled = NULL;
    for (Object*& pObject : p->pRosesBackdrop)
        pObject = NULL;
    for (Object*& pObject : p->pRose)
        pObject = NULL;
}

void MainMenu::Clear()
{
    MainMenu_ClearPointers(gpMainMenu);
    GameInterface::ResetScreenVoices();
}

// Resets only the glitter; buttons, pictures and the prompt chain keep their state.
void MainMenu::Restart()
{
    gpMainMenu->glitterTrail.Reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Init

struct MainMenuButtonPlace
{
    // Serves as the button's type too, except for a complete tour level, which takes its type from
    // a "_complete" name.
    const char* name;
    float x, y;
    const char* focusVoice;
    const char* pressVoice; // NULL: none
};

static const MainMenuButtonPlace MAINMENU_TOUR_BUTTONS[MAINMENU_TOUR_LEVELS] = {
    {"tour_level1", 8, 0, "S_MM_Hint_00", "S_CM_Skate_00"},
    {"tour_level2", 112, -20, "S_MM_Hint_01", "S_CM_Skate_00"},
    {"tour_level3", 224, -42, "S_MM_Hint_02", "S_CM_Skate_00"},
    {"tour_level4", 349, -40, "S_MM_Hint_03", "S_CM_Skate_00"},
    {"tour_level5", 428, -24, "S_MM_Hint_04", "S_CM_Skate_00"},
};
static const MainMenuButtonPlace MAINMENU_BACK = {"back", -15, 415, "S_CM_Exit_00", NULL};
static const MainMenuButtonPlace MAINMENU_HELP = {"help", 100, 415, "S_CM_Help_00", NULL};
static const MainMenuButtonPlace MAINMENU_EXHIBITION = {"exhibitionmode", 147, 144, "S_MM_Hint_05", "S_CM_Skate_00"};
static const MainMenuButtonPlace MAINMENU_LOADREPLAY = {"loadreplay", 347, 245, "S_MM_Hint_06", NULL};

// Returns NULL when the shell gives no button, so callers test the stored pointer before using it.
// The voices are looked up here, which is why the bank has to be loaded earlier.
static Button* MainMenu_AddButton(const char* pType, const MainMenuButtonPlace& place, bool bDisabled)
{
    Button* pButton = GameInterface::AddButton(pType, place.name, place.x, place.y);
    if (!pButton)
        return NULL;
    pButton->SetVoice(BUTTON_VOICE_HOVER, GameInterface::FindVoice(place.focusVoice));
    if (place.pressVoice)
        pButton->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(place.pressVoice));
    if (bDisabled)
        pButton->SetDisabled(true);
    return pButton;
}

struct MainMenuPicture
{
    const char* name;
    float x, y;
};

// Base names: Init adds "_normal" and "_disabled" and creates both pictures at the same place, and
// Draw shows one of them.
static const MainMenuPicture MAINMENU_EXHIBITION_PICTURES[MAINMENU_TOUR_LEVELS] = {
    {"exhibition_level1", 160, 189}, {"exhibition_level2", 202, 189}, {"exhibition_level3", 244, 188},
    {"exhibition_level4", 286, 188}, {"exhibition_level5", 328, 188},
};
static const MainMenuPicture MAINMENU_ROSERIBBON_TILES[MAINMENU_BACKDROP_TILES] = {
    {"backdrop_roseribbon_00", 0, 224}, {"backdrop_roseribbon_01", 256, 224}, {"backdrop_roseribbon_02", 512, 224},
    {"backdrop_roseribbon_03", 0, 0},   {"backdrop_roseribbon_04", 128, 45},  {"backdrop_roseribbon_05", 384, 33},
};
static const MainMenuPicture MAINMENU_ROSES_TILES[MAINMENU_BACKDROP_TILES] = {
    {"backdrop_roses_00", 0, 0},     {"backdrop_roses_01", 256, 0}, {"backdrop_roses_02", 0, 256},
    {"backdrop_roses_03", 256, 256}, {"backdrop_roses_04", 512, 0}, {"backdrop_roses_05", 512, 256},
};
// The rose of the progress, by the last complete level + 1; none once the whole tour is complete.
static const MainMenuPicture MAINMENU_ROSES[MAINMENU_TOUR_LEVELS] = {
    {"rose_00", -19, 94}, {"rose_01", 28, 69}, {"rose_02", 71, 68}, {"rose_03", 293, 67}, {"rose_04", 336, 68},
};

static Object* MainMenu_AddPicture(const MainMenuPicture& picture)
{
    return GameInterface::AddPicture(picture.name, picture.x, picture.y);
}

// The prompt chain: each state's clip, and what follows once it is queued.
#define MAINMENU_CHAIN_END -1
#define MAINMENU_STATE_REPLAYS 8
// With last complete level 2 the state is 3 + 2 = 5, the same state that MainMenu_FirstState gives
// for progress 3.
#define MAINMENU_STATE_PROGRESS 3 // + the last complete level
struct MainMenuPrompt
{
    const char* clip;
    uint32 heardBit; // set when queued; 0 none
    int32 next;      // MAINMENU_CHAIN_END, or the next state
};
// The index is the shell's screen state, so rows cannot be moved without changing the state
// numbers. A new profile starts at 0, hears "S_MM_Intro_00", goes on to 1, hears "S_MM_Intro_01"
// and ends; its next visit with no level complete starts at 1.
static const MainMenuPrompt MAINMENU_PROMPTS[] = {
    {"S_MM_Intro_00", MAINMENU_HEARD_WELCOME, 1},
    {"S_MM_Intro_01", 0, MAINMENU_CHAIN_END},
    {"S_MM_Intro_02", MAINMENU_HEARD_PROGRESS, 3},
    {"S_MM_Intro_03", 0, MAINMENU_CHAIN_END},
    {"S_MM_Intro_04", 0, MAINMENU_CHAIN_END},
    {"S_MM_Intro_05", 0, MAINMENU_CHAIN_END},
    {"S_MM_Intro_06", 0, MAINMENU_CHAIN_END},
    {"S_MM_Intro_07", 0, MAINMENU_CHAIN_END},
    {"S_MM_Intro_08", MAINMENU_HEARD_REPLAYS, MAINMENU_STATE_PROGRESS}, // + L
};
#define MAINMENU_NMBR_OF_PROMPTS (int32)(sizeof(MAINMENU_PROMPTS) / sizeof(MAINMENU_PROMPTS[0]))

// The first state of the chain and the help button's press voice by the progress p.
static int32 MainMenu_FirstState(const PlayerData* pPlayer, int32 progress, bool bReplays)
{
    // Checked before the replays, so a profile without a complete level does not hear the replay
    // prompt, and its heard bit stays clear for later.
    if (progress == 0)
        return (pPlayer->heardPrompts & MAINMENU_HEARD_WELCOME) ? 1 : 0;
    // The replay prompt goes before the progress one. At progress 1 it leads straight to state 3,
    // so "S_MM_Intro_02" stays unheard and can still come on a later visit.
    if (bReplays && !(pPlayer->heardPrompts & MAINMENU_HEARD_REPLAYS))
        return MAINMENU_STATE_REPLAYS;
    if (progress == 1)
        return (pPlayer->heardPrompts & MAINMENU_HEARD_PROGRESS) ? 3 : 2;
    // Progress 2 to 5 gives states 4 to 7, one line for each.
    return progress + 2;
}

// Indexed by progress, with one entry more than there are levels for the complete tour. Each is
// the line that ends the prompt chain at that progress, so help repeats what the player should do
// next.
static const char* const MAINMENU_HELP_VOICES[MAINMENU_TOUR_LEVELS + 1] = {
    "S_MM_Intro_01", "S_MM_Intro_03", "S_MM_Intro_04", "S_MM_Intro_05", "S_MM_Intro_06", "S_MM_Intro_07"};

// The result can be NULL; Init and Update both test it before touching the profile.
static PlayerData* MainMenu_GetPlayer()
{
    return GameData::GetPlayer(GameData::GetCurrentPlayer());
}

void MainMenu::Init()
{
    MainMenu* p = gpMainMenu;
    PlayerData* pPlayer = MainMenu_GetPlayer();
    Clear();
    GameInterface::SetMouseTrail(true);
    GlitterTrail::InitSystemMainMenu();
    p->glitterTrail.Create();
    // Loaded before the early return below because Deinit unloads nBankId in any case, and before
    // the buttons because they look up their clips in it.
    p->nBankId = GameInterface::LoadVoiceBank(MAINMENU_BANK);
    if (!pPlayer)
        return;

    p->pBack = MainMenu_AddButton(MAINMENU_BACK.name, MAINMENU_BACK, false);
    p->pHelp = MainMenu_AddButton(MAINMENU_HELP.name, MAINMENU_HELP, false);
    for (int32 level = 0; level < MAINMENU_TOUR_LEVELS; level++)
    {
        const MainMenuButtonPlace& place = MAINMENU_TOUR_BUTTONS[level];
        // Only the type changes for a complete level, giving "tour_level1_complete" for the first;
        // position and voices still come from the same row.
        const char* pType = pPlayer->complete[level] ? Str_Printf("%s_complete", place.name) : place.name;
        // All tour buttons start disabled; the one for the current progress is enabled further
        // down.
        p->pTourLevel[level] = MainMenu_AddButton(pType, place, true);
    }
    p->pExhibitionMode = MainMenu_AddButton(MAINMENU_EXHIBITION.name, MAINMENU_EXHIBITION, true);
    // The pointer doubles as the sign that replays exist: the choice of the first prompt and the
    // mode check below both read it.
    if (Replay::CountUsedSlots() > 0)
        p->pLoadReplay = MainMenu_AddButton(MAINMENU_LOADREPLAY.name, MAINMENU_LOADREPLAY, false);

    for (int32 level = 0; level < MAINMENU_TOUR_LEVELS; level++)
    {
        const MainMenuPicture& picture = MAINMENU_EXHIBITION_PICTURES[level];
        p->pExhibitionLevel[level][0] =
            GameInterface::AddPicture(Str_Printf("%s_normal", picture.name), picture.x, picture.y);
        p->pExhibitionLevel[level][1] =
            GameInterface::AddPicture(Str_Printf("%s_disabled", picture.name), picture.x, picture.y);
    }
    for (int32 i = 0; i < MAINMENU_BACKDROP_TILES; i++)
        p->pRoseRibbonBackdrop[i] = MainMenu_AddPicture(MAINMENU_ROSERIBBON_TILES[i]);
    p->pRoseRibbonEnabled = GameInterface::AddPicture("roseribbon_enabled", 556, -50);
    p->pRoseRibbonDisabled = GameInterface::AddPicture("roseribbon_disabled", 445, -31);
    for (int32 i = 0; i < MAINMENU_BACKDROP_TILES; i++)
        p->pRosesBackdrop[i] = MainMenu_AddPicture(MAINMENU_ROSES_TILES[i]);

    const int32 last = GameData::LastCompletedLevel(GameData::GetCurrentPlayer());
    // With no level complete, last is -1 and progress 0. With all five complete, progress is 5,
    // which is past the roses and tour buttons, hence the range tests.
    const int32 progress = last + 1;
    if (progress < MAINMENU_TOUR_LEVELS)
        p->pRose[progress] = MainMenu_AddPicture(MAINMENU_ROSES[progress]);

    // Only the first level not yet complete can be chosen; the exhibition opens with the first.
    if (progress < MAINMENU_TOUR_LEVELS && p->pTourLevel[progress])
        p->pTourLevel[progress]->SetDisabled(false);
    // Needs one complete level, which also keeps the level computed on its release (complete
    // levels - 1) from going below 0.
    if (progress > 0 && p->pExhibitionMode)
        p->pExhibitionMode->SetDisabled(false);
    GameInterface::SetScreenState(MainMenu_FirstState(pPlayer, progress, p->pLoadReplay != NULL));
    // The help button is created without a press voice, since the line depends on the progress.
    if (p->pHelp)
        p->pHelp->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(MAINMENU_HELP_VOICES[progress]));

    // After a show or a replay.
    if (!p->pLoadReplay && pPlayer->mode == PLAYERMODE_REPLAY)
    {
        pPlayer->mode = PLAYERMODE_SHOW;
        pPlayer->level = 0;
    }
    // A level both practised and complete moves on to the next one: level 2 becomes 3, and the
    // last level wraps to 0. The range test must stay ahead of the two array reads.
    if ((pPlayer->mode == PLAYERMODE_SHOW || pPlayer->mode == PLAYERMODE_PRACTICE) && pPlayer->level >= 0 &&
        pPlayer->level < PLAYER_LEVELS && pPlayer->practised[pPlayer->level] && pPlayer->complete[pPlayer->level])
        pPlayer->level = pPlayer->level + 1 < GameData::GetLevelCount() ? pPlayer->level + 1 : 0;

    GameInterface::StartFrontEndMusic();
    GameInterface::SetCursorVisible(true);
}

void MainMenu::Deinit()
{
    MainMenu* p = gpMainMenu;
    GameInterface::UnloadVoiceBank(p->nBankId);
    // Takes all buttons out of the shell's manager at once, so buttons need no removal one by one;
    // the pictures do.
    GameInterface::GetButtonManager()->RemoveAllButtons();
    for (Object** pair : p->pExhibitionLevel)
        GameInterface::RemovePictures(pair, 2);
    GameInterface::RemovePictures(p->pRoseRibbonBackdrop, MAINMENU_BACKDROP_TILES);
    GameInterface::RemovePictures(&p->pRoseRibbonEnabled, 1);
    GameInterface::RemovePictures(&p->pRoseRibbonDisabled, 1);
    GameInterface::RemovePictures(p->pRosesBackdrop, MAINMENU_BACKDROP_TILES);
    GameInterface::RemovePictures(p->pRose, MAINMENU_TOUR_LEVELS);
    // The objects are gone by now, so the pointers must not outlive them.
    MainMenu_ClearPointers(p);
    p->glitterTrail.Release();
}

// ---------------------------------------------------------------------------------------------------------------
// Update

static void MainMenu_UpdatePrompts(PlayerData* pPlayer, int32 last)
{
    // Runs on each update but acts only in silence, so each line of the chain waits for the one
    // before it. Once the flag is set, the chain is over.
    if (GameInterface::IsOpeningVoiceQueued() || GameInterface::IsVoicePlaying())
        return;
    const int32 state = GameInterface::GetScreenState();
    // The state belongs to the shell, so it is checked before it indexes the table.
    if (!GameInterface_CheckIndex("main menu prompt", state, MAINMENU_NMBR_OF_PROMPTS))
        return;
    const MainMenuPrompt& prompt = MAINMENU_PROMPTS[state];
    GameInterface::QueueVoice(GameInterface::FindVoice(prompt.clip));
    // Set when the line is queued, not when it ends: leaving the menu halfway through still counts
    // as heard.
    pPlayer->heardPrompts |= prompt.heardBit;
    if (prompt.next == MAINMENU_CHAIN_END)
        GameInterface::SetOpeningVoiceQueued(true);
    else if (state == MAINMENU_STATE_REPLAYS)
        GameInterface::SetScreenState(prompt.next + (last > 0 ? last : 0));
    else
        GameInterface::SetScreenState(prompt.next);
}

// Only requests the change; the update that called it still runs to its end.
static void MainMenu_Leave(const char* pScreen)
{
    GameInterface::SetCursorVisible(false);
    GameInterface::SetNextScreen(pScreen);
}

static void MainMenu_UpdateButtons(MainMenu* p, PlayerData* pPlayer)
{
    Button* pReleased = GameInterface::GetButtonManager()->GetReleasedButton();
    // This test matters for the comparisons below: without stored replays pLoadReplay is NULL and
    // would match a NULL release.
    if (!pReleased)
        return;
    if (pReleased == p->pBack)
    {
        MainMenu_Leave("NameEntry");
        return;
    }
    for (int32 level = 0; level < MAINMENU_TOUR_LEVELS; level++)
        if (pReleased == p->pTourLevel[level])
        {
            pPlayer->level = level;
            // A level has to be practised before it can be skated as a show, so the first visit to
            // it opens practice.
            pPlayer->mode = pPlayer->practised[level] ? PLAYERMODE_SHOW : PLAYERMODE_PRACTICE;
            MainMenu_Leave("SelectionMenu");
            return;
        }
    if (pReleased == p->pExhibitionMode)
    {
        // Counts the complete levels and takes the last of them, as levels are completed in order:
        // three complete gives level 2. With the final level complete the mode changes and the
        // level starts at 0 instead.
        int32 complete = 0;
        for (int32 level = 0; level < PLAYER_LEVELS; level++)
            complete += pPlayer->complete[level] ? 1 : 0;
        pPlayer->level = complete - 1;
        if (pPlayer->complete[MAINMENU_LAST_LEVEL])
        {
            pPlayer->mode = PLAYERMODE_EXHIBITION_COMPLETE;
            pPlayer->level = 0;
        }
        else
            pPlayer->mode = PLAYERMODE_EXHIBITION;
        MainMenu_Leave("SelectionMenu");
    }
    else if (pReleased == p->pLoadReplay)
    {
        // The profile's level is left as it was.
        pPlayer->mode = PLAYERMODE_REPLAY;
        MainMenu_Leave("LoadReplay");
    }
}

// Once the whole tour is complete: a burst somewhere over the exhibition button's picture.
static void MainMenu_BurstOverExhibition(MainMenu* p)
{
    Button* pButton = p->pExhibitionMode;
    // Uses the picture of the button's present state, so the area fits what is on screen; a
    // missing button or picture means no burst.
    Object* pPicture = pButton ? pButton->GetStateObject(pButton->GetState()) : NULL;
    if (!pPicture)
        return;
    const Vector* pPosition = pButton->GetPosition();
    // A button at x 147 with a picture 200 wide gives x from 152 to 342. The height is cut by 30
    // at the top and 40 at the bottom.
    const float x = Randomf(&gGeneralSeed, pPosition->x + MAINMENU_GLITTER_MARGIN_X,
                            pPosition->x + pPicture->GetWidth() - MAINMENU_GLITTER_MARGIN_X);
    const float y = Randomf(&gGeneralSeed, pPosition->y + MAINMENU_GLITTER_TOP,
                            pPosition->y + pPicture->GetHeight() - MAINMENU_GLITTER_BOTTOM);
    // The trail is placed in the world, so the screen point is turned into a point at a fixed
    // depth in the view.
    GameInterface::GetView()->ScreenToWorld(x, y, MAINMENU_GLITTER_DEPTH, &p->glitterTrail.position);
    p->glitterTrail.Burst();
}

// The buttons the prompts talk about, flashed at whole seconds of the line.
enum MainMenuFlash
{
    // The tour entries must stay in level order and without gaps, because MainMenu_FlashButton
    // subtracts the first one to get an array index.
    MAINMENU_FLASH_TOUR1,
    MAINMENU_FLASH_TOUR2,
    MAINMENU_FLASH_TOUR3,
    MAINMENU_FLASH_TOUR4,
    MAINMENU_FLASH_TOUR5,
    MAINMENU_FLASH_EXHIBITION,
    MAINMENU_FLASH_LOADREPLAY,
};
struct MainMenuHighlight
{
    const char* clip;
    int32 second;
    int32 button; // MainMenuFlash
};
// A clip may have several rows: "S_MM_Intro_03" flashes the second tour button at second 3 and the
// exhibition at second 8.
static const MainMenuHighlight MAINMENU_HIGHLIGHTS[] = {
    {"S_MM_Intro_01", 3, MAINMENU_FLASH_TOUR1}, {"S_MM_Intro_02", 3, MAINMENU_FLASH_EXHIBITION},
    {"S_MM_Intro_03", 3, MAINMENU_FLASH_TOUR2}, {"S_MM_Intro_03", 8, MAINMENU_FLASH_EXHIBITION},
    {"S_MM_Intro_04", 5, MAINMENU_FLASH_TOUR3}, {"S_MM_Intro_05", 5, MAINMENU_FLASH_TOUR4},
    {"S_MM_Intro_06", 5, MAINMENU_FLASH_TOUR5}, {"S_MM_Intro_08", 3, MAINMENU_FLASH_LOADREPLAY},
};

// May return NULL, for example for the replay button when no replay is stored.
static Button* MainMenu_FlashButton(MainMenu* p, int32 button)
{
    if (button == MAINMENU_FLASH_EXHIBITION)
        return p->pExhibitionMode;
    if (button == MAINMENU_FLASH_LOADREPLAY)
        return p->pLoadReplay;
    return p->pTourLevel[button - MAINMENU_FLASH_TOUR1];
}

static void MainMenu_UpdateHighlights(MainMenu* p, float dt)
{
    if (!GameInterface::IsVoicePlaying())
        return;
    const int32 current = GameInterface::GetCurrentVoice();
    bool bTimed = false;
    // Only clips in the table run the clock; a button's hover line leaves it as it is. The test
    // for current > 0 keeps an id of 0 from matching a clip whose lookup gives 0.
    for (const MainMenuHighlight& highlight : MAINMENU_HIGHLIGHTS)
        bTimed = bTimed || (current > 0 && current == GameInterface::FindVoice(highlight.clip));
    if (!bTimed)
        return;
    GameInterface::SetVoiceTime(GameInterface::GetVoiceTime() + dt);
    // Whole seconds, so a row for second 3 matches from 3.0 up to 4.0 and sets the flash on each
    // update in between.
    const int32 second = (int32)GameInterface::GetVoiceTime();
    for (const MainMenuHighlight& highlight : MAINMENU_HIGHLIGHTS)
    {
        Button* pButton = MainMenu_FlashButton(p, highlight.button);
        if (current == GameInterface::FindVoice(highlight.clip) && second == highlight.second && pButton)
            pButton->SetFlashing(true);
    }
}

void MainMenu::Update(float dt)
{
    MainMenu* p = gpMainMenu;
    PlayerData* pPlayer = MainMenu_GetPlayer();
    GameInterface::Update(dt);
    // Without a profile only the shell is updated; Init made no buttons in that case either.
    if (!pPlayer)
        return;
    const int32 last = GameData::LastCompletedLevel(GameData::GetCurrentPlayer());
    MainMenu_UpdatePrompts(pPlayer, last);
    MainMenu_UpdateButtons(p, pPlayer);
    // Calls for a burst on each update, each at a new random point, for as long as the menu is
    // open.
    if (last == MAINMENU_LAST_LEVEL)
        MainMenu_BurstOverExhibition(p);
    GameInterface::UpdateMusic(GAMEINTERFACE_FRONTEND_MUSIC, true, 0, MAINMENU_MUSIC_FADE_OUT, MAINMENU_MUSIC_FADE_IN);
    // Needs both an expired idle timer and silence, so the hint does not cut into a prompt.
    if (GameInterface::GetIdleTimer() <= 0.0f && !GameInterface::IsVoicePlaying())
        GameInterface::QueueVoice(
            GameInterface::FindVoice(last == MAINMENU_LAST_LEVEL ? "S_MM_Idle_01" : "S_MM_Idle_00"));
    MainMenu_UpdateHighlights(p, dt);
    // Comes after the highlights, so the next timed line starts counting from 0.
    if (!GameInterface::IsVoicePlaying())
        GameInterface::SetVoiceTime(0.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Draw

void MainMenu::Draw()
{
    MainMenu* p = gpMainMenu;
    GameInterface::SetupView();
    // Drawn from back to front: a later call covers an earlier one, so the order here is the
    // layering.
    GameInterface::DrawPictures(p->pRosesBackdrop, MAINMENU_BACKDROP_TILES);
    GameInterface::DrawBorders();
    GameInterface::DrawPictures(p->pRoseRibbonBackdrop, MAINMENU_BACKDROP_TILES);
    GameInterface::DrawButtons();
    const int32 current = GameData::GetCurrentPlayer();
    // Tests the index itself because Draw also runs without a valid profile; progress 0 then shows
    // everything as not yet reached.
    const int32 progress =
        current >= 0 && current < GameData::GetPlayerCount() ? GameData::LastCompletedLevel(current) + 1 : 0;
    // Drawn after the buttons because these pictures lie on the exhibition button. With progress
    // 2, levels 0 and 1 show the normal picture and 2 to 4 the disabled one.
    for (int32 level = 0; level < MAINMENU_TOUR_LEVELS; level++)
        GameInterface::DrawPictures(&p->pExhibitionLevel[level][level + 1 <= progress ? 0 : 1], 1);
    // The ribbon lights up from progress 4, when the fourth level is complete and only the last is
    // left.
    GameInterface::DrawPictures(progress >= 4 ? &p->pRoseRibbonEnabled : &p->pRoseRibbonDisabled, 1);
    // At most one entry is set, the one at index progress; with the tour complete all are NULL.
    GameInterface::DrawPictures(p->pRose, MAINMENU_TOUR_LEVELS);
    gParticleSystemManager.Draw();
    GameInterface::UseParticleView();
    // Last, so that the cursor lies over the glitter and everything else.
    GameInterface::DrawCursor();
}

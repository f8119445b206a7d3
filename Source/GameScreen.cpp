/*
 * Runs the skating show: it builds a level with its skater, cameras, collision world and effects,
 * steps them and draws them. Register stores the one instance in a static pointer that the static
 * callbacks reach through Get, so it has to come first. Init loads everything and ends in Restart,
 * which the try-again box and the pause overlay also use to start over without loading. Update
 * either waits for a requested screen change or advances just one of try-again box, pause overlay
 * and show, then music and voice lines. Draw counts the frames and itself calls Update once after
 * each start.
 */
#include "GameScreen.h"

#include "Assert.h"
#include "Blitter.h"
#include "Collision.h"
#include "FileSys.h"
#include "GameData.h"
#include "GameInterface.h"
#include "GameVoice.h"
#include "Input.h"
#include "Material.h"
#include "Matrix.h"
#include "Model.h"
#include "ObjectManager.h"
#include "ParticleSystemManager.h"
#include "PlayerData.h"
#include "Replay.h"
#include "Skater.h"
#include "StdMath.h"
#include "Str.h"
#include "VNSound_FMod.h"
#include "View.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

// Used when no profile is current, which is what Init takes as free mode.
#define GAMESCREEN_DEMO_LEVEL 1
#define GAMESCREEN_DEMO_MUSIC "SolvieoniceIntro"
#define GAMESCREEN_DEMO_MUSIC_VOLUME 50
#define GAMESCREEN_PRACTICE_MUSIC_A "Scene_010305_Practice_01" // levels 0, 1 and 3
#define GAMESCREEN_PRACTICE_MUSIC_B "Scene_0204_Practice_01"   // levels 2 and 4
#define GAMESCREEN_MATERIAL_PRELIT 3
#define GAMESCREEN_SKY_FLAG (1u << 3)
#define GAMESCREEN_SPEED_BAR_FLAGS 7u // material flag bits 0 to 2
// Added or taken once an update whatever its dt: the bar needs about 20 updates to go from hidden
// to full.
#define GAMESCREEN_SPEED_BAR_STEP 0.05f
#define GAMESCREEN_STILL_CAMERA_FRAMES 19 // after a start the game camera stands still in frames 1 to 19
#define GAMESCREEN_COLLISION_GRID 16
// A full turn of the clock, in the units of Skater::elapsed: at 105 half of the clock is left.
#define GAMESCREEN_FREESKATE_TIME 210.0f
// 17 vertices bound 16 steps, the 16 by which DrawFreeskateClock divides its angles; the two must
// change together.
#define GAMESCREEN_CLOCK_RIM 17 // rim vertices of each half of the freeskate clock
#define GAMESCREEN_CLOCK_SIZE 128.0f

// Keys (virtual-key codes).
#define GAMESCREEN_KEY_CONTROL 17
// The base for all level keys: F1 + level gives 112 to 116 for levels 0 to 4.
#define GAMESCREEN_KEY_F1 112
#define GAMESCREEN_KEY_ESCAPE 27

// The try-again box's answers.
#define GAMESCREEN_RETRY_NO 0
#define GAMESCREEN_RETRY_YES 1

// Set by Register and never freed here; NULL until then.
static GameScreen* pGameScreen = NULL;

void GameScreen::Register()
{
    pGameScreen = this;
    screen.Init = GameScreen::Init;
    screen.Deinit = GameScreen::Deinit;
    screen.Restart = GameScreen::Restart;
    screen.Update = GameScreen::Update;
    screen.Draw = GameScreen::Draw;
    screen.name = GAMESCREEN_NAME;
}

GameScreen* GameScreen::Get()
{
    return pGameScreen;
}

// The current profile, NULL without one.
static PlayerData* GameScreen_GetProfile()
{
    const int32 current = GameData::GetCurrentPlayer();
    return current == -1 ? NULL : GameData::GetPlayer(current);
}

// Sets the pointers to NULL without freeing what they point to, so on a loaded screen Deinit has
// to run first. It also empties the shell's voice state, so that no line, applause or screen
// request of an earlier screen reaches the show.
void GameScreen::Clear()
{
    GameScreen* p = Get();
    p->pRink = p->pBarrier = p->pSky = NULL;
    p->pSkater = NULL;
    p->pLevelObjects = NULL;
    for (Material*& pMaterial : p->speedBarMaterials)
        pMaterial = NULL;
    p->pFlowerA = p->pFlowerB = NULL;
    p->bFreeCameraOn = 0;
    p->speedBarAlpha = 0.0f;
    GameInterface::SetVoiceTime(0.0f);
    GameInterface::SetApplauseHandle(0);
    GameInterface::SetCurrentVoice(0);
    GameInterface::QueueVoice(0);
    GameInterface::SetVoiceHandle(0);
    GameInterface::SetEndLineQueued(0);
    GameInterface::SetOpeningVoiceQueued(0);
    GameInterface::SetScreenState(0);
    GameInterface::SetNextScreen(NULL);
    p->bReplayViewing = 0;
    GameInterface::ResetMouseTrail();
}

// A level model from the shell's cache, else made from its file (none for an empty name).
static Model* GameScreen_LevelModel(int32 level, int32 slot, const char* pFileName, bool bRequired)
{
    Model* pModel = GameInterface::GetLevelModel(level, slot);
    // A required model is tried even with an empty name, so that its absence gives the warning; an
    // optional one with an empty name is simply NULL.
    if (!pModel && (bRequired || pFileName[0]))
    {
        pModel = Model::Create(pFileName, NULL);
        WARNING(pModel != NULL, Str_Printf("Could not load model %s", pFileName));
    }
    if (pModel)
    {
        // Set on cached models as well as new ones: the shell's cache is shared, so what another
        // user left in these two fields must not matter here.
        pModel->materialTypeOverride = GAMESCREEN_MATERIAL_PRELIT;
        pModel->colour.w = 1.0f;
    }
    return pModel;
}

// Collects the numbered camera and object points at which GameScreen_DrawProps puts the props.
// Numbering starts at 01 and the first missing camera point ends the search: with 01, 02 and 04 in
// the barrier the count is 2.
static void GameScreen_FindPlacements(GameScreen* p)
{
    p->placementCount = 0;
    if (!p->pBarrier)
        return;
    // Each full pass raises n and placementCount together, so n - 1 equals the count and the
    // loop's limit also bounds the array index.
    for (int32 n = 1; p->placementCount < GAMESCREEN_PLACEMENTS; n++)
    {
        int32 cameraPoint = -1, objectPoint = -1;
        if (!p->pBarrier->FindRefPoint(Str_Printf("R_PlacementCamera_%02d", n), &cameraPoint))
            break;
        p->pBarrier->GetRefPointPosition(cameraPoint, &p->placementCameras[n - 1]);
        const bool bObject = p->pBarrier->FindRefPoint(Str_Printf("R_PlacementObject_%02d", n), &objectPoint);
        WARNING(bObject, "A prop placement camera position was found,\nbut there was no matching object position.");
        if (bObject)
            p->pBarrier->GetRefPointPosition(objectPoint, &p->placementObjects[n - 1]);
        // Counts a camera point without an object point too, so that the placements after it keep
        // their index; that index also selects the prop in PlayerData::props.
        p->placementCount++;
    }
}

void GameScreen::Init()
{
    GameScreen* p = Get();
    Clear();
    p->bFreeMode = GameData::GetCurrentPlayer() == -1;
    p->soundBank = Sound_LoadBank(Str_Printf("%s_%s", GameData::GetLanguage(), "ig_sounds"));

    // Constructed in memory of the game's heap, so it must be given back with Skater::Deinit and
    // Heap_MemFree, as Deinit does, and not with delete.
    p->pSkater = new (Heap_MemAlloc(sizeof(Skater))) Skater();
    p->pSkater->Init();

    int32 level = p->bFreeMode ? GAMESCREEN_DEMO_LEVEL : GameData::GetCurrentLevel();
    PlayerData* pProfile = GameScreen_GetProfile();
    if (pProfile)
    {
        if (pProfile->mode == PLAYERMODE_REPLAY)
        {
            p->bReplayViewing = 1;
            // A replay's level comes from the skater's own PlayerData, not from the current level,
            // so Skater::Init has to run before this.
            level = p->pSkater->pPlayer->level;
        }
        // Only asks for the fade. The UpdateMusic call in Update carries it out step by step and
        // then starts the show's track.
        GameInterface::SetMusicFadeOut(1);
    }
    GameInterface::LoadLevelModels(level);
    const LevelData* pLevel = GameData::GetLevel(level);
    WARNING(pLevel != NULL, "Could not retrieve level data");
    if (!pLevel)
        return;

    p->pRink = GameScreen_LevelModel(level, SHELL_SLOT_RINK, pLevel->filenameRink, true);
    p->pSky = GameScreen_LevelModel(level, SHELL_SLOT_SKY, pLevel->filenameSky, false);
    // The collision world and the ice lighting are built on the barrier: a level needs one.
    p->pBarrier = GameScreen_LevelModel(level, SHELL_SLOT_BARRIER, pLevel->filenameBarrier, true);
    if (!p->pRink || !p->pBarrier)
        return;
    if (p->pSky)
        p->pSky->flags |= GAMESCREEN_SKY_FLAG;
    GameScreen_FindPlacements(p);

    // Sets up the collision world from the barrier, with a 16 by 16 grid; the barrier can be added
    // as a static model only after this.
    Collision_InitFromModel(pLevel->collisionTableSize, p->pBarrier, GAMESCREEN_COLLISION_GRID,
                            GAMESCREEN_COLLISION_GRID);
    Collision_AddStaticModel(p->pBarrier, NULL, -1);

    p->gameCamera.LoadCameras();
    p->freeCamera.Init();
    p->gameCamera.pSkater = p->pSkater;
    IceSpray_Init();

    // An empty name means a level without objects. pLevelObjects then stays NULL, which Update,
    // Draw and Deinit test for.
    if (pLevel->filenameObjectProperties[0])
    {
        p->pLevelObjects = new (Heap_MemAlloc(sizeof(ObjectManager))) ObjectManager();
        p->pLevelObjects->Init(Str_Printf("%s.ini", pLevel->filenameObjectProperties),
                               Str_Printf("%s.ini", GameData::GetLevelName(level)), 15);
    }

    for (int32 i = 0; i < GAMESCREEN_SPEED_BARS; i++)
    {
        // Material names count from 01 and the array from 0: entry 2 holds GI_SpeedBar_03. An
        // entry may stay NULL, and DrawSpeedBar then draws nothing for it.
        p->speedBarMaterials[i] = Material::Create(Str_Printf("GI_SpeedBar_%02d", i + 1));
        if (p->speedBarMaterials[i])
            p->speedBarMaterials[i]->flags |= GAMESCREEN_SPEED_BAR_FLAGS;
    }
    p->pFlowerA = Material::Create("GI_FlowerA");
    p->pFlowerB = Material::Create("GI_FlowerB");

    if (p->bFreeMode)
    {
        // Free mode starts its music here because Update steps the music player only with a
        // profile. Music that is already playing goes on.
        if (!GameInterface::IsMusicPlaying())
        {
            GameInterface::PlayMusic(GAMESCREEN_DEMO_MUSIC, 1, 0);
            Sound_SetStreamVolume(GAMESCREEN_DEMO_MUSIC_VOLUME);
        }
        // The barrier model is what is passed for lighting. Without a profile there is no player
        // to give.
        GameInterface::LightIce(NULL, p->pBarrier);
    }
    else
        GameInterface::LightIce(p->bReplayViewing ? p->pSkater->pPlayer : pProfile, p->pBarrier);

    GameInterface::SetCursorVisible(0);
    GameInterface::SetCursorFlag(0);
    RoseParticles::InitType();
    // m[3] is the translation row of the skater's root matrix, read as a Vector: the skater's
    // position.
    p->roses.Create(&p->gameCamera.cameraView, (const Vector*)p->pSkater->pModel->pMatrices[0].m[3]);
    p->pauseMenu.Reset();
    p->retryBox.Clear();
    GameInterface::SetMouseTrail(0);
    // Has to be last, since it resets the skater, the cameras and the roses made above.
    Restart();
}

// Takes the show back to its start while models, materials and sounds stay loaded. It uses the
// skater, so it needs an Init that has made one.
void GameScreen::Restart()
{
    GameScreen* p = Get();
    GameInterface::SetEndLineQueued(0);
    // Zero marks the first frame: GameScreen_ShowStep then updates the game camera once, and Draw
    // makes its extra pass.
    p->frameCounter = 0;
    p->gameCamera.followPosition = {10.0f, 5.0f, 20.0f, 0.0f};
    p->gameCamera.lookTarget = {0.0f, 2.0f, 0.0f, 0.0f};
    p->gameCamera.skaterYaw = 0.0f;
    p->roses.Reset();
    // Lets the try-again box open again after the next attempt.
    p->bRetryAsked = 0;
    p->pSkater->Reset();
    p->gameCamera.Reset();
    Replay::ClearTemporary();
}

void GameScreen::Deinit()
{
    GameScreen* p = Get();
    // Any bank that loaded goes, also one at the first id: left loaded, a reload would fill the sound table.
    if (p->soundBank > 0)
        Sound_UnloadBank(p->soundBank);
    // Zero stands for no bank, so a second Deinit does not unload the same one again.
    p->soundBank = 0;
    // The demo track is also the front end's, so it plays on into the next screen; only another
    // track is faded out, and only with a current profile. The music name may be NULL and is
    // replaced by an empty string for the comparison.
    if (GameInterface::IsMusicPlaying() && GameData::GetCurrentPlayer() != -1 &&
        FileSys_CompareNames(GameInterface::GetMusicName() ? GameInterface::GetMusicName() : "",
                             GAMESCREEN_DEMO_MUSIC) != 0)
        GameInterface::SetMusicFadeOut(1);
    for (Material*& pMaterial : p->speedBarMaterials)
    {
        if (pMaterial)
            pMaterial->Destroy();
        pMaterial = NULL;
    }
    // Goes over the addresses of the two fields, so that the fields themselves become NULL and not
    // a copy.
    for (Material** ppMaterial : {&p->pFlowerA, &p->pFlowerB})
    {
        if (*ppMaterial)
            (*ppMaterial)->Destroy();
        *ppMaterial = NULL;
    }
    if (p->pSkater)
    {
        p->pSkater->Deinit();
        Heap_MemFree(p->pSkater);
        p->pSkater = NULL;
    }
    Collision_Deinit();
    IceSpray_Deinit();
    p->roses.Release();
    p->gameCamera.Deinit();
    if (p->pLevelObjects)
    {
        p->pLevelObjects->Deinit();
        Heap_MemFree(p->pLevelObjects);
        p->pLevelObjects = NULL;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The update

static bool GameScreen_IsLevelComplete(const PlayerData* pProfile)
{
    // The level is checked against the array's range before it is used as an index; no profile or
    // a level out of range counts as not complete.
    return pProfile && pProfile->level >= 0 && pProfile->level < PLAYER_LEVELS && pProfile->complete[pProfile->level];
}

// Ctrl with F1 to F5, both going down in this update, loads level 0 to 4 at once.
static void GameScreen_LevelKeys()
{
    if (!Input_Pressed(INPUT_PORT_KEYBOARD, GAMESCREEN_KEY_CONTROL))
        return;
    for (int32 level = 0; level < PLAYER_LEVELS; level++)
    {
        // F3 is 112 + 2 and so means level 2. The key of the level already current does nothing,
        // which avoids a needless reload.
        if (Input_Pressed(INPUT_PORT_KEYBOARD, GAMESCREEN_KEY_F1 + level) && GameData::GetCurrentLevel() != level)
        {
            // The order matters: Init reads the current level, so it is set first, and Deinit must
            // free the old objects before Init's Clear drops their pointers.
            GameData::SetCurrentLevel(level);
            GameScreen::Deinit();
            GameScreen::Init();
            GameScreen::Restart();
            return;
        }
    }
}

// Decides where a finished show leads. It is called in each update while the routine is done and
// no box is open; a screen request ends that, because Update then returns before reaching it.
static void GameScreen_EndOfShow(GameScreen* p, PlayerData* pProfile)
{
    GameData::SaveGame();
    if (pProfile && pProfile->mode == PLAYERMODE_REPLAY)
    {
        GameInterface::SetNextScreen("MainMenu");
        return;
    }
    if (!pProfile)
    {
        GameInterface::SetNextScreen("NameEntry");
        return;
    }
    // Whole thirds of the progress: 0.5 gives 1.5, cut to 1, which offers another try; 0.7 gives
    // 2.1, cut to 2, which passes.
    const int32 rating = (int32)(p->pSkater->GetProgress() * 3.0f);
    const int32 mode = pProfile->mode;
    // Only the show and practice modes ask for another try; the exhibition modes go on with any
    // rating.
    if (rating < 2 && (mode == PLAYERMODE_SHOW || mode == PLAYERMODE_PRACTICE))
    {
        // One question for each start: Restart clears the mark.
        if (!p->bRetryAsked)
        {
            GameScreen::OpenRetryConfirmation();
            p->bRetryAsked = 1;
        }
        return;
    }
    const int32 level = pProfile->level;
    if (level < 0 || level >= PLAYER_LEVELS)
        return;
    // Each passed show moves the level one stage. The first marks it practised and leads to the
    // selection menu, the next marks it complete; the else keeps both from happening in one show.
    if (!pProfile->practised[level])
        pProfile->practised[level] = 1;
    else if (!pProfile->complete[level])
        pProfile->complete[level] = 1;
    // Read after the stage was raised, so the show that completes the level already leaves for the
    // main menu or the replay screen.
    if (pProfile->complete[level])
        GameInterface::SetNextScreen(
            mode == PLAYERMODE_EXHIBITION || mode == PLAYERMODE_EXHIBITION_COMPLETE ? "SaveReplay" : "MainMenu");
    else
        GameInterface::SetNextScreen("SelectionMenu");
}

// The pause overlay's choice; true when the show restarted.
static bool GameScreen_PauseResults()
{
    GameScreen* p = GameScreen::Get();
    // Each choice is set back to closed when it is handled; otherwise it would be carried out
    // again in the next update.
    switch (GameInterface::GetPauseResult())
    {
    case PAUSERESULT_RESUME:
        p->pauseMenu.Close();
        GameInterface::SetPauseResult(PAUSERESULT_CLOSED);
        break;
    case PAUSERESULT_RESTART:
        p->pauseMenu.Close();
        GameInterface::SetPauseResult(PAUSERESULT_CLOSED);
        GameScreen::Restart();
        // Makes Update return at once, so that the restarted show is not stepped in the same
        // update.
        return true;
    case PAUSERESULT_QUIT:
        p->pauseMenu.Close();
        GameInterface::SetPauseResult(PAUSERESULT_CLOSED);
        GameInterface::SetNextScreen("MainMenu");
        GameInterface::SetCursorVisible(0);
        GameInterface::SetCursorFlag(1);
        break;
    default:
        break;
    }
    return false;
}

// One step of the running show, skipped while the pause overlay or the try-again box is open. The
// skater moves first and the camera then follows the new position.
static void GameScreen_ShowStep(GameScreen* p, PlayerData* pProfile, float dt)
{
    Skater* pSkater = p->pSkater;
    // This is the eye position of the step before, since the camera is updated only after the
    // skater.
    pSkater->cameraPosition = p->gameCamera.eyePosition;
    pSkater->Update(dt);
    GameVoice_TrickLines(pSkater, pProfile, p->bReplayViewing);
    IceSpray_Update(dt);
    if (p->pLevelObjects)
        p->pLevelObjects->Update(dt, &pSkater->worldPosition, (int32)pSkater->collisionRadius);

    // Frame 0 lets the game camera take its place once. In frames 1 to 19 neither its target nor
    // its yaw is renewed, and the free camera is updated instead.
    if (p->frameCounter == 0 || p->frameCounter > GAMESCREEN_STILL_CAMERA_FRAMES)
    {
        std::memcpy(&p->gameCamera.lookTarget, pSkater->pModel->pMatrices[0].m[3], sizeof(Vector));
        p->gameCamera.skaterYaw = pSkater->rotation.y;
        p->gameCamera.Update(dt);
    }
    else
        p->freeCamera.Update(dt);

    const int32 state = pSkater->states.nCurrent;
    // The bar fades in while the skater can still build up to a trick and fades out during tricks,
    // the finish and the curtsey; both ends are clamped to keep the alpha from 0 to 1.
    if (!pSkater->IsDoingTrick() && state != SS_FINISH && state != SS_CURTSEY && !pSkater->bFinished)
    {
        p->speedBarAlpha += GAMESCREEN_SPEED_BAR_STEP;
        if (p->speedBarAlpha > 1.0f)
            p->speedBarAlpha = 1.0f;
    }
    else
    {
        p->speedBarAlpha -= GAMESCREEN_SPEED_BAR_STEP;
        if (p->speedBarAlpha < 0.0f)
            p->speedBarAlpha = 0.0f;
    }
    // Handed over after the camera's update, so the camera works through a step with the path time
    // of the step before.
    p->gameCamera.pathTime = pSkater->pathTime;
}

// The track of the show's music, NULL for none.
static const char* GameScreen_MusicTrack(GameScreen* p, const PlayerData* pProfile)
{
    // The player whose show is skated; in a replay it supplies the song, while pProfile only tells
    // the mode. The caller makes sure that pProfile is not NULL.
    const PlayerData* pShow = p->pSkater->pPlayer;
    if (!pShow)
        return NULL;
    const LevelData* pLevel = NULL;
    int32 file = 0;
    if (p->bReplayViewing || pProfile->mode == PLAYERMODE_EXHIBITION ||
        pProfile->mode == PLAYERMODE_EXHIBITION_COMPLETE)
    {
        // One number holds level and file, three files a level: song 7 is level 2, file 1. A song
        // of -1 gives file -1, which the range test below turns into no track.
        pLevel = GameData::GetLevel(pShow->exhibitionSong / 3);
        file = pShow->exhibitionSong % 3;
    }
    else if (pProfile->mode == PLAYERMODE_PRACTICE)
    {
        // Practice goes by the current level, where the show below goes by the level in the
        // skater's PlayerData.
        const int32 level = GameData::GetCurrentLevel();
        if (level == 0 || level == 1 || level == 3)
            return GAMESCREEN_PRACTICE_MUSIC_A;
        if (level == 2 || level == 4)
            return GAMESCREEN_PRACTICE_MUSIC_B;
        return NULL;
    }
    else if (pShow->level >= 0 && pShow->level < PLAYER_LEVELS)
    {
        pLevel = GameData::GetLevel(pShow->level);
        file = pShow->song[pShow->level];
    }
    if (!pLevel || file < 0 || file > 2)
        return NULL;
    const char* tracks[3] = {pLevel->filenameMusic0, pLevel->filenameMusic1, pLevel->filenameMusic2};
    return tracks[file];
}

void GameScreen::Update(float dt)
{
    GameScreen* p = Get();
    const char* pNext = GameInterface::GetNextScreen();
    // While a change to another screen is waiting the show stands still, and only the shell runs,
    // which carries the change out. A request for this same screen does not hold the show.
    if (pNext && FileSys_CompareNames(pNext, GAMESCREEN_NAME) != 0)
    {
        GameInterface::Update(dt);
        return;
    }
    PlayerData* pProfile = p->bFreeMode ? NULL : GameScreen_GetProfile();
    // Taken before the Escape key is handled, so it serves only the opening lines; the tests
    // further down read the pause result afresh.
    const bool bPauseOpen = GameInterface::GetPauseResult() == PAUSERESULT_OPEN;

    if (!p->bFreeMode && !GameInterface::IsOpeningVoiceQueued() && !p->retryBox.initialised && !bPauseOpen)
        GameVoice_OpeningLines(pProfile, p->bReplayViewing);

    if (p->bFreeMode)
    {
        if (Input_AnyChange())
            GameInterface::SetNextScreen("NameEntry");
    }
    else if (!p->retryBox.initialised)
    {
        GameScreen_LevelKeys();
        // The level keys may have rebuilt the whole screen, so the profile is looked up again.
        pProfile = GameScreen_GetProfile();
        if (Input_Pressed(INPUT_PORT_KEYBOARD, GAMESCREEN_KEY_ESCAPE))
        {
            // Escape toggles the overlay. While a choice such as resume or quit is still to be
            // handled it does nothing.
            if (GameInterface::GetPauseResult() == PAUSERESULT_CLOSED)
                p->pauseMenu.Open();
            else if (GameInterface::GetPauseResult() == PAUSERESULT_OPEN)
            {
                p->pauseMenu.Close();
                GameInterface::SetPauseResult(PAUSERESULT_CLOSED);
            }
        }
    }

    if (p->pSkater->bRoutineDone && !p->retryBox.initialised)
        GameScreen_EndOfShow(p, pProfile);

    // Not looked at while the try-again box is open, so the two overlays cannot act in the same
    // update.
    if (!p->retryBox.initialised && GameScreen_PauseResults())
        return;

    // Exactly one of the three advances: the box before the overlay, the overlay before the show.
    if (p->retryBox.initialised)
    {
        p->retryBox.Update(dt);
        GameInterface::Update(dt);
        const int32 answer = p->retryBox.GetResult();
        // The answers are the button indices set in OpenRetryConfirmation; a result that is
        // neither leaves the box open.
        if (answer == GAMESCREEN_RETRY_NO)
        {
            CloseRetryConfirmation();
            GameInterface::SetNextScreen(GameScreen_IsLevelComplete(GameScreen_GetProfile()) ? "MainMenu"
                                                                                             : "SelectionMenu");
        }
        else if (answer == GAMESCREEN_RETRY_YES)
        {
            CloseRetryConfirmation();
            Restart();
        }
    }
    else if (GameInterface::GetPauseResult() == PAUSERESULT_OPEN)
        p->pauseMenu.Update(dt);
    else
        GameScreen_ShowStep(p, pProfile, dt);

    // Runs during a pause and the try-again box too, so fades go on there. With steps of 3, going
    // from volume 50 to silence takes 17 updates.
    if (pProfile)
    {
        const char* pTrack = GameScreen_MusicTrack(p, pProfile);
        if (pTrack)
            GameInterface::UpdateMusic(pTrack, 1, 0, -3, 3);
    }

    // Worked out anew, because the steps above may have opened or closed either overlay in this
    // update.
    const bool bHeld = p->retryBox.initialised || GameInterface::GetPauseResult() == PAUSERESULT_OPEN;
    if (!bHeld && !p->bFreeMode)
        GameVoice_ClosingLine(p->pSkater, pProfile);
    GameVoice_UpdateQueue(p->pSkater, dt);
    GameVoice_IdleHint(p->pSkater, pProfile, p->bReplayViewing);

    // Roses fall only during the curtsey, in free mode and in the profile modes other than
    // practice.
    if ((p->bFreeMode || (pProfile && pProfile->mode != PLAYERMODE_PRACTICE)) && !bHeld &&
        p->pSkater->states.nCurrent == SS_CURTSEY)
        p->roses.Update(p->pSkater->GetProgress());

    // Reduced after the idle hint has been handled, and also while the show is held; the early
    // returns above leave it as it is.
    GameInterface::SetIdleTimer(GameInterface::GetIdleTimer() - dt);
}

void GameScreen::OpenRetryConfirmation()
{
    GameScreen* p = Get();
    const PlayerData* pProfile = GameScreen_GetProfile();
    ConfirmationDesc desc;
    // Makes room for two buttons, so it has to come before the writes to the button arrays. The
    // answer constants are the indices into them.
    desc.Alloc(2);
    desc.boxPosition = {200.0f, 175.0f, 0.0f, 0.0f};
    std::strcpy(desc.buttonNames[GAMESCREEN_RETRY_NO], "No");
    std::strcpy(desc.buttonNames[GAMESCREEN_RETRY_YES], "Yes");
    desc.buttonPositions[GAMESCREEN_RETRY_NO] = {250.0f, 200.0f, 0.0f, 0.0f};
    desc.buttonPositions[GAMESCREEN_RETRY_YES] = {340.0f, 200.0f, 0.0f, 0.0f};
    desc.hoverVoices[GAMESCREEN_RETRY_NO] = GameVoice_FindClip("S_CM_No_00");
    desc.hoverVoices[GAMESCREEN_RETRY_YES] = GameVoice_FindClip("S_CM_Yes_00");
    if (pProfile && pProfile->mode == PLAYERMODE_SHOW)
        desc.boxVoice = GameVoice_FindClip("S_TA_Show_03");
    else if (pProfile && pProfile->mode == PLAYERMODE_PRACTICE)
        desc.boxVoice = GameVoice_FindClip("S_TA_Practice_03");
    p->retryBox.Init(&desc);
    GameInterface::SetCursorVisible(1);
}

// Also hides the cursor that OpenRetryConfirmation showed, since the show runs without one.
void GameScreen::CloseRetryConfirmation()
{
    Get()->retryBox.Deinit();
    GameInterface::SetCursorVisible(0);
}

// ---------------------------------------------------------------------------------------------------------------
// The draw

void GameScreen::DrawSpeedBar()
{
    GameScreen* p = Get();
    // Done before the alpha test, so that the world matrix is reset for the draws that follow even
    // when the bar is hidden.
    View_GetCurrent()->SetWorldMatrix(NULL);
    if (p->speedBarAlpha <= 0.0f)
        return;
    const Skater* pSkater = p->pSkater;
    float alpha = p->speedBarAlpha;
    // Blinks by replacing the alpha in each odd third of the clock: 0.4 gives 1.2, cut to 1, so
    // 0.25; 0.7 gives 2.1, cut to 2, so the usual alpha.
    if (pSkater->speedBarHighlight == 2 && ((int32)(pSkater->speedBarClock * 3.0f) & 1))
        alpha = 0.25f;
    // A throttle of 0.6 gives 2.4, so bar 2. The clamp keeps the index inside the array for a
    // throttle below zero or at the top end.
    int32 bar = (int32)(4.0f * pSkater->throttle);
    if (bar < 0 || bar >= GAMESCREEN_SPEED_BARS)
        bar = bar < 0 ? 0 : GAMESCREEN_SPEED_BARS - 1;
    Material* pMaterial = p->speedBarMaterials[bar];
    if (!pMaterial)
        return;
    pMaterial->Use(0);
    Blitter_Image quad = {352.0f, 266.0f, 384.0f, 330.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, {1.0f, 1.0f, 1.0f, alpha}};
    quad.Draw(1);
}

// One half of the clock: the centre and 17 rim vertices from pi/2 in steps of step radians.
static void GameScreen_ClockFan(Material* pMaterial, float step)
{
    if (!pMaterial)
        return;
    Blitter_TriFan fan[GAMESCREEN_CLOCK_RIM + 1];
    const Vector white = {1.0f, 1.0f, 1.0f, 1.0f};
    fan[0].position = {GAMESCREEN_CLOCK_SIZE * 0.5f, GAMESCREEN_CLOCK_SIZE * 0.5f, 0.0f, 0.0f};
    fan[0].colour = white;
    fan[0].u = fan[0].v = 0.5f;
    for (int32 j = 0; j < GAMESCREEN_CLOCK_RIM; j++)
    {
        // Starts at the top of the clock. A positive step moves towards smaller u, a negative one
        // towards larger u, so the two halves open away from each other.
        const float angle = HALF_PI + (float)j * step;
        Blitter_TriFan& vertex = fan[j + 1];
        // Sine and cosine are brought from -1..1 to 0..1, with v turned over because it grows
        // downwards. The position is the same pair times 128, so the fan cuts a piece out of the
        // picture without stretching it: pi/2 gives (64, 0), pi gives (0, 64).
        vertex.u = (FastCos(angle) + 1.0f) / 2.0f;
        vertex.v = (1.0f - FastSin(angle)) / 2.0f;
        vertex.position = {GAMESCREEN_CLOCK_SIZE * vertex.u, GAMESCREEN_CLOCK_SIZE * vertex.v, 0.0f, 0.0f};
        vertex.colour = white;
    }
    pMaterial->Use(0);
    fan[0].Draw2D(GAMESCREEN_CLOCK_RIM + 1, 0.0f);
}

void GameScreen::DrawFreeskateClock()
{
    GameScreen* p = Get();
    const PlayerData* pShow = p->pSkater->pPlayer;
    if (p->bReplayViewing || !pShow || pShow->difficulty != DIFFICULTY_FREESKATE)
        return;
    // The angle still left: all of it at 0, three quarters at 52.5. Past 210 it would turn
    // negative, so it stops at 0.
    float left = TWO_PI - p->pSkater->elapsed / GAMESCREEN_FREESKATE_TIME * TWO_PI;
    if (left < 0.0f)
        left = 0.0f;
    // The two angles add up to a full turn, so the halves fill the circle without overlapping. At
    // 52.5 flower A covers 270 degrees in steps of 16.875 and flower B the other 90 in steps of
    // -5.625.
    GameScreen_ClockFan(p->pFlowerA, left / 16.0f);
    GameScreen_ClockFan(p->pFlowerB, -(TWO_PI - left) / 16.0f);
}

static void GameScreen_DrawProps(GameScreen* p)
{
    const PlayerData* pShow = p->pSkater->pPlayer;
    // Practice and free mode have no placed props.
    if (GameData::GetCurrentPlayer() == -1 || !pShow || pShow->mode == PLAYERMODE_PRACTICE)
        return;
    const int32 level = pShow->level;
    if (level < 0 || level >= PLAYER_LEVELS)
        return;
    const bool bExhibition = pShow->mode != PLAYERMODE_SHOW;
    for (int32 n = 0; n < p->placementCount; n++)
    {
        int32 id = pShow->props[bExhibition ? 1 : PLAYERMODE_SHOW][level][n];
        // A negative id marks a placement left empty.
        if (id < 0)
            continue;
        if (!bExhibition)
            id += SHELL_PROPS_PER_GROUP * level; // the tour's props are the level's group
        UserProp* pProp = GameInterface::GetUserProp(id);
        if (!pProp)
            continue;
        // The object is NULL while the prop is not loaded, so the load is asked for before the
        // object is read.
        GameInterface::LoadUserProp(id);
        WARNING(pProp->object != NULL, "SelectionMenu::PlaceProps_Draw() - User prop isn't loaded");
        Model* pModel = pProp->object ? pProp->object->GetModel() : NULL;
        if (!pModel)
            continue;
        const Vector& object = p->placementObjects[n];
        const Vector& camera = p->placementCameras[n];
        Matrix* pRoot = &pModel->pMatrices[0];
        pRoot->SetIdentity();
        // Turns the prop by the direction from its camera point to its object point, less an
        // eighth of a turn: with equal x and z offsets, both positive, atan2 gives pi/4 and the
        // yaw is 0; straight along +z it is pi/4.
        pRoot->SetRotationYaw(PI / 4.0f - std::atan2(object.x - camera.x, object.z - camera.z));
        pRoot->SetTranslation(&object);
        // The root matrix was written directly, so the model's pose has to be marked out of date
        // before the draw.
        pModel->InvalidatePose();
        pModel->Draw(NULL);
    }
}

void GameScreen::Draw()
{
    GameScreen* p = Get();
    // Runs once for an ordinary frame and twice after a start. With the counter at 0 the first
    // pass draws, steps the show and sets the counter to 1; the second pass draws again, raises it
    // to 2 and returns.
    for (;;)
    {
        if (p->bFreeCameraOn)
            p->freeCamera.Apply();
        else
            p->gameCamera.Apply();
        View* pCameraView = &p->gameCamera.cameraView;
        // The first pass uses a fixed view from far off towards the origin, set after the camera
        // was applied so that it replaces the camera's own.
        if (p->frameCounter == 0)
        {
            const Vector from = {1000.0f, 500.0f, 0.0f, 0.0f};
            const Vector origin = {0.0f, 0.0f, 0.0f, 0.0f};
            pCameraView->SetLookAt(&from, &origin);
            pCameraView->farClip = 10000.0f;
            pCameraView->nearClip = 0.1f;
        }
        View* pView = View_GetCurrent();
        pView->SetWorldMatrix(NULL);
        if (p->pSky)
        {
            p->pSky->pMatrices[0].SetIdentity();
            // The sky moves with the camera, so it never comes nearer as the camera travels.
            p->pSky->pMatrices[0].SetTranslation(&pCameraView->position);
            p->pSky->InvalidatePose();
            // Without depth writes the sky cannot hide anything drawn after it. The old setting is
            // put back for the other models.
            const uint8 bZWrite = pView->bDisableZWrite;
            pView->bDisableZWrite = 1;
            p->pSky->Draw(NULL);
            pView->bDisableZWrite = bZWrite;
        }
        if (p->pRink)
            p->pRink->Draw(NULL);
        p->pSkater->DrawModel();
        p->pSkater->DrawReflection();
        GameScreen_DrawProps(p);
        if (p->pBarrier)
            p->pBarrier->Draw(NULL);
        p->pSkater->DrawEffects();
        // Reset again, so that the spray does not depend on a world matrix left by the skater's
        // effects.
        pView->SetWorldMatrix(NULL);
        IceSpray_Draw();
        if (p->pLevelObjects)
            p->pLevelObjects->Draw();

        if (p->pSkater->replayMode != SKATERREPLAY_PLAYBACK)
            DrawSpeedBar();
        DrawFreeskateClock();
        gParticleSystemManager.Draw();
        // Drawn last so that it lies over the whole scene, with the cursor above the box.
        if (p->retryBox.initialised)
        {
            p->retryBox.Draw();
            GameInterface::DrawCursor();
        }
        else if (GameInterface::GetPauseResult() == PAUSERESULT_OPEN)
            p->pauseMenu.Draw();

        // The first frame after a start shows the show one step in.
        if (p->frameCounter != 0)
        {
            p->frameCounter++;
            return;
        }
        // A fixed step of one sixtieth, as no dt is passed to Draw. It runs before the counter is
        // raised, so GameScreen_ShowStep still sees frame 0 and places the game camera.
        Update(1.0f / 60.0f);
        p->frameCounter++;
    }
}

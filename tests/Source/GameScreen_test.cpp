/*
 * Drives the in-game screen through the game's own update and draw calls on sample data, then
 * checks its state after single steps. The fixture starts a window, device and game. A test enters
 * the screen, posts keys or writes fields such as bRoutineDone and frameCounter, runs one Step and
 * reads back the screen, its skater and what GameInterface was asked to do. Steps and draws are
 * separate: Step never draws, so tests that need a frame call Game_Draw inside a scene.
 * Table-driven tests reuse one running game, so each case has to put back the state that the
 * previous one changed.
 */
#include "GameScreen.h"

#include "ButtonManager.h"
#include "Collision.h"
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "GameDataWriter.h"
#include "GameTestEnv.h"
#include "MdlWriter.h"
#include "SampleModels.h"
#include "Input.h"
#include "Matrix.h"
#include "Object.h"
#include "StdMath.h"
#include "PlayerData.h"
#include "RenderTestEnv.h"
#include "Replay.h"
#include "ScreenManager.h"
#include "Skater.h"
#include "VNSound_FMod.h"

#include <D3D8Test.h>
#include <Win32Test.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

// The game started on the sample data, with the in-game screen entered for a profile (or none: the demo show).
class GameScreenTest : public ::testing::Test
{
  protected:
    GameTestDevice device = {};
    // Borrowed from GameScreen::Get once Game_Init has run; the fixture never deletes it.
    GameScreen* p = NULL;
    bool bPictures = false; // the OpenGL device on a real window, for tests that read pixels back
    // Stays NULL when no window could be opened, which is how TearDown knows that nothing was
    // started.
    HWND hWnd = NULL;

    // The order matters: window, device modules, input and collision come before Game_Init, and
    // GameScreen::Get after it. bPictures is read here, so a derived fixture has to set it before
    // calling this.
    void SetUp() override
    {
        hWnd = GameTestEnv_Start("GameScreenTest", 640, 480, WS_POPUP | WS_VISIBLE, bPictures);
        if (!hWnd)
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(GameTestEnv_StartModules(&device, !bPictures));
        Input_Init();
        Collision_InitDebug();
        // Removed before Game_Init so that the game never starts on a save left by an earlier run;
        // TearDown removes the one this test may have written.
        std::remove(GAMEDATA_SAVE_FILE);
        Game_Init();
        p = GameScreen::Get();
        ASSERT_NE(nullptr, p);
    }
    void TearDown() override
    {
        // googletest calls TearDown even after a skipped or failed SetUp.
        if (!hWnd)
            return;
        // An ASSERT in SetUp can end it before Game_Init, so the game is shut down only if its
        // screen manager exists.
        if (ScreenManager::Exists())
            Game_Deinit();
        std::remove(GAMEDATA_SAVE_FILE);
        Collision_DeinitDebug();
        GameTestEnv_StopModules(&device);
        GameTestEnv_Stop();
    }

    // A profile at the level in the mode, current; then the in-game screen.
    PlayerData* Enter(int32 mode, int32 level = 0, int32 difficulty = DIFFICULTY_BEGINNER)
    {
        // The returned pointer is the live profile: tests change its mode, level or props through
        // it while the screen runs, and the screen's next step sees the change.
        PlayerData* pProfile = GameTestEnv_AddCurrentProfile("Show", mode, level, difficulty);
        EnterScreen();
        return pProfile;
    }
    void EnterScreen()
    {
        ScreenManager::SwitchTo(GAMESCREEN_NAME);
        Step(); // the manager runs Init and the first update
        // An ASSERT needs a void function, so the check sits here and not in Enter, which returns
        // a pointer. A failure returns from this helper only; the calling test goes on.
        ASSERT_STREQ(GAMESCREEN_NAME, ScreenManager::Get()->pActiveScreen->name);
    }
    // To the main menu's stand-in, which (unlike the real screens) leaves the shell's voice queue as it is.
    void Leave()
    {
        ScreenManager::SwitchTo("MainMenu");
        GameInterface::QueueVoice(0);
        Step();
    }
    // Dispatches every waiting message before the single Input_Update. Keys posted one after the
    // other without a Pump between them therefore arrive in the same input update, which the
    // level-key test relies on.
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Input_Update();
    }
    void Step()
    {
        Pump();
        Game_Update();
    }
    void Key(int vk, bool bDown) { Win32Test_PostKey(DisplaySettings.hWnd, vk, bDown, false); }
    // Runs one game update with the key down. The release is pumped without a Game_Update, so the
    // key is already up when the next Step begins and a second Press counts as a new one.
    void Press(int vk)
    {
        Key(vk, true);
        Step();
        Key(vk, false);
        Pump();
    }
    // Update steps the skater has recorded since the show's restart.
    static uint32 Recorded()
    {
        uint32 steps = 0;
        // The packet at the current index counts too, hence the inclusive bound: with index 2 and
        // counts 4, 1 and 2 the result is 7 steps.
        for (int32 i = 0; i <= Replay::GetPacketIndex(); i++)
            steps += Replay::GetTemporaryPackets()[i].count;
        return steps;
    }
    static const char* Requested()
    {
        // NULL, meaning no request, becomes an empty string so that the tables can write "" and
        // compare it with EXPECT_STREQ.
        const char* pName = GameInterface::GetNextScreen();
        return pName ? pName : "";
    }
};

TEST_F(GameScreenTest, InitLoadsTheShowAndTheFirstFrameIsDrawnOneStepIn)
{
    Enter(PLAYERMODE_SHOW, 2);
    ASSERT_NE(nullptr, p->pSkater);
    EXPECT_FALSE(p->bFreeMode);
    EXPECT_FALSE(p->bReplayViewing);
    // Compares pointers, not contents: the screen has to use the very models that GameInterface
    // holds for the level.
    EXPECT_EQ(GameInterface::GetLevelModel(2, SHELL_SLOT_RINK), p->pRink);
    EXPECT_EQ(GameInterface::GetLevelModel(2, SHELL_SLOT_BARRIER), p->pBarrier);
    EXPECT_EQ(3, p->pRink->materialTypeOverride);
    EXPECT_NE(0u, p->pSky->flags & (1u << 3));
    EXPECT_GT(p->placementCount, 0);
    EXPECT_TRUE(Collision_IsInitialised());
    EXPECT_GT(Collision_GetNmbrOfTriangles(), 0);
    EXPECT_EQ(p->pSkater, p->gameCamera.pSkater);
    for (Material* pMaterial : p->speedBarMaterials)
        ASSERT_NE(nullptr, pMaterial);
    EXPECT_EQ(7u, p->speedBarMaterials[0]->flags & 7u);
    EXPECT_GT(p->soundBank, 0);
    EXPECT_FALSE(GameInterface::IsCursorVisible());

    // Init restarted the show: the chase camera from (10, 5, 20); the screen's first update has run.
    EXPECT_EQ(0, p->frameCounter);
    const uint32 packets = Recorded();
    EXPECT_EQ(1u, packets);
    // The first frame runs one more update and draws again.
    pd3dDevice->BeginScene();
    Game_Draw();
    pd3dDevice->EndScene();
    // One Game_Draw takes the counter from 0 to 2, as it draws, updates and draws again; the extra
    // update adds the one recorded step. The next Game_Draw only draws, so the counter goes to 3
    // and nothing is recorded.
    EXPECT_EQ(2, p->frameCounter);
    EXPECT_EQ(packets + 1, Recorded());
    pd3dDevice->BeginScene();
    Game_Draw();
    pd3dDevice->EndScene();
    EXPECT_EQ(3, p->frameCounter);
    EXPECT_EQ(packets + 1, Recorded());
}

TEST_F(GameScreenTest, ShowStepTakesTheEyeBeforeTheSkaterAndMovesTheCameraAfterHer)
{
    Enter(PLAYERMODE_SHOW, 0);
    Skater* pSkater = p->pSkater;
    // Frames 1 and 19 are the two ends of the stretch in which the camera stands still; 0 and 20
    // lie just outside it.
    const struct
    {
        int32 frame;
        bool bCameraMoves;
    } frames[] = {{0, true}, {1, false}, {19, false}, {20, true}};
    for (const auto& f : frames)
    {
        SCOPED_TRACE(f.frame);
        p->frameCounter = f.frame;
        // Puts the eye at a known place. If she holds exactly this position after the step, she
        // took it before the camera moved in the same update.
        p->gameCamera.eyePosition = {30.0f, 4.0f, -30.0f, 0.0f};
        const Vector eye = p->gameCamera.eyePosition;
        const float alpha = p->speedBarAlpha;
        Step();
        EXPECT_EQ(0, std::memcmp(&eye, &pSkater->cameraPosition, sizeof(Vector)));
        EXPECT_EQ(f.bCameraMoves, std::memcmp(&eye, &p->gameCamera.eyePosition, sizeof(Vector)) != 0);
        if (f.bCameraMoves)
        {
            // Row 3 of her root matrix is her position. Equality with the look target shows that
            // the camera was updated from where she ended this step, not from where she began it.
            EXPECT_EQ(pSkater->pModel->pMatrices[0].m[3][0], p->gameCamera.lookTarget.x);
            EXPECT_EQ(pSkater->rotation.y, p->gameCamera.skaterYaw);
        }
        EXPECT_EQ(pSkater->pathTime, p->gameCamera.pathTime);
        // The bar's alpha rises by 0.05 a step and stops at 1: 0.5 becomes 0.55, while 0.97
        // becomes 1.
        EXPECT_FLOAT_EQ(alpha < 0.95f ? alpha + 0.05f : 1.0f, p->speedBarAlpha);
    }
    // The lines read her outputs of this update: a miss left over from before it says nothing.
    PlayerData* pProfile = GameData::GetPlayer(0);
    // With every prompt bit set, the sounds stopped and the queue emptied, a plain step must leave
    // the queue at 0. The ASSERT confirms this, so a voice found later could only come from the
    // miss planted below.
    pProfile->heardPrompts = ~0u;
    Sound_StopAll();
    GameInterface::QueueVoice(0);
    Step();
    ASSERT_EQ(0, GameInterface::GetQueuedVoice());
    pSkater->bMissed = 1;
    pSkater->bMissLineGiven = 0;
    pSkater->speedLevel = 3;
    pSkater->requiredLevel = 1;
    Step();
    EXPECT_EQ(0, GameInterface::GetQueuedVoice());
    EXPECT_EQ(0, GameInterface::GetCurrentVoice());

    // The bar fades while she is finished.
    pSkater->bFinished = 1;
    // The steps above have raised the alpha well clear of zero, so the fall can be checked as a
    // full 0.05.
    const float alpha = p->speedBarAlpha;
    Step();
    EXPECT_FLOAT_EQ(alpha - 0.05f, p->speedBarAlpha);
}

TEST_F(GameScreenTest, EscapeOpensThePauseAndItsResultsResumeRestartOrQuit)
{
    Enter(PLAYERMODE_SHOW, 0);
    for (int i = 0; i < 5; i++)
        Step();
    // PAUSERESULT_QUIT stands last because it leaves a request for MainMenu behind, and this loop
    // does not reset the request between cases.
    const struct
    {
        int32 result;
        const char* next;
        bool bRestarted;
    } cases[] = {
        {PAUSERESULT_CLOSED, "", false}, // Escape again
        {PAUSERESULT_RESUME, "", false},
        {PAUSERESULT_RESTART, "", true},
        {PAUSERESULT_QUIT, "MainMenu", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.result);
        // A marker value: updates alone leave it at 7, while a restart puts it back to 0, which
        // tells the two apart below.
        p->frameCounter = 7;
        Press(VK_ESCAPE);
        ASSERT_EQ(PAUSERESULT_OPEN, GameInterface::GetPauseResult());
        EXPECT_TRUE(GameInterface::IsCursorVisible());
        // The show stands still under the overlay.
        const uint32 packets = Recorded();
        Step();
        EXPECT_EQ(packets, Recorded());
        if (c.result == PAUSERESULT_CLOSED)
            Press(VK_ESCAPE);
        else
        {
            // Sets the result directly, as if the overlay had reported it, and the next update
            // acts on it.
            GameInterface::SetPauseResult(c.result);
            Step();
        }
        // The result falls back to closed once handled, and the overlay's buttons are gone, so the
        // next case can open it afresh.
        EXPECT_EQ(PAUSERESULT_CLOSED, GameInterface::GetPauseResult());
        EXPECT_EQ(nullptr, GameInterface::GetButtonManager()->FindButton("forward"));
        EXPECT_EQ(c.bRestarted ? 0 : 7, p->frameCounter);
        EXPECT_STREQ(c.next, Requested());
    }
}

TEST_F(GameScreenTest, EndOfShowMarksTheProfileAndChoosesTheNextScreen)
{
    // A good show first marks the level practised, and marks it complete only if it was practised
    // before: the first row ends at SelectionMenu, the second, with practised already set, at
    // MainMenu. Exhibitions pass with no hits. A poor show changes neither mark and opens the box.
    const struct
    {
        int32 mode;
        int32 hits; // of the path's trick points
        bool bPractised, bComplete;
        bool bPractisedAfter, bCompleteAfter;
        const char* next; // "" the try-again box
    } cases[] = {
        {PLAYERMODE_SHOW, 100, false, false, true, false, "SelectionMenu"},
        {PLAYERMODE_SHOW, 100, true, false, true, true, "MainMenu"},
        {PLAYERMODE_PRACTICE, 100, false, false, true, false, "SelectionMenu"},
        {PLAYERMODE_EXHIBITION, 0, false, false, true, false, "SelectionMenu"},
        {PLAYERMODE_EXHIBITION, 0, true, false, true, true, "SaveReplay"},
        {PLAYERMODE_EXHIBITION_COMPLETE, 0, true, true, true, true, "SaveReplay"},
        {PLAYERMODE_SHOW, 0, false, false, false, false, ""},
        {PLAYERMODE_PRACTICE, 0, true, false, true, false, ""},
    };
    PlayerData* pProfile = Enter(PLAYERMODE_SHOW, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.hits << " " << c.bPractised << c.bComplete);
        GameInterface::SetNextScreen(NULL);
        // Comes before the skater's fields are written, since it begins a new show. It also lets
        // the try-again box open again, which happens once a show.
        GameScreen::Restart();
        pProfile->mode = c.mode;
        pProfile->practised[1] = c.bPractised;
        pProfile->complete[1] = c.bComplete;
        // Caps the hits at the number of path points, so 100 means every point on whichever path
        // is loaded.
        p->pSkater->hits = c.hits > p->pSkater->lastNodeIndex ? p->pSkater->lastNodeIndex : c.hits;
        p->pSkater->bRoutineDone = 1;
        Step();
        EXPECT_EQ(c.bPractisedAfter, pProfile->practised[1] != 0);
        EXPECT_EQ(c.bCompleteAfter, pProfile->complete[1] != 0);
        EXPECT_STREQ(c.next, Requested());
        EXPECT_EQ(c.next[0] == 0, p->retryBox.initialised != 0);
        // An open box would carry over into the next case, so it is closed here without an answer.
        if (p->retryBox.initialised)
            GameScreen::CloseRetryConfirmation();
    }
    // A watched replay goes back to the main menu, marking nothing.
    GameInterface::SetNextScreen(NULL);
    GameScreen::Restart();
    pProfile->mode = PLAYERMODE_REPLAY;
    pProfile->practised[1] = pProfile->complete[1] = 0;
    p->pSkater->bRoutineDone = 1;
    Step();
    EXPECT_STREQ("MainMenu", Requested());
    EXPECT_EQ(0, pProfile->practised[1]);
}

TEST_F(GameScreenTest, TryAgainIsAskedOnceAndItsAnswersRestartOrLeave)
{
    PlayerData* pProfile = Enter(PLAYERMODE_SHOW, 0);
    // The answer is an index into retryBox.buttons: 1 restarts the show, 0 leaves it, for MainMenu
    // if the level is complete and otherwise for SelectionMenu.
    const struct
    {
        int32 answer;
        bool bComplete;
        const char* next;
    } cases[] = {{1, false, ""}, {0, false, "SelectionMenu"}, {0, true, "MainMenu"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        GameInterface::SetNextScreen(NULL);
        GameScreen::Restart();
        pProfile->complete[0] = c.bComplete;
        p->pSkater->bRoutineDone = 1;
        Step();
        ASSERT_TRUE(p->retryBox.initialised);
        EXPECT_TRUE(p->bRetryAsked);
        EXPECT_TRUE(GameInterface::IsCursorVisible());
        // Escape does nothing while the box is open.
        Press(VK_ESCAPE);
        EXPECT_EQ(PAUSERESULT_CLOSED, GameInterface::GetPauseResult());
        ButtonManager* pButtons = GameInterface::GetButtonManager();
        // Stands in for a mouse click: the button manager is told which button was released, and
        // the next update picks it up.
        pButtons->SetReleasedEvent(p->retryBox.buttons[c.answer]);
        pButtons->releaseTimer = 1.0f; // reported in this update
        // A marker again: a restart clears it to 0, leaving keeps the 9.
        p->frameCounter = 9;
        Step();
        EXPECT_FALSE(p->retryBox.initialised);
        EXPECT_FALSE(GameInterface::IsCursorVisible());
        EXPECT_STREQ(c.next, Requested());
        EXPECT_EQ(c.answer == 1 ? 0 : 9, p->frameCounter);
    }
    // Asked once a show: a second poor end in the same show opens no box.
    GameInterface::SetNextScreen(NULL);
    GameScreen::Restart();
    p->pSkater->bRoutineDone = 1;
    Step();
    ASSERT_TRUE(p->retryBox.initialised);
    // Closing the box this way gives no answer, so neither a restart nor a change of screen comes
    // between the two ends of the show.
    GameScreen::CloseRetryConfirmation();
    Step();
    EXPECT_FALSE(p->retryBox.initialised);
}

TEST_F(GameScreenTest, LevelKeysNeedCtrlAndTheFunctionKeyInTheSameUpdate)
{
    Enter(PLAYERMODE_SHOW, 0);
    // Ctrl held first: nothing.
    Key(VK_CONTROL, true);
    // This step uses up the Ctrl press. When F3 arrives an update later Ctrl is merely held, and
    // the level stays 0.
    Step();
    Key(VK_F3, true);
    Step();
    EXPECT_EQ(0, GameData::GetCurrentLevel());
    Key(VK_F3, false);
    Key(VK_CONTROL, false);
    Step();
    // Both in one update: level 2, loaded at once.
    Key(VK_CONTROL, true);
    // Both keys are posted before one Step, so Pump delivers them to the same Input_Update. Levels
    // count from 0, so F3 is level 2.
    Key(VK_F3, true);
    Step();
    EXPECT_EQ(2, GameData::GetCurrentLevel());
    EXPECT_EQ(GameInterface::GetLevelModel(2, SHELL_SLOT_RINK), p->pRink);
    EXPECT_EQ(0, p->frameCounter);
}

TEST_F(GameScreenTest, DemoShowSkatesTheIntroMovieWithTheIntroMusicAndLeavesOnAnyInput)
{
    // No current profile (-1) is what makes the screen run the demo show.
    ASSERT_EQ(-1, GameData::GetCurrentPlayer());
    EnterScreen();
    EXPECT_TRUE(p->bFreeMode);
    EXPECT_TRUE(p->gameCamera.bIntro);
    EXPECT_EQ(SKATERREPLAY_PLAYBACK, p->pSkater->replayMode);
    EXPECT_STREQ("SolvieoniceIntro", GameInterface::GetMusicName());
    EXPECT_TRUE(GameInterface::IsMusicPlaying());
    // The recording skates off after a second's wait.
    for (int i = 0; i < 400; i++)
        Step();
    EXPECT_STREQ("", Requested());
    EXPECT_GT(p->gameCamera.pathTime, 0.0f);
    // The camera rides its path at the path time she had reached before the step.
    const float before = p->gameCamera.pathTime;
    Step();
    const Vector expected = p->gameCamera.cameraPath.GetPosition(before);
    EXPECT_EQ(0, std::memcmp(&expected, &p->gameCamera.followPosition, sizeof(Vector)));
    // Her new path time is stored after the camera has taken its position, so the camera trails
    // her by one step.
    EXPECT_EQ(p->pSkater->pathTime, p->gameCamera.pathTime);
    Key('A', true);
    Step();
    EXPECT_STREQ("NameEntry", Requested());
}

TEST_F(GameScreenTest, DemoShowEndsAfterItsCurtseyForTheNameEntry)
{
    EnterScreen();
    int32 steps = 0;
    // The limit of 3600 steps turns a recording that never ends into a failed ASSERT instead of an
    // endless loop.
    for (; steps < 60 * 60 && !p->pSkater->bRoutineDone; steps++)
    {
        Step();
        ASSERT_STREQ("", Requested()) << steps;
    }
    ASSERT_TRUE(p->pSkater->bRoutineDone);
    EXPECT_GT(p->pSkater->demoFade, 0.0f); // the look slid to her side in the final pose
    // The request comes one update after the routine is done: the loop's last pass has already
    // checked that none was made in the step that finished it.
    Step();
    EXPECT_STREQ("NameEntry", Requested());
}

TEST_F(GameScreenTest, MusicFollowsTheShowsChoice)
{
    // An exhibition song number covers all levels, three files to each: 7 = 2 * 3 + 1 is level 2,
    // file 1, and 14 = 4 * 3 + 2 is level 4, file 2, whatever level the profile is on. A show uses
    // its own level's song, and practice a named track.
    const struct
    {
        int32 mode, level, song, exhibitionSong;
        const char* track; // "" a level's file: level, file
        int32 trackLevel, trackFile;
    } cases[] = {
        {PLAYERMODE_SHOW, 1, 2, 0, "", 1, 2},
        {PLAYERMODE_EXHIBITION, 0, 0, 7, "", 2, 1},
        {PLAYERMODE_EXHIBITION_COMPLETE, 4, 0, 14, "", 4, 2},
        {PLAYERMODE_PRACTICE, 3, 0, 0, "Scene_010305_Practice_01", 0, 0},
        {PLAYERMODE_PRACTICE, 4, 0, 0, "Scene_0204_Practice_01", 0, 0},
    };
    GameData::AddPlayer("Music");
    GameData::SetCurrentPlayer(0);
    PlayerData* pProfile = GameData::GetPlayer(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.level);
        pProfile->mode = c.mode;
        pProfile->level = c.level;
        pProfile->song[c.level] = c.song;
        pProfile->exhibitionSong = c.exhibitionSong;
        // The screen has to be left and entered again for each case, so that it starts with the
        // profile's new mode and songs.
        Leave();
        EnterScreen();
        for (int i = 0; i < 40; i++)
            Step();
        const LevelData* pLevel = GameData::GetLevel(c.trackLevel);
        const char* files[3] = {pLevel->filenameMusic0, pLevel->filenameMusic1, pLevel->filenameMusic2};
        // Rows with a track name ignore trackLevel and trackFile; their zeros only keep the lookup
        // in range.
        EXPECT_STREQ(c.track[0] ? c.track : files[c.trackFile], GameInterface::GetMusicName());
        EXPECT_TRUE(GameInterface::IsMusicPlaying()); // the sample data has the track
    }
}

TEST_F(GameScreenTest, WatchedReplayPlaysTheStoredShowOnItsOwnLevel)
{
    // An exhibition on level 2, stored with the profile as it was.
    PlayerData* pProfile = Enter(PLAYERMODE_EXHIBITION, 2);
    pProfile->exhibitionSong = 7;
    for (int i = 0; i < 30; i++)
        Step();
    // Copies the profile into the replay's header before storing. The song was changed after
    // Enter, so this copy is what carries song 7 into the replay.
    Replay::GetTemporaryHeader()->player = *pProfile;
    ASSERT_EQ(0, Replay::StoreTemporary());
    const uint32 stored = Recorded();

    // Watched from the main menu while the profile stands on level 0.
    Leave();
    pProfile->mode = PLAYERMODE_REPLAY;
    // Differs from the recorded level 2 on purpose: the level 2 rink found below can then only
    // come from the replay's header.
    pProfile->level = 0;
    GameData::SetCurrentLevel(0);
    EnterScreen();
    EXPECT_TRUE(p->bReplayViewing);
    EXPECT_EQ(SKATERREPLAY_PLAYBACK, p->pSkater->replayMode);
    EXPECT_EQ(&Replay::GetTemporaryHeader()->player, p->pSkater->pPlayer);
    EXPECT_EQ(GameInterface::GetLevelModel(2, SHELL_SLOT_RINK), p->pRink);
    // Entering has already run one update, so an equal count shows that playback adds no steps to
    // the recording.
    EXPECT_EQ(stored, Recorded());
    for (int i = 0; i < 40; i++)
        Step();
    // Song 7 is level 2, file 1, taken from the stored player and not from the profile's practice
    // or level choice.
    EXPECT_STREQ(GameData::GetLevel(2)->filenameMusic1, GameInterface::GetMusicName());
    // Its end goes back to the main menu and marks nothing.
    p->pSkater->bRoutineDone = 1;
    Step();
    EXPECT_STREQ("MainMenu", Requested());
    EXPECT_EQ(0, pProfile->practised[2]);
}

TEST_F(GameScreenTest, PropsStandAtTheirPlacementPointsFacingAwayFromTheirCameras)
{
    PlayerData* pProfile = Enter(PLAYERMODE_SHOW, 1);
    ASSERT_GE(p->placementCount, 2);
    // The last index is the placement point: the first gets prop 3, the second none (-1).
    pProfile->props[0][1][0] = 3; // the level's group: prop 3 + 8
    pProfile->props[0][1][1] = -1;
    pd3dDevice->BeginScene();
    Game_Draw();
    pd3dDevice->EndScene();
    const UserProp* pProp = GameInterface::GetUserProp(3 + 8);
    ASSERT_NE(nullptr, pProp->object);
    const Matrix& root = pProp->object->GetModel()->pMatrices[0];
    EXPECT_EQ(p->placementObjects[0].x, root.m[3][0]);
    EXPECT_EQ(p->placementObjects[0].z, root.m[3][2]);
    // The angle is measured from the camera to the object: straight along +z gives atan2 = 0 and a
    // yaw of PI / 4, along +x gives PI / 2 and a yaw of -PI / 4.
    const float yaw = PI / 4.0f - std::atan2(p->placementObjects[0].x - p->placementCameras[0].x,
                                             p->placementObjects[0].z - p->placementCameras[0].z);
    Matrix expected;
    expected.SetIdentity();
    expected.SetRotationYaw(yaw);
    // Compared exactly, with no tolerance, so the yaw above has to be computed in the same form as
    // the screen computes it.
    EXPECT_EQ(expected.m[0][0], root.m[0][0]);
    EXPECT_EQ(expected.m[0][2], root.m[0][2]);
    // No prop where the profile placed none.
    EXPECT_EQ(nullptr, GameInterface::GetUserProp(8)->object);
}

TEST_F(GameScreenTest, CurtseyBringsRosesAndTheClosingLineButNotInPractice)
{
    const struct
    {
        int32 mode;
        bool bPause;
        bool bRoses, bClosing;
    } cases[] = {
        {PLAYERMODE_SHOW, false, true, true},
        {PLAYERMODE_EXHIBITION, false, true, true},
        {PLAYERMODE_PRACTICE, false, false, true},
        {PLAYERMODE_SHOW, true, false, false},
    };
    PlayerData* pProfile = Enter(PLAYERMODE_SHOW, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.bPause);
        GameScreen::Restart();
        pProfile->mode = c.mode;
        Sound_StopAll();
        GameInterface::QueueVoice(0);
        // Puts her straight into the curtsey, so the next running update has to react without
        // skating the whole show.
        p->pSkater->states.SetState(SS_CURTSEY);
        if (c.bPause)
            Press(VK_ESCAPE);
        // Read after the overlay has opened, so the comparison covers the next step alone. The
        // closing-line check reaches further back, to the emptied queue, and so also covers the
        // update in which Escape was pressed.
        const int32 counter = p->roses.counter;
        Step();
        EXPECT_EQ(c.bRoses, p->roses.counter != counter);
        EXPECT_EQ(c.bClosing, GameInterface::IsEndLineQueued());
        if (c.bPause)
            Press(VK_ESCAPE);
    }
}

TEST_F(GameScreenTest, PlacementCameraWithoutItsObjectIsAWarning)
{
    // The first level's barrier with its first prop place's object point taken away, in the data folder for this
    // test only.
    MdlWriterModel barrier = SampleModels_Barrier(0);
    std::vector<MdlWriterRefPoint> points;
    for (const MdlWriterRefPoint& point : barrier.refPoints)
        if (point.name != "R_PlacementObject_01")
            points.push_back(point);
    // Exactly one point must be gone; if the sample model's point names change, the test stops
    // here before it touches the file.
    ASSERT_EQ(barrier.refPoints.size() - 1, points.size());
    barrier.refPoints = points;
    const std::string path = "models/" + GameDataWriter_SampleLevel(0).filenameBarrier + ".mdl";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    // The file's exact bytes are kept in memory to be written back at the end.
    const std::vector<char> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::vector<uint8_t> damaged = MdlWriter_Write(barrier);
    std::ofstream(path, std::ios::binary).write((const char*)damaged.data(), (std::streamsize)damaged.size());
    // The file has been replaced, so the index is rebuilt here and once more after the original is
    // back.
    System_FreeFileIndex();
    System_BuildFileIndex();
    // Enter runs in the death test's child process, so the exit with code 1 ends only the child,
    // and the text is matched against its error output. The parent goes on to restore the file.
    EXPECT_EXIT(Enter(PLAYERMODE_SHOW, 0), ::testing::ExitedWithCode(1),
                "A prop placement camera position was found,\nbut there was no matching object position.");
    // Nothing between the damaged write and this one may return early, or later tests would load
    // the damaged barrier. EXPECT_EXIT fits, as its failure does not end the test.
    std::ofstream(path, std::ios::binary).write(original.data(), (std::streamsize)original.size());
    System_FreeFileIndex();
    System_BuildFileIndex();
}

class GameScreenPictureTest : public GameScreenTest
{
  protected:
    void SetUp() override
    {
        // Must precede the base SetUp, which reads the flag when it creates the window and the
        // device.
        bPictures = true;
        GameScreenTest::SetUp();
    }
    void Frame()
    {
        pd3dDevice->BeginScene();
        Game_Draw();
        pd3dDevice->EndScene();
    }
};

namespace
{
bool IsPink(DWORD pixel) // the clock's time left
{
    // Red is in bits 16 to 23 and green in bits 8 to 15. 0xFF80C0 passes with red 255 and green
    // 128; white fails because its green is 255.
    return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 170;
}
bool IsGrey(DWORD pixel) // its time gone
{
    const int32 r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    // A slightly bluish grey: the band for blue lies 20 above the one for red and green, so (96,
    // 96, 112) passes and (96, 96, 70) does not.
    return r > 60 && r < 130 && g > 60 && g < 130 && b > 80 && b < 150;
}
} // namespace

TEST_F(GameScreenPictureTest, FreeskateClockEmptiesClockwiseBesideTheSpeedBar)
{
    Enter(PLAYERMODE_SHOW, 0, DIFFICULTY_FREESKATE);
    Frame();
    // At 0.05 a step the speed bar is opaque after 20 steps at most, so 60 leave it at full alpha
    // for the pixel checks.
    for (int i = 0; i < 60; i++)
        Step();
    // The right side empties first, which shows the direction: at 105 it is grey while the left is
    // still pink, and at 209 both are grey.
    const struct
    {
        float elapsed;
        bool bLeftPink, bRightPink;
    } clocks[] = {{1.0f, true, true}, {105.0f, true, false}, {209.0f, false, false}};
    for (const auto& c : clocks)
    {
        SCOPED_TRACE(c.elapsed);
        // Only a draw follows, not a Step, so the clock shows exactly this value.
        p->pSkater->elapsed = c.elapsed;
        Frame();
        RenderTest_SavePicture("ingame_freeskate");
        // The two points lie on one row, 46 pixels to either side of x = 64.
        const DWORD left = D3D8Test_ReadPixel(18, 64), right = D3D8Test_ReadPixel(110, 64);
        EXPECT_EQ(c.bLeftPink, IsPink(left)) << std::hex << left;
        EXPECT_EQ(!c.bLeftPink, IsGrey(left)) << std::hex << left;
        EXPECT_EQ(c.bRightPink, IsPink(right)) << std::hex << right;
        EXPECT_EQ(!c.bRightPink, IsGrey(right)) << std::hex << right;
        // Outside the disc the show is seen.
        EXPECT_FALSE(IsPink(D3D8Test_ReadPixel(2, 2)) || IsGrey(D3D8Test_ReadPixel(2, 2)));
        // The speed bar's first step: green.
        const DWORD bar = D3D8Test_ReadPixel(358, 300);
        EXPECT_GT((bar >> 8) & 0xFF, (bar >> 16) & 0xFF) << std::hex << bar;
    }
    // The bar blinks three times a second while it is highlighted: at a quarter of its alpha in the odd thirds.
    const DWORD bright = D3D8Test_ReadPixel(358, 300);
    p->pSkater->speedBarHighlight = 2;
    // The thirds are counted from 0: 0.4 * 3 = 1.2 falls in third 1, which is odd and dim; 0.7 * 3
    // = 2.1 falls in third 2, which is even and at full alpha.
    p->pSkater->speedBarClock = 0.4f;
    Frame();
    const DWORD dim = D3D8Test_ReadPixel(358, 300);
    // The pale ice shows through the green.
    EXPECT_GT((int32)((dim >> 16) & 0xFF), (int32)((bright >> 16) & 0xFF) + 64) << std::hex << dim << " " << bright;
    p->pSkater->speedBarClock = 0.7f;
    Frame();
    // No Step has run since the bright pixel was read, so the scene behind the bar is unchanged
    // and the two can be compared exactly.
    EXPECT_EQ(bright, D3D8Test_ReadPixel(358, 300));
}

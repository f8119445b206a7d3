// The game's own frame on the OpenGL device in a 640 x 480 window under a display (Xvfb in CI; llvmpipe with 4
// threads unless LP_NUM_THREADS says otherwise), started on the sample data as the game tests start it: one update
// step (the window's events, input, Game_Update) and the drawn frame (BeginScene, the default view, Game_Draw,
// EndScene, Present) per iteration, with no input. Screens: a profile's level-1 show with the skater on her path,
// the main menu, and the demo show. Each runs a fixed count of frames after a warm-up (where the show's skater is
// sped up by two presses of the up key at fixed frames), so every run draws the same frames. "frame%" is the share of
// a 16.7 ms frame; "update_ms", "draw_ms" and "present_ms" split the frame (drawing hands the work to the device,
// Present waits for the picture).
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "GameScreen.h"
#include "GameTestEnv.h"
#include "Input.h"
#include "PlayerData.h"
#include "RenderTestEnv.h"
#include "ScreenManager.h"
#include "Skater.h"

#include <Win32Test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const double FRAME_MS = 1000.0 / 60.0;
const int WARM_FRAMES = 120; // the programs' first compile and the show's start (the demo waits a second)
const int FRAMES = 300;      // five seconds of the game

typedef std::chrono::steady_clock Clock;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The game started as the game tests start it, on a real window.
class GameWorld
{
  public:
    bool Start()
    {
        setenv("LP_NUM_THREADS", "4", 0);
        hWnd = GameTestEnv_Start("GameBench", 640, 480, WS_POPUP | WS_VISIBLE, true);
        if (!hWnd)
            return false;
        bStarted = true;
        if (!GameTestEnv_StartModules(&device, false))
            return false;
        D3D8Test_KeepLog(false);
        GameTestEnv_StartGame();
        bGame = true;
        return true;
    }
    ~GameWorld()
    {
        if (bGame)
            GameTestEnv_StopGame();
        if (!bStarted)
            return;
        GameTestEnv_StopModules(&device);
        GameTestEnv_Stop();
    }

    // Times of the last frame's parts.
    double updateMs = 0.0, drawMs = 0.0, presentMs = 0.0;

    void Frame()
    {
        const Clock::time_point t0 = Clock::now();
        Model_FlushDestroyed();
        GameTestEnv_Update();
        const Clock::time_point t1 = Clock::now();
        // The scene ends with the frame, in RenderTest_EndFrame.
        pd3dDevice->BeginScene();
        pDefaultView->Use();
        Game_Draw();
        const Clock::time_point t2 = Clock::now();
        RenderTest_EndFrame();
        const Clock::time_point t3 = Clock::now();
        updateMs = MsBetween(t0, t1);
        drawMs = MsBetween(t1, t2);
        presentMs = MsBetween(t2, t3);
    }

    void Key(int vk, bool bDown) const { Win32Test_PostKey(hWnd, vk, bDown, false); }

  private:
    HWND hWnd = NULL;
    GameTestDevice device = {};
    bool bStarted = false;
    bool bGame = false;
};

const char* ActiveScreen()
{
    return ScreenManager::Get()->pActiveScreen->name;
}

// Runs the frames of the screen entered: the same frames every run. The screen must still be the one entered at
// the end (no screen change asked for), the show's skater moving along her path. The throttle's presses: the key
// down at the first frame of a pair, up at the second.
void RunFrames(benchmark::State& state, GameWorld& world, const char* pScreen, bool bShow, bool bThrottle,
               const char* pPicture)
{
    static const int presses[] = {5, 8, 20, 23};
    const std::string screen = pScreen;
    ScreenManager::SwitchTo(pScreen);
    for (int i = 0; i < WARM_FRAMES; i++)
    {
        for (size_t k = 0; bThrottle && k < sizeof(presses) / sizeof(presses[0]); k++)
            if (presses[k] == i)
                world.Key(VK_UP, k % 2 == 0);
        world.Frame();
    }
    if (screen != ActiveScreen())
    {
        state.SkipWithError(("the screen did not start: " + std::string(ActiveScreen())).c_str());
        return;
    }
    // For a person to look at (SOLVIE_PICTURE_DIR names the folder).
    RenderTest_SavePicture(pPicture);
    const float pathStart = bShow ? GameScreen::Get()->pSkater->pathTime : 0.0f;
    double updateMs = 0.0, drawMs = 0.0, presentMs = 0.0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state)
    {
        world.Frame();
        updateMs += world.updateMs;
        drawMs += world.drawMs;
        presentMs += world.presentMs;
    }
    const double frames = (double)state.iterations();
    const double ms = MsBetween(start, Clock::now()) / frames;
    if (screen != ActiveScreen() || GameInterface::GetNextScreen() != NULL)
    {
        state.SkipWithError("the screen asked for a change during the frames");
        return;
    }
    if (bShow && !(GameScreen::Get()->pSkater->pathTime > pathStart))
    {
        state.SkipWithError("the skater did not move along her path");
        return;
    }
    state.counters["ms"] = ms;
    state.counters["frame%"] = ms / FRAME_MS * 100.0;
    state.counters["update_ms"] = updateMs / frames;
    state.counters["draw_ms"] = drawMs / frames;
    state.counters["present_ms"] = presentMs / frames;
    if (bShow)
        state.counters["path_time"] = GameScreen::Get()->pSkater->pathTime - pathStart;
}

bool StartWorld(benchmark::State& state, GameWorld& world)
{
    if (!Win32Test_HaveDisplay())
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return false;
    }
    if (!world.Start())
    {
        state.SkipWithError("no device");
        return false;
    }
    return true;
}
} // namespace

static void BM_Game_ShowFrame(benchmark::State& state)
{
    GameWorld world;
    if (!StartWorld(state, world))
        return;
    GameTestEnv_AddCurrentProfile("Bench", PLAYERMODE_SHOW, 0, DIFFICULTY_BEGINNER);
    RunFrames(state, world, GAMESCREEN_NAME, true, true, "game_show");
}
BENCHMARK(BM_Game_ShowFrame)->Iterations(FRAMES)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_Game_MainMenuFrame(benchmark::State& state)
{
    GameWorld world;
    if (!StartWorld(state, world))
        return;
    GameTestEnv_AddCurrentProfile("Bench", PLAYERMODE_SHOW, 0, DIFFICULTY_BEGINNER);
    RunFrames(state, world, "MainMenu", false, false, "game_main_menu");
}
BENCHMARK(BM_Game_MainMenuFrame)->Iterations(FRAMES)->UseRealTime()->Unit(benchmark::kMillisecond);

// No profile: the demo show.
static void BM_Game_DemoShowFrame(benchmark::State& state)
{
    GameWorld world;
    if (!StartWorld(state, world))
        return;
    RunFrames(state, world, GAMESCREEN_NAME, true, false, "game_demo_show");
}
BENCHMARK(BM_Game_DemoShowFrame)->Iterations(FRAMES)->UseRealTime()->Unit(benchmark::kMillisecond);

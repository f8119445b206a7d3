/*
 * Plays the game's side of the engine's calls: each Game_ function records its name, and all but
 * Game_SetAppInfo count their calls. Tests choose the behaviour through the FakeGame_ setters and
 * read the counters afterwards. All of it is static state shared by the whole program, so
 * FakeGame_Reset has to run between tests that must not affect each other.
 */
#include "FakeGame.h"

#include "System.h"

#include "../../SolvieCommon/PC/StandIns.h"
#include "View.h"

static const char* pFakeAppTitle = NULL;
static int32 fakeQuitAtUpdate = 0;
static void (*pFakeUpdateCallback)(int32) = NULL;
static bool bFakeDrawClearsView = false;
static bool bFakePauseUpdateQuits = false;
static int32 fakeUpdates = 0;
static int32 fakePauseUpdates = 0;
static int32 fakeDraws = 0;
static int32 fakeInits = 0;
static int32 fakeDeinits = 0;

void FakeGame_Reset()
{
    pFakeAppTitle = NULL;
    fakeQuitAtUpdate = 0;
    pFakeUpdateCallback = NULL;
    bFakeDrawClearsView = false;
    bFakePauseUpdateQuits = false;
    fakeUpdates = fakePauseUpdates = fakeDraws = fakeInits = fakeDeinits = 0;
}

void FakeGame_SetAppTitle(const char* title)
{
    // Only the pointer is kept, so the text must outlive its use.
    pFakeAppTitle = title;
}
void FakeGame_QuitAtUpdate(int32 n)
{
    fakeQuitAtUpdate = n;
}
void FakeGame_SetUpdateCallback(void (*callback)(int32 n))
{
    pFakeUpdateCallback = callback;
}
void FakeGame_SetPauseUpdateQuits(bool bOn)
{
    bFakePauseUpdateQuits = bOn;
}
void FakeGame_SetDrawClearsView(bool bOn)
{
    bFakeDrawClearsView = bOn;
}
int32 FakeGame_GetUpdateCount()
{
    return fakeUpdates;
}
int32 FakeGame_GetPauseUpdateCount()
{
    return fakePauseUpdates;
}
int32 FakeGame_GetDrawCount()
{
    return fakeDraws;
}
int32 FakeGame_GetInitCount()
{
    return fakeInits;
}
int32 FakeGame_GetDeinitCount()
{
    return fakeDeinits;
}

void Game_SetAppInfo()
{
    StandIn_Record("Game_SetAppInfo");
    gVNDefaults.appTitle = pFakeAppTitle;
}

void Game_Init()
{
    StandIn_Record("Game_Init");
    fakeInits++;
}

bool Game_Update()
{
    StandIn_Record("Game_Update");
    fakeUpdates++;
    // Runs after the count and before the quit test, so a callback in update 3 can call
    // FakeGame_QuitAtUpdate(3) and end that same update with true.
    if (pFakeUpdateCallback)
        pFakeUpdateCallback(fakeUpdates);
    // 0 means never quit; otherwise only the update with exactly that number returns true.
    return fakeQuitAtUpdate != 0 && fakeUpdates == fakeQuitAtUpdate;
}

bool Game_PauseUpdate()
{
    StandIn_Record("Game_PauseUpdate");
    fakePauseUpdates++;
    return bFakePauseUpdateQuits;
}

void Game_Draw()
{
    StandIn_Record("Game_Draw");
    fakeDraws++;
    if (bFakeDrawClearsView)
        View_Deinit();
}

void Game_Deinit()
{
    StandIn_Record("Game_Deinit");
    fakeDeinits++;
}

#include "StandIns.h"

#include "../SolvieCommon/PC/StandIns.h"

#include <cstring>

// ---- stand-in: GameInterface ----
struct StandInGameInterface
{
    int32 pauseResult;
    const char* pNextScreen;
    float cursorPosition[4];
    float previousCursorPosition[4];
    uint8 cursorVisible;
    int32 voiceHandle;
    int32 voiceCut;
    int32 queuedVoice;
    int32 currentVoice;
    uint8 buttonPressed;
};
static StandInGameInterface gameInterface = {0, NULL, {0, 0, 0, 0}, {0, 0, 0, 0}, 1, 0, 0, 0, 0, 0};

static void GameInterface_StandInReset()
{
    gameInterface = StandInGameInterface();
    gameInterface.cursorVisible = 1;
}
static const bool GameInterface_StandInResetAdded = StandIn_AddReset(GameInterface_StandInReset);

void GameInterface::Init()
{
    StandIn_Record("GameInterface::Init");
    GameInterface_StandInReset();
}

void GameInterface::Deinit()
{
    StandIn_Record("GameInterface::Deinit");
}

void GameInterface::Update(float dt)
{
    (void)dt;
    StandIn_Record("GameInterface::Update");
    if (gameInterface.pNextScreen)
    {
        ScreenManager::SwitchTo(gameInterface.pNextScreen);
        gameInterface.pNextScreen = NULL;
    }
}

int32 GameInterface::GetPauseResult()
{
    return gameInterface.pauseResult;
}
void GameInterface::SetPauseResult(int32 result)
{
    gameInterface.pauseResult = result;
}
const char* GameInterface::GetNextScreen()
{
    return gameInterface.pNextScreen;
}
void GameInterface::SetNextScreen(const char* name)
{
    gameInterface.pNextScreen = name;
}
float* GameInterface::GetMousePosition()
{
    return gameInterface.cursorPosition;
}
bool GameInterface::HasMouseMoved()
{
    return gameInterface.cursorPosition[0] != gameInterface.previousCursorPosition[0] ||
           gameInterface.cursorPosition[1] != gameInterface.previousCursorPosition[1];
}
void GameInterface::SetCursorVisible(bool bVisible)
{
    gameInterface.cursorVisible = bVisible;
}
bool GameInterface::IsCursorVisible()
{
    return gameInterface.cursorVisible != 0;
}
void GameInterface::SetVoiceHandle(int32 voiceCode)
{
    gameInterface.voiceHandle = voiceCode;
}
int32 GameInterface::GetVoiceHandle()
{
    return gameInterface.voiceHandle;
}
void GameInterface::SetVoiceCut(int32 voiceCode)
{
    gameInterface.voiceCut = voiceCode;
}
int32 GameInterface::GetVoiceCut()
{
    return gameInterface.voiceCut;
}
void GameInterface::QueueVoice(int32 soundId)
{
    gameInterface.queuedVoice = soundId;
}
int32 GameInterface::GetQueuedVoice()
{
    return gameInterface.queuedVoice;
}
void GameInterface::SetCurrentVoice(int32 soundId)
{
    gameInterface.currentVoice = soundId;
}
int32 GameInterface::GetCurrentVoice()
{
    return gameInterface.currentVoice;
}
void GameInterface::SetButtonPressed(bool bPressed)
{
    gameInterface.buttonPressed = bPressed;
}
bool GameInterface::IsButtonPressed()
{
    return gameInterface.buttonPressed != 0;
}
void StandIn_SetCursorPosition(float x, float y)
{
    std::memcpy(gameInterface.previousCursorPosition, gameInterface.cursorPosition,
                sizeof(gameInterface.cursorPosition));
    gameInterface.cursorPosition[0] = x;
    gameInterface.cursorPosition[1] = y;
}
void StandIn_SetPlayingVoice(int32 voiceCode, int32 soundId)
{
    gameInterface.voiceHandle = voiceCode;
    gameInterface.currentVoice = soundId;
}
// ---- end GameInterface ----

// ---- stand-in: empty screens ----
static void StandIn_EmptyUpdate(float dt)
{
    (void)dt;
    // Every screen's update begins with the shell's, which carries out screen changes.
    GameInterface::Update(dt);
}

void StandIn_FillEmptyScreen(Screen* pScreen, const char* name)
{
    pScreen->Init = Screen_NullHandler;
    pScreen->Deinit = Screen_NullHandler;
    pScreen->Restart = Screen_NullHandler;
    pScreen->Update = StandIn_EmptyUpdate;
    pScreen->Draw = Screen_NullHandler;
    pScreen->name = name;
}
// ---- end empty screens ----

// ---- stand-in: GameScreen ----
void GameScreen::Register()
{
    StandIn_FillEmptyScreen(&screen, "Ingame");
}
// ---- end GameScreen ----

// ---- stand-in: Introduction ----
void Introduction::Register()
{
    StandIn_FillEmptyScreen(&screen, "Introduction");
}
// ---- end Introduction ----

// ---- stand-in: NameEntry ----
void NameEntry::Register()
{
    StandIn_FillEmptyScreen(&screen, "NameEntry");
}
// ---- end NameEntry ----

// ---- stand-in: MainMenu ----
void MainMenu::Register()
{
    StandIn_FillEmptyScreen(&screen, "MainMenu");
}
// ---- end MainMenu ----

// ---- stand-in: SelectionMenu ----
void SelectionMenu::Register()
{
    StandIn_FillEmptyScreen(&screen, "SelectionMenu");
}
// ---- end SelectionMenu ----

// ---- stand-in: LoadReplay ----
void LoadReplay::Register()
{
    StandIn_FillEmptyScreen(&screen, "LoadReplay");
}
// ---- end LoadReplay ----

// ---- stand-in: SaveReplay ----
void SaveReplay::Register()
{
    StandIn_FillEmptyScreen(&screen, "SaveReplay");
}
// ---- end SaveReplay ----

// ---- stand-in: Credits ----
void Credits::Register()
{
    StandIn_FillEmptyScreen(&screen, "Credits");
}
// ---- end Credits ----

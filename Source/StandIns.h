// Least stand-ins for the game modules and screens that are not built yet, so that the game starts, switches
// screens and quits. Each block carries the real module's names and goes when that module lands; calls are noted
// in the engine's stand-in call log.
#pragma once

#include "ScreenManager.h"
#include "Types.h"

// ---- stand-in: GameInterface ----
class GameInterface
{
  public:
    static void Init();
    static void Deinit();
    static void Update(float dt);
    static int32 GetPauseResult();
    static void SetPauseResult(int32 result);
    // The requested screen not yet switched to, or NULL.
    static const char* GetNextScreen();
    static void SetNextScreen(const char* name);

    // The cursor in screen pixels (x, y, z, w) and whether it moved in the last update.
    static float* GetMousePosition();
    static bool HasMouseMoved();
    static void SetCursorVisible(bool bVisible);
    static bool IsCursorVisible();
    // The voice line playing, the one being faded out, the one-slot queue and the playing line's sound id.
    static void SetVoiceHandle(int32 voiceCode);
    static int32 GetVoiceHandle();
    static void SetVoiceCut(int32 voiceCode);
    static int32 GetVoiceCut();
    static void QueueVoice(int32 soundId);
    static int32 GetQueuedVoice();
    static void SetCurrentVoice(int32 soundId);
    static int32 GetCurrentVoice();
    // Set when a selectable button becomes selected.
    static void SetButtonPressed(bool bPressed);
    static bool IsButtonPressed();
};
// Test control: the cursor moves to (x, y); the position it had becomes the previous one.
void StandIn_SetCursorPosition(float x, float y);
// Test control: a voice line plays (its code and sound id), as the shell's queue would have started it.
void StandIn_SetPlayingVoice(int32 voiceCode, int32 soundId);
// ---- end GameInterface ----

// ---- stand-in: empty screens ----
// Fills a record with handlers that do nothing.
void StandIn_FillEmptyScreen(Screen* pScreen, const char* name);
// ---- end empty screens ----

// ---- stand-in: GameScreen ----
class GameScreen
{
  public:
    Screen screen;
    void Register();
};
// ---- end GameScreen ----

// ---- stand-in: Introduction ----
class Introduction
{
  public:
    Screen screen;
    void Register();
};
// ---- end Introduction ----

// ---- stand-in: NameEntry ----
class NameEntry
{
  public:
    Screen screen;
    void Register();
};
// ---- end NameEntry ----

// ---- stand-in: MainMenu ----
class MainMenu
{
  public:
    Screen screen;
    void Register();
};
// ---- end MainMenu ----

// ---- stand-in: SelectionMenu ----
class SelectionMenu
{
  public:
    Screen screen;
    void Register();
};
// ---- end SelectionMenu ----

// ---- stand-in: LoadReplay ----
class LoadReplay
{
  public:
    Screen screen;
    void Register();
};
// ---- end LoadReplay ----

// ---- stand-in: SaveReplay ----
class SaveReplay
{
  public:
    Screen screen;
    void Register();
};
// ---- end SaveReplay ----

// ---- stand-in: Credits ----
class Credits
{
  public:
    Screen screen;
    void Register();
};
// ---- end Credits ----

// Least stand-ins for the game modules and screens that are not built yet, so that the game starts, switches
// screens and quits. Each block carries the real module's names and goes when that module lands; calls are noted
// in the engine's stand-in call log.
#pragma once

#include "ScreenManager.h"
#include "Types.h"

// ---- stand-in: empty screens ----
// Fills a record with handlers that do nothing.
void StandIn_FillEmptyScreen(Screen* pScreen, const char* name);
// ---- end empty screens ----

// ---- stand-in: Skater ----
class Model;
struct PlayerData;
// The skater states the show's lines and the in-game screen read.
enum SkaterState
{
    SS_NONE = 0,
    SS_STARTIDLE = 1,
    SS_START = 2,
    SS_FINISH = 3,
    SS_CURTSEY = 4,
    SS_TRICK_MOHAWK = 14,
    SS_WHOOPSIE_WOBBLE_L = 38,
};
// The fields and calls that the character effects, the show's lines and the cameras read.
class Skater
{
  public:
    Model* pModel;
    PlayerData* pPlayer;
    struct
    {
        int32 nCurrent;
    } states;
    uint8 bFinished;
    int32 lastNodeIndex;
    int32 hits;
    int32 currentNode;
    int32 speedLevel, requiredLevel;
    uint8 bNear, bMissed;
    int32 trickKind, turnHint, feedback;
    float demoFade;
    int32 speedBarHighlight;
    float speedBarClock;
    uint8 bTipGiven, bMissLineGiven;
    int32 queuedCompliment;

    bool IsDoingTrick() { return states.nCurrent >= SS_TRICK_MOHAWK; }
    float GetProgress() { return (float)hits / (float)lastNodeIndex; }
    void SetSpeedBarHighlight(int32 state)
    {
        speedBarHighlight = state;
        speedBarClock = 0.0f;
    }
    void SetTipGiven(uint8 b) { bTipGiven = b; }
    void SetMissLineGiven(uint8 b) { bMissLineGiven = b; }
    void SetQueuedCompliment(int32 soundId) { queuedCompliment = soundId; }
};
// ---- end Skater ----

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

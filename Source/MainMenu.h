// The main menu: where the current profile chooses the next tour level (practice or show), the exhibition, a
// stored replay, or goes back to the profiles. It shows the tour's progress in pictures, unlocks buttons by
// progress, plays a chain of explanatory prompts whose first-time parts each profile hears once, flashes the
// button a prompt talks about and starts the front end's music.
#pragma once

#include "CharacterParticles.h"
#include "ScreenManager.h"
#include "Types.h"

class Button;
class Object;

#define MAINMENU_TOUR_LEVELS 5
#define MAINMENU_BACKDROP_TILES 6

// The profile's heardPrompts bits of this screen.
#define MAINMENU_HEARD_WELCOME 0x1u  // "S_MM_Intro_00"
#define MAINMENU_HEARD_PROGRESS 0x2u // "S_MM_Intro_02"
#define MAINMENU_HEARD_REPLAYS 0x4u  // "S_MM_Intro_08"

class MainMenu
{
  public:
    Screen screen;
    Button* pBack;
    Button* pHelp;
    Button* pTourLevel[MAINMENU_TOUR_LEVELS];
    Button* pExhibitionMode;
    Button* pLoadReplay;                               // NULL when the profile has no stored replay
    Object* pExhibitionLevel[MAINMENU_TOUR_LEVELS][2]; // normal, disabled
    Object* pRoseRibbonBackdrop[MAINMENU_BACKDROP_TILES];
    Object* pRoseRibbonEnabled;
    Object* pRoseRibbonDisabled;
    Object* pRosesBackdrop[MAINMENU_BACKDROP_TILES];
    Object* pRose[MAINMENU_TOUR_LEVELS]; // at most one is made
    int32 nBankId;
    GlitterTrail glitterTrail;

    void Register();
    // The registered screen (NULL before Register).
    static MainMenu* Get();
    static void Clear();
    static void Init();
    static void Deinit();
    static void Restart();
    static void Update(float dt);
    static void Draw();
};

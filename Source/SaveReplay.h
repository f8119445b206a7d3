// The save-replay screen, after an exhibition show: the player names the show just recorded (the temporary replay)
// and stores it in a free slot of the current profile's section, or over the stored replay of the same name;
// deletes stored replays behind a question box; watches the stored show ("InGame" in replay viewing) or returns to
// the main menu. A scrolling list of the stored replays' names stands beside the name line.
#pragma once

#include "Confirmation.h"
#include "ReplayScreen.h"
#include "ScreenManager.h"
#include "Types.h"

#include <cstddef>

#define SAVEREPLAY_NAME_SIZE 33

class SaveReplay
{
  public:
    Screen screen;
    ReplayScreenParts parts;
    uint8 saved; // the show has been stored during this visit
    char savedName[SAVEREPLAY_NAME_SIZE];
    Confirmation confirmation; // the delete question; open while initialised

    void Register();
    static void Init();
    static void Deinit();
    static void Clear();
    static void Update(float dt);
    static void Draw();
    static SaveReplay* Get();

    static void SetEditMode(bool bOn);
    static void InitScroll();
    static void DeinitScroll();
    static void OpenConfirmation();
    static void CloseConfirmation();
    static void DeleteReplay();

  private:
    // Stores the show under the name line's text.
    static void Store();
    static SaveReplay* pInstance;
};
static_assert(offsetof(SaveReplay, screen) == 0, "a screen object begins with its record");

// The load-replay screen: the current profile's stored replays in a scrolling list beside the name line, which
// only shows the selected replay's name. Picking a replay makes it the current one; the load button watches it
// ("InGame" in replay viewing), back returns to the main menu.
#pragma once

#include "ReplayScreen.h"
#include "ScreenManager.h"
#include "Types.h"

#include <cstddef>

class LoadReplay
{
  public:
    Screen screen;
    ReplayScreenParts parts; // the name line never takes typing here; no delete button

    void Register();
    static void Init();
    static void Deinit();
    static void Clear();
    static void Update(float dt);
    static void Draw();
    static LoadReplay* Get();

  private:
    static LoadReplay* pInstance;
};
static_assert(offsetof(LoadReplay, screen) == 0, "a screen object begins with its record");

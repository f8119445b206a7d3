// The credits screen: eighteen credit pages scroll up one pixel an update step over a fixed backdrop between two
// border pictures; the end of the scroll or any key ends the program.
#pragma once

#include "ScreenManager.h"
#include "Types.h"

class Object;

#define CREDITS_BACKDROPS 6
#define CREDITS_BORDERS 2
#define CREDITS_PAGES 18
#define CREDITS_START_OFFSET 480.0f // pixels: the first pages start just below the screen
#define CREDITS_END_OFFSET -4150.0f // the last pages stand at y = -310 then

class Credits
{
  public:
    Screen screen;
    Object* backdrops[CREDITS_BACKDROPS];
    Object* borders[CREDITS_BORDERS];
    Object* pages[CREDITS_PAGES];

    void Register();
    static void Init();
    static void Deinit();
    static void Clear();
    static void Update(float dt);
    static void Draw();

    // The scroll offset (the first pages' y) is kept across visits: the screen runs once, as it ends the
    // program. Tests start it again.
    static float GetOffset();
    static void ResetOffset();

  private:
    static Credits* pInstance;
};

// The screen manager: holds the game's screens (each object begins with its Screen record), updates and draws
// the active one, and carries out screen changes at the start of the next update step.
#pragma once

#include "Heap.h"
#include "Types.h"

#include <new>
#include <type_traits>

struct Screen
{
    void (*Init)();
    void (*Deinit)();
    void (*Restart)();
    void (*Update)(float dt);
    void (*Draw)();
    const char* name;
};

// The shared empty handler for screens and states that need none.
void Screen_NullHandler();
// Fills a screen's record.
void Screen_Fill(Screen* pScreen, void (*init)(), void (*deinit)(), void (*restart)(), void (*update)(float dt),
                 void (*draw)(), const char* name);

#define MAX_SCREENS 20

class ScreenManager
{
  public:
    // The one instance, created on first use.
    static ScreenManager* Get();
    static bool Exists();

    static void Init();
    static bool AddScreen(Screen* pScreen);
    static bool SetFirstScreen(const char* name);
    static bool SwitchTo(const char* name);
    static void Update(float dt);
    static void Draw();
    // Deinits the active screen, frees every screen and then the manager itself.
    static void Deinit();
    static bool GetQuit();

    Screen* pActiveScreen;
    Screen* pNextScreen;
    Screen* screens[MAX_SCREENS];
    int32 screenCount;
    uint8 bSwitchPending;
    uint8 bQuit;

  private:
    static ScreenManager* pInstance;
};

// Screen objects come from the engine heap and go back to it in ScreenManager::Deinit, without a destructor.
template <class T> T* Screen_Create()
{
    static_assert(std::is_trivially_destructible<T>::value, "screens are freed without running a destructor");
    return new (Heap_MemAlloc(sizeof(T))) T();
}

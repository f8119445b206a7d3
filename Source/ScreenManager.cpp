/*
 * Keeps the table of registered screens and runs one of them at a time through the function
 * pointers in its record. Screens are registered with AddScreen, one is started with
 * SetFirstScreen, and after that Update and Draw forward to the active one. SwitchTo only notes
 * the wanted screen in pNextScreen; the next Update compares it with pActiveScreen and does the
 * change. All the functions are static and share the single heap instance that Get hands out.
 */
#include "ScreenManager.h"

#include "Assert.h"
#include "FileSys.h"
#include "Str.h"

#define SCREENMANAGER_FILE "Source\\ScreenManager"

ScreenManager* ScreenManager::pInstance = NULL;

void Screen_NullHandler() {}

void Screen_Fill(Screen* pScreen, void (*init)(), void (*deinit)(), void (*restart)(), void (*update)(float dt),
                 void (*draw)(), const char* name)
{
    pScreen->Init = init;
    pScreen->Deinit = deinit;
    pScreen->Restart = restart;
    pScreen->Update = update;
    pScreen->Draw = draw;
    pScreen->name = name;
}

// After Deinit the pointer is NULL again, so a later call, even GetQuit, makes a fresh manager
// with bQuit 0.
ScreenManager* ScreenManager::Get()
{
    if (!pInstance)
    {
        pInstance = new (Heap_MemAlloc(sizeof(ScreenManager))) ScreenManager();
        pInstance->pActiveScreen = NULL;
        pInstance->pNextScreen = NULL;
        pInstance->screenCount = 0;
        pInstance->bSwitchPending = 0;
        pInstance->bQuit = 0;
        for (int32 i = 0; i < MAX_SCREENS; i++)
            pInstance->screens[i] = NULL;
    }
    return pInstance;
}

bool ScreenManager::Exists()
{
    return pInstance != NULL;
}

// Empties the table without freeing the screens in it, so it belongs before the first AddScreen.
void ScreenManager::Init()
{
    ScreenManager* pManager = Get();
    pManager->pActiveScreen = NULL;
    pManager->pNextScreen = NULL;
    pManager->screenCount = 0;
    pManager->bSwitchPending = 0;
    pManager->bQuit = 0;
}

bool ScreenManager::AddScreen(Screen* pScreen)
{
    ScreenManager* pManager = Get();
    // The limit is one below the array size: with MAX_SCREENS 20, the 19th screen is accepted and
    // the 20th refused.
    if (!(pManager->screenCount < MAX_SCREENS - 1))
    {
        Assert_Fail("screenCount < MAX_SCREENS-1", "no previous screen", SCREENMANAGER_FILE, 153);
        return false;
    }
    if (!pScreen)
    {
        Assert_Fail("pScreen", "null screen pointer passed", SCREENMANAGER_FILE, 154);
        return false;
    }
    pManager->screens[pManager->screenCount++] = pScreen;
    return true;
}

// Searches in order of registration, so of two screens with equal names the first added is found.
static Screen* ScreenManager_Find(ScreenManager* pManager, const char* name)
{
    for (int32 i = 0; i < pManager->screenCount; i++)
    {
        if (FileSys_CompareNames(pManager->screens[i]->name, name) == 0)
            return pManager->screens[i];
    }
    return NULL;
}

// Runs the screen's Init at once and calls no Deinit, so it is meant for when no screen is active
// yet.
bool ScreenManager::SetFirstScreen(const char* name)
{
    ScreenManager* pManager = Get();
    Screen* pScreen = ScreenManager_Find(pManager, name);
    if (!pScreen)
    {
        Assert_Fail("false", "invalid screen name passed", SCREENMANAGER_FILE, 238);
        return false;
    }
    pManager->pActiveScreen = pScreen;
    pScreen->Init();
    // Equal pointers mean no change is due, so the next Update does not initialise the screen
    // again.
    pManager->pNextScreen = pScreen;
    return true;
}

bool ScreenManager::SwitchTo(const char* name)
{
    ScreenManager* pManager = Get();
    // "quit" is a reserved name, tested before the table is searched; it leaves the active screen
    // running and only raises the flag GetQuit reports.
    if (FileSys_CompareNames(name, "quit") == 0)
    {
        pManager->bQuit = 1;
        return true;
    }
    Screen* pScreen = ScreenManager_Find(pManager, name);
    if (!pScreen)
    {
        Assert_Fail("WARNING", Str_Printf("An attempt was made to switch to an invalid screen - \"%s\"", name),
                    SCREENMANAGER_FILE, 204);
        return false;
    }
    // The last request before an Update wins, and naming the active screen withdraws an earlier
    // one.
    pManager->pNextScreen = pScreen;
    pManager->bSwitchPending = 1;
    return true;
}

void ScreenManager::Update(float dt)
{
    ScreenManager* pManager = Get();
    if (!pManager->pActiveScreen)
    {
        Assert_Fail("pActiveScreen!=0", "no active screen", SCREENMANAGER_FILE, 101);
        return;
    }
    if (pManager->pNextScreen != pManager->pActiveScreen)
    {
        // The old screen is closed before the new one opens, and the new one gets its first Update
        // in this same call.
        pManager->pActiveScreen->Deinit();
        pManager->pNextScreen->Init();
        pManager->pActiveScreen = pManager->pNextScreen;
    }
    pManager->pActiveScreen->Update(dt);
}

void ScreenManager::Draw()
{
    ScreenManager* pManager = Get();
    if (!pManager->pActiveScreen)
    {
        Assert_Fail("pActiveScreen!=0", "no active screen", SCREENMANAGER_FILE, 133);
        return;
    }
    pManager->pActiveScreen->Draw();
}

void ScreenManager::Deinit()
{
    ScreenManager* pManager = Get();
    for (int32 i = 0; i < pManager->screenCount; i++)
    {
        Screen* pScreen = pManager->screens[i];
        // Only the active screen has been initialised and not yet closed; its Deinit must run
        // before its memory is freed.
        if (pScreen == pManager->pActiveScreen)
        {
            pScreen->Deinit();
            pManager->pActiveScreen = NULL;
        }
        // Each object begins with its record: this is the block Screen_Create took.
        Heap_MemFree(pScreen);
        pManager->screens[i] = NULL;
    }
    pManager->screenCount = 0;
    Heap_MemFree(pManager);
    pInstance = NULL;
}

bool ScreenManager::GetQuit()
{
    return Get()->bQuit != 0;
}

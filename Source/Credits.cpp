/*
 * Scrolls a column of credit pictures upward over still artwork and asks for the program's end
 * when the scroll runs out or a key is pressed. Register stores the one instance that the static
 * handlers work on, so it has to run before them. Init creates the pictures, Update moves the
 * pages by a single shared offset, Draw shows them layer by layer, and Deinit removes them. The
 * offset lives outside the instance, and neither Init nor Deinit touches it.
 */
#include "Credits.h"

#include "Assert.h"
#include "GameInterface.h"
#include "Input.h"
#include "Object.h"
#include "ObjectManager.h"
#include "Str.h"

#define CREDITS_PAGE_STEP 256.0f // pixels between rows of pages
#define CREDITS_LEFT_X 78.0f     // the pairs at the start and the end
#define CREDITS_RIGHT_X 334.0f
#define CREDITS_MIDDLE_X 206.0f // the single column between them

Credits* Credits::pInstance = NULL;
static float gCreditsOffset = CREDITS_START_OFFSET;

static const float CREDITS_BACKDROP_PLACES[CREDITS_BACKDROPS][2] = {{0, 0},     {256, 0}, {0, 256},
                                                                    {256, 256}, {512, 0}, {512, 256}};
static const float CREDITS_BORDER_PLACES[CREDITS_BORDERS][2] = {{96, 352}, {352, 352}};

void Credits::Register()
{
    pInstance = this;
    Screen_Fill(&screen, Init, Deinit, Screen_NullHandler, Update, Draw, "Credits");
}

// Only forgets the pictures and does not remove them, so it must not run while the arrays hold
// live ones: Deinit could no longer find them. It also resets the voice, applause and next-screen
// state kept by GameInterface.
void Credits::Clear()
{
    Credits* p = pInstance;
    for (Object*& pObject : p->backdrops)
        pObject = NULL;
    for (Object*& pObject : p->borders)
        pObject = NULL;
    for (Object*& pObject : p->pages)
        pObject = NULL;
    GameInterface::SetVoiceHandle(0);
    GameInterface::SetApplauseHandle(0);
    GameInterface::SetVoiceCut(0);
    GameInterface::SetCurrentVoice(0);
    GameInterface::QueueVoice(0);
    GameInterface::SetNextScreen(NULL);
}

// Adds a picture of the shell's object manager (type name = object name), placed at (x, y) when given.
static Object* Credits_AddPicture(const char* pName, const float* pPlace)
{
    if (pPlace)
        return GameInterface::AddPicture(pName, pPlace[0], pPlace[1]);
    Object* pObject = GameInterface::GetObjectManager()->AddObject(pName, pName);
    WARNING(pObject != NULL, "Could not add object");
    return pObject;
}

void Credits::Init()
{
    Clear();
    Credits* p = pInstance;
    for (int32 i = 0; i < CREDITS_BACKDROPS; i++)
        p->backdrops[i] = Credits_AddPicture(Str_Printf("creditsbackdrop_%.2d", i), CREDITS_BACKDROP_PLACES[i]);
    for (int32 i = 0; i < CREDITS_BORDERS; i++)
        p->borders[i] = Credits_AddPicture(Str_Printf("creditsborder_%.2d", i), CREDITS_BORDER_PLACES[i]);
    // The pages are placed by each update.
    for (int32 i = 0; i < CREDITS_PAGES; i++)
        p->pages[i] = Credits_AddPicture(Str_Printf("credits_%.2d", i), NULL);
}

void Credits::Deinit()
{
    Credits* p = pInstance;
    GameInterface::RemovePictures(p->backdrops, CREDITS_BACKDROPS);
    GameInterface::RemovePictures(p->borders, CREDITS_BORDERS);
    GameInterface::RemovePictures(p->pages, CREDITS_PAGES);
}

static void Credits_PlacePage(Object* pPage, float x, float y)
{
    // A page whose AddObject returned NULL keeps a NULL slot; it is skipped and the others still
    // scroll.
    if (!pPage)
        return;
    const Vector position = {x, y, 0.0f, 0.0f};
    pPage->SetSubObjectPosition(&position, 0);
}

void Credits::Update(float dt)
{
    Credits* p = pInstance;
    GameInterface::Update(dt);
    // One pixel a step, whatever the step's time.
    gCreditsOffset -= 1.0f;
    const float y0 = gCreditsOffset;
    Credits_PlacePage(p->pages[0], CREDITS_LEFT_X, y0);
    Credits_PlacePage(p->pages[1], CREDITS_RIGHT_X, y0);
    // Pages 2 to 15 take rows 1 to 14, one to a row: at offset 480 page 2 stands at y = 736 and
    // page 15 at 4064. The last pair shares row 15, at 4320.
    for (int32 k = 1; k <= CREDITS_PAGES - 4; k++)
        Credits_PlacePage(p->pages[k + 1], CREDITS_MIDDLE_X, y0 + CREDITS_PAGE_STEP * (float)k);
    const float yLast = y0 + CREDITS_PAGE_STEP * (float)(CREDITS_PAGES - 3);
    Credits_PlacePage(p->pages[CREDITS_PAGES - 2], CREDITS_LEFT_X, yLast);
    Credits_PlacePage(p->pages[CREDITS_PAGES - 1], CREDITS_RIGHT_X, yLast);
    // Going from 480 to -4150 takes 4630 updates, about 77 seconds at 60 updates a second.
    if (Input_AnyPressed() || gCreditsOffset <= CREDITS_END_OFFSET)
        ScreenManager::SwitchTo("quit");
}

void Credits::Draw()
{
    Credits* p = pInstance;
    GameInterface::SetupView();
    // The pages go between backdrop and borders, so the borders overlay a page that passes them.
    GameInterface::DrawPictures(p->backdrops, CREDITS_BACKDROPS);
    GameInterface::DrawPictures(p->pages, CREDITS_PAGES);
    GameInterface::DrawPictures(p->borders, CREDITS_BORDERS);
    GameInterface::DrawCursor();
}

float Credits::GetOffset()
{
    return gCreditsOffset;
}

void Credits::ResetOffset()
{
    gCreditsOffset = CREDITS_START_OFFSET;
}

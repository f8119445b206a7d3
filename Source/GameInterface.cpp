/*
 * Keeps the shared state of the front end in one lazily made instance and gives the screens static
 * methods to work on it. Init builds the managers, the standing pictures, the view and the mouse
 * trail; Deinit takes them down with the cached models. Update runs once per step: it reads the
 * mouse, updates the managers, moves the voice and effect fades on and performs a requested screen
 * change once the sounds allow it. Music has its own small state machine in UpdateMusic, which
 * Update does not call. Levels, skaters and user props sit in index-checked slots that stay NULL
 * until loaded and return to NULL when unloaded.
 */
#include "GameInterface.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "DirectLight.h"
#include "EditBox.h"
#include "FileSys.h"
#include "Font.h"
#include "GameData.h"
#include "Heap.h"
#include "Input.h"
#include "LightList.h"
#include "Material.h"
#include "Model.h"
#include "Object.h"
#include "ObjectManager.h"
#include "ScrollSystem.h"
#include "PlayerData.h"
#include "Replay.h"
#include "ScreenManager.h"
#include "Str.h"
#include "System.h"
#include "Texture.h"
#include "VNSound_FMod.h"

#include <cstring>
#include <new>
#include <type_traits>

#define GAMEINTERFACE_VOICE_MAX 255
#define GAMEINTERFACE_EFFECT_MAX 63
#define GAMEINTERFACE_VOICE_FADE_OUT 0.9f
// Just below 1, so the truncation in GameInterface_Scale takes exactly one off per step: 63, 62,
// 61 and so on to 0. The voice factor above shrinks the volume in proportion instead.
#define GAMEINTERFACE_EFFECT_FADE_OUT 0.9999999f
#define GAMEINTERFACE_FADE_IN_FACTOR 3
#define GAMEINTERFACE_MUSIC_TRACKS 3 // per level
// Every skater plays the first skater's animations, and the front end's script is theirs.
#define SHELL_SKATER_ANIMATION "act_01_solvie"

GameInterface* GameInterface::pInstance = NULL;
// The instance is freed without running a destructor.
static_assert(std::is_trivially_destructible<GameInterface>::value, "the shell holds no member with a destructor");

// Besides warning, it returns the verdict so that callers can turn back before indexing. With
// count 3, the values 0 to 2 pass, while 3 and -1 fail with the range shown as 0-2.
bool GameInterface_CheckIndex(const char* pField, int32 value, int32 count)
{
    bool bValid = value >= 0 && value < count;
    WARNING(bValid, Str_Printf("%s (%d) out of range (0-%d)", pField, value, count - 1));
    return bValid;
}

GameInterface* GameInterface::Get()
{
    if (!pInstance)
    {
        // Made before the drawing modules may be up: the view is constructed by Init, the rest starts at zero.
        void* pStorage = ::operator new(sizeof(GameInterface));
        std::memset(pStorage, 0, sizeof(GameInterface));
        // Set before Clear runs, because Clear calls Get itself; with pInstance still NULL the two
        // would call each other without end.
        pInstance = static_cast<GameInterface*>(pStorage);
        Clear();
    }
    return pInstance;
}

bool GameInterface::Exists()
{
    return pInstance != NULL;
}

// Overwrites the pointers without releasing what they point to, so loaded models, props and
// managers have to be gone first (see Deinit). The view is left untouched.
void GameInterface::Clear()
{
    GameInterface* p = Get();
    p->cursor = NULL;
    for (int32 i = 0; i < 4; i++)
        p->cursorPosition[i] = p->previousCursorPosition[i] = 0.0f;
    p->cursorVisible = 1;
    p->cursorFlag = 0;
    p->mouseTrailOn = 0;
    p->pauseResult = PAUSERESULT_CLOSED;
    p->musicFadingOut = p->musicFadingIn = p->musicStartPending = 0;
    p->musicName = NULL;
    p->masksAllowed = 1;
    for (Object*& pBackdrop : p->backdrops)
        pBackdrop = NULL;
    for (Object*& pBorder : p->borders)
        pBorder = NULL;
    p->loadingChecker = NULL;
    std::memset(p->levelModels, 0, sizeof(p->levelModels));
    std::memset(p->skaterModels, 0, sizeof(p->skaterModels));
    std::memset(p->defaultCostumeMaterials, 0, sizeof(p->defaultCostumeMaterials));
    std::memset(p->costumeMaterials, 0, sizeof(p->costumeMaterials));
    std::memset(&p->animScript, 0, sizeof(p->animScript));
    std::memset(p->userProps, 0, sizeof(p->userProps));
    p->objectManager = NULL;
    p->buttonManager = NULL;
    std::memset(&p->mouseTrail, 0, sizeof(p->mouseTrail));
    p->voiceHandle = p->voiceCut = 0;
    p->queuedVoice = p->currentVoice = 0;
    p->screenState = 0;
    p->buttonPressed = p->openingVoiceQueued = p->endLineQueued = 0;
    p->sparkleSound = p->applauseHandle = p->fadeSound = 0;
    p->fadeMode = 0;
    p->idleTimer = GAMEINTERFACE_IDLE_TIME;
    p->voiceTime = 0.0f;
    p->nextScreen = NULL;
    p->screenChangeDelay = 0.0f;
}

#define GAMEINTERFACE_OBJECTS_FILE "gi_objectproperties.ini"
#define GAMEINTERFACE_BUTTONS_FILE "GI_ButtonProperties.ini"
#define GAMEINTERFACE_BUTTON_OBJECTS_FILE "GI_ButtonObjectProperties.ini"
#define GAMEINTERFACE_CHECKER_SIZE 32 // pixels of the checker tile

// Entry i belongs to picture "backdrop_01_0i", so the order follows the picture numbers and not
// the rows: entry 2 starts the lower row and entry 4 is back at the top, at x 512.
static const float BACKDROP_POSITIONS[GAMEINTERFACE_BACKDROPS][2] = {{0, 0},     {256, 0}, {0, 256},
                                                                     {256, 256}, {512, 0}, {512, 256}};
// Indexed by picture number in the same way, for "border_01_00" to "border_01_03".
static const float BORDER_POSITIONS[GAMEINTERFACE_BORDERS][2] = {{0, 0}, {0, 256}, {256, 256}, {512, 384}};

// One name serves as both arguments of AddObject. The object manager is used unchecked, so Init
// must have made it. Returns NULL when the object could not be added; the drawing and removing
// helpers skip such entries.
Object* GameInterface::AddPicture(const char* pName, float x, float y, float z)
{
    Object* pObject = GetObjectManager()->AddObject(pName, pName);
    WARNING(pObject != NULL, "Could not add object");
    if (pObject)
    {
        const Vector position = {x, y, z, 0.0f};
        pObject->SetSubObjectPosition(&position, 0);
    }
    return pObject;
}

// The position is set here with z 0. The result is NULL when the manager cannot add the button,
// which SetButtonEnabled accepts.
Button* GameInterface::AddButton(const char* pType, const char* pName, float x, float y)
{
    Button* pButton = GetButtonManager()->AddButton(pType, pName);
    WARNING(pButton != NULL, "Could not add button");
    if (pButton)
    {
        const Vector position = {x, y, 0.0f, 0.0f};
        pButton->SetPosition(&position);
    }
    return pButton;
}

Button* GameInterface::AddButton(const char* pName, float x, float y)
{
    return AddButton(pName, pName, x, y);
}

// Emptying each slot makes a second call on the same array harmless.
void GameInterface::RemovePictures(Object** pictures, int32 count)
{
    for (int32 i = 0; i < count; i++)
    {
        if (pictures[i])
            GetObjectManager()->RemoveObject(pictures[i]);
        pictures[i] = NULL;
    }
}

void GameInterface::DrawPictures(Object* const* pictures, int32 count)
{
    for (int32 i = 0; i < count; i++)
        if (pictures[i])
            pictures[i]->Draw();
}

#define NAME_FONT "gi_font_eff"
#define NAME_FONT_SPACING 2.0f
#define NAME_FONT_ASPECT 1.8f
#define NAME_CHARACTERS 32
#define NAME_WIDTH 205        // font units
#define NAME_CURSOR_HIDE 0.6f // seconds of each blink
#define NAME_CURSOR_SHOW 0.4f
#define NAME_LIST_TOP 165.0f
#define NAME_LIST_Z 1.0f
#define NAME_SEGMENT_WIDTH 235.0f
#define NAME_SEGMENT_HEIGHT 32.0f
#define NAME_SEGMENT_SPACING 16.0f
#define NAME_VISIBLE_SEGMENTS 3
#define NAME_SCROLL_TIME 0.3f
#define NAME_AREA_LEFT 280.0f
#define NAME_AREA_RIGHT 560.0f
#define NAME_AREA_TOP 10.0f
#define NAME_AREA_BOTTOM 74.0f

static const float NAME_TEXT_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
static const float NAME_UNSELECTED_COLOUR[4] = {0.35f, 0.36f, 0.63f, 1.0f};

// The caller owns the font. The map tells Font::Create which characters the font picture holds and
// in which order, so its sequence must not change without the picture.
Font* GameInterface::CreateNameFont()
{
    // The printable characters "!" to "~" in code order.
    char map['~' - '!' + 2];
    // "!" is 33 and "~" is 126, so 94 characters fill indexes 0 to 93 and the terminator goes to
    // 94. The space is not among them.
    for (int32 c = '!'; c <= '~'; c++)
        map[c - '!'] = (char)c;
    map['~' - '!' + 1] = '\0';
    Font* pFont = Font::Create(NAME_FONT, map, NAME_FONT_SPACING, NAME_FONT_ASPECT, 0.0f);
    WARNING(pFont != NULL, "Could not load font");
    return pFont;
}

// The memory comes raw from the game heap, hence the constructor by placement new, then Clear,
// then Init. The caller owns the box and gives it back through FreeNameLine, not with delete.
EditBox* GameInterface::CreateNameLine(Font* pFont)
{
    EditBox* pEditBox = (EditBox*)Heap_MemAlloc(sizeof(EditBox));
    WARNING(pEditBox != NULL, "Could not allocate memory");
    new (pEditBox) EditBox();
    pEditBox->Clear();
    EditBoxDesc desc = {};
    desc.font = pFont;
    desc.position = {346.0f, 34.0f, 0.0f, 0.0f};
    std::memcpy(desc.colour, NAME_TEXT_COLOUR, sizeof(desc.colour));
    desc.maxCharacters = NAME_CHARACTERS;
    desc.maxWidth = NAME_WIDTH;
    desc.cursorHideTime = NAME_CURSOR_HIDE;
    desc.cursorShowTime = NAME_CURSOR_SHOW;
    pEditBox->Init(&desc);
    return pEditBox;
}

// Takes the address of the caller's pointer so that it can be reset to NULL; a second call, or one
// for a line that was not made, does nothing.
void GameInterface::FreeNameLine(EditBox** ppEditBox)
{
    if (!*ppEditBox)
        return;
    (*ppEditBox)->Deinit();
    Heap_MemFree(*ppEditBox);
    *ppEditBox = NULL;
}

// Makes a vertical list showing three names at a time, built on the game heap like the name line
// and given back through FreeNameList. The selected name has the same yellow as the text of the
// name line. count and firstSelected go to the list unchecked.
ScrollSystem* GameInterface::CreateNameList(float originX, int32 count, int32 firstSelected)
{
    ScrollSystem* pList = (ScrollSystem*)Heap_MemAlloc(sizeof(ScrollSystem));
    WARNING(pList != NULL, "Could not allocate memory");
    new (pList) ScrollSystem();
    pList->Clear();
    ScrollSystemDesc desc = {};
    desc.origin = {originX, NAME_LIST_TOP, NAME_LIST_Z, 0.0f};
    desc.segmentWidth = NAME_SEGMENT_WIDTH;
    desc.segmentHeight = NAME_SEGMENT_HEIGHT;
    std::memcpy(desc.unselectedColour, NAME_UNSELECTED_COLOUR, sizeof(desc.unselectedColour));
    std::memcpy(desc.selectedColour, NAME_TEXT_COLOUR, sizeof(desc.selectedColour));
    desc.vertical = 1;
    desc.spacing = NAME_SEGMENT_SPACING;
    desc.visibleCount = NAME_VISIBLE_SEGMENTS;
    desc.scrollTime = NAME_SCROLL_TIME;
    desc.segmentCount = count;
    desc.firstSelected = firstSelected;
    desc.mouseEnabled = 1;
    pList->Init(&desc);
    return pList;
}

// Mirrors FreeNameLine: Deinit first, then the memory back to the heap it came from, then the
// caller's pointer to NULL.
void GameInterface::FreeNameList(ScrollSystem** ppList)
{
    if (!*ppList)
        return;
    (*ppList)->Deinit();
    Heap_MemFree(*ppList);
    *ppList = NULL;
}

// The glitter bursts only when the comparison finds a different name, so calling this repeatedly
// with the same name does not restart it. The text itself is written in either case.
void GameInterface::ShowNameInLine(EditBox* pEditBox, const char* pName)
{
    if (FileSys_CompareNames(pEditBox->GetText(), pName) != 0)
    {
        pEditBox->SetText(pName);
        pEditBox->BurstGlitter(true);
    }
    pEditBox->SetText(pName);
}

// An arrow button is enabled exactly while the list can move one segment its way, so at the first
// name the up button goes dead. Needs calling again after the list has moved.
void GameInterface::FollowNameList(ScrollSystem* pList, Button* pUp, Button* pDown)
{
    SetButtonEnabled(pUp, pList->CanScroll(SCROLL_BACK, 1));
    SetButtonEnabled(pDown, pList->CanScroll(SCROLL_FORWARD, 1));
}

// Reacts to the release of the left button, at the position stored by the last Update. The borders
// are outside the area: x 281, y 11 counts as a hit, x 280 does not.
bool GameInterface::ClickedNameArea()
{
    if (!Input_Released(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT))
        return false;
    const float* pMouse = GetMousePosition();
    return pMouse[0] > NAME_AREA_LEFT && pMouse[0] < NAME_AREA_RIGHT && pMouse[1] > NAME_AREA_TOP &&
           pMouse[1] < NAME_AREA_BOTTOM;
}

// IsDisabled equal to bEnabled means that the button is in the opposite of the wanted state, and
// SetDisabled is called just then. For example, a disabled button with bEnabled true gets
// SetDisabled(false); calling again changes nothing.
void GameInterface::SetButtonEnabled(Button* pButton, bool bEnabled)
{
    if (pButton && pButton->IsDisabled() == bEnabled)
        pButton->SetDisabled(!bEnabled);
}

bool GameInterface::IsVoicePlaying()
{
    return Sound_IsVoicePlaying(GetVoiceHandle());
}

// Bank ids of 1 and below are left alone, so passing 0 or a negative id does nothing.
void GameInterface::UnloadVoiceBank(int32 bank)
{
    if (bank > 1)
        Sound_UnloadBank(bank);
}

static Object* GameInterface_AddObject(const char* pName, float x, float y)
{
    return GameInterface::AddPicture(pName, x, y);
}

void GameInterface::Init()
{
    // Has to come first: it sets the manager and picture pointers to NULL and would lose whatever
    // was created before it.
    Clear();
    GameInterface* p = Get();
    p->objectManager = new (std::nothrow) ObjectManager();
    WARNING(p->objectManager != NULL, "Could not allocate memory for Object Manager");
    p->objectManager->Init(GAMEINTERFACE_OBJECTS_FILE, NULL, GAMEINTERFACE_MAX_OBJECTS);
    p->buttonManager = new (std::nothrow) ButtonManager();
    WARNING(p->buttonManager != NULL, "Could not allocate memory for the button manager");
    p->buttonManager->Init(GAMEINTERFACE_BUTTONS_FILE, GAMEINTERFACE_BUTTON_OBJECTS_FILE, GAMEINTERFACE_MAX_BUTTONS);

    // The pictures are added through the object manager, so it must be initialised by now.
    p->cursor = GameInterface_AddObject("mouse_cursor_01", 0.0f, 0.0f);
    // "%.2d" pads the number to two digits: picture 0 is "backdrop_01_00" and picture 5 is
    // "backdrop_01_05".
    for (int32 i = 0; i < GAMEINTERFACE_BACKDROPS; i++)
        p->backdrops[i] = GameInterface_AddObject(Str_Printf("backdrop_01_%.2d", i), BACKDROP_POSITIONS[i][0],
                                                  BACKDROP_POSITIONS[i][1]);
    for (int32 i = 0; i < GAMEINTERFACE_BORDERS; i++)
        p->borders[i] =
            GameInterface_AddObject(Str_Printf("border_01_%.2d", i), BORDER_POSITIONS[i][0], BORDER_POSITIONS[i][1]);
    p->loadingChecker = GameInterface_AddObject("loading_checker", 0.0f, 0.0f);

    // The view first: the trail places its first point on it.
    new (&p->view) View();
    MouseTrail::InitType();
    p->mouseTrail.Create();
    p->animScript.Init(SHELL_SKATER_ANIMATION);
    // Masks are switched off when the adapter's description contains both "Intel" and "810", in
    // that spelling but at any place, so a longer number with 810 in it matches too. The
    // description has to be filled in before Init runs.
    p->masksAllowed =
        !(std::strstr(gAdapterIdentifier.Description, "Intel") && std::strstr(gAdapterIdentifier.Description, "810"));
}

// Tests pInstance directly, since Get would create an instance merely to destroy it. The unload
// calls below still go through Get and therefore need pInstance set until the end.
void GameInterface::Deinit()
{
    if (!pInstance)
        return;
    GameInterface* p = pInstance;
    for (int32 level = 0; level < SHELL_LEVELS; level++)
        UnloadLevelModels(level);
    for (int32 skater = 0; skater < SHELL_SKATERS; skater++)
        UnloadSkaterModel(skater);
    // Props are objects of the object manager, so they must be removed while that manager still
    // exists.
    for (int32 id = 0; id < SHELL_USER_PROPS; id++)
        UnloadUserProp(id);
    p->animScript.Destroy();
    if (p->buttonManager)
    {
        p->buttonManager->Deinit();
        delete p->buttonManager;
        p->buttonManager = NULL;
    }
    p->mouseTrail.Release();
    StopMusic();
    if (p->objectManager)
    {
        p->objectManager->Deinit();
        delete p->objectManager;
        p->objectManager = NULL;
    }
    ::operator delete(pInstance);
    // A later Get starts over with a new zeroed instance, whose managers are NULL until Init runs
    // again.
    pInstance = NULL;
}

ObjectManager* GameInterface::GetObjectManager()
{
    return Get()->objectManager;
}
ButtonManager* GameInterface::GetButtonManager()
{
    return Get()->buttonManager;
}
// The address is valid at any time, but the view behind it is just zero bytes until Init has
// constructed it.
View* GameInterface::GetView()
{
    return &Get()->view;
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

static void GameInterface_DrawObjects(Object* const* objects, int32 count)
{
    for (int32 i = 0; i < count; i++)
        if (objects[i])
            objects[i]->Draw();
}

void GameInterface::DrawBackdrop()
{
    GameInterface_DrawObjects(Get()->backdrops, GAMEINTERFACE_BACKDROPS);
}

void GameInterface::DrawBorders()
{
    GameInterface_DrawObjects(Get()->borders, GAMEINTERFACE_BORDERS);
}

void GameInterface::DrawCheckerOverlay()
{
    Object* pChecker = Get()->loadingChecker;
    if (!pChecker)
        return;
    // One object is moved and drawn again for every tile: 20 columns by 15 rows make 300 draws to
    // cover 640 x 480. It is left standing at the last tile, (608, 448).
    for (int32 y = 0; y < 480; y += GAMEINTERFACE_CHECKER_SIZE)
        for (int32 x = 0; x < 640; x += GAMEINTERFACE_CHECKER_SIZE)
        {
            const Vector position = {(float)x, (float)y, 0.0f, 0.0f};
            pChecker->SetSubObjectPosition(&position, 0);
            pChecker->Draw();
        }
}

void GameInterface::DrawCursor()
{
    GameInterface* p = Get();
    if (p->cursorVisible && p->cursor)
        p->cursor->Draw();
}

void GameInterface::DrawButtons()
{
    GameInterface* p = Get();
    if (p->buttonManager)
        p->buttonManager->Draw();
}

// ---------------------------------------------------------------------------------------------------------------
// The update step

static bool GameInterface_IsPlaying(voiceCode code)
{
    return Sound_IsVoicePlaying(code);
}

// dt is in seconds. The order of the sound steps matters: the cut line fades, an ended line is
// dropped, a click may cut the current line, the queued line starts, and then the screen change
// looks at what is still playing. The fades move one step per call whatever dt is, so their length
// depends on the call rate.
void GameInterface::Update(float dt)
{
    GameInterface* p = Get();
    if (p->cursorVisible)
    {
        // The old position is saved before the new one is read, which lets HasMouseMoved compare
        // two successive steps. While the cursor is hidden both positions stay frozen.
        std::memcpy(p->previousCursorPosition, p->cursorPosition, sizeof(p->cursorPosition));
        p->cursorPosition[0] = (float)Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_X);
        p->cursorPosition[1] = (float)Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_Y);
        if (p->cursor)
            p->cursor->SetSubObjectPosition((const Vector*)p->cursorPosition, 0);
    }
    if (p->objectManager)
        p->objectManager->Update(dt, NULL, 0);
    if (p->buttonManager)
        p->buttonManager->Update(dt);
    if (p->mouseTrailOn)
        p->mouseTrail.Update();

    // Mouse movement and speech hold the timer at its full time. An expired timer is refilled here
    // as well: since dt is subtracted at the end of Update, a value of 0 or less can be seen from
    // outside just until the next call.
    if (HasMouseMoved() || GameInterface_IsPlaying(p->voiceHandle) || p->idleTimer <= 0.0f)
        p->idleTimer = GAMEINTERFACE_IDLE_TIME;
    if (GameInterface_IsPlaying(p->voiceCut))
    {
        VoiceFade(p->voiceCut, GAMEINTERFACE_FADE_OUT);
        p->voiceTime = 0.0f;
    }
    if (GameInterface_IsPlaying(p->fadeSound))
        FadeSound(p->fadeSound, p->fadeMode);
    // Comes after the fade, which may have stopped the line a moment ago. Dropping the handles
    // here lets a queued line start in this same call.
    if (!GameInterface_IsPlaying(p->voiceHandle))
    {
        p->voiceHandle = p->voiceCut = 0;
        p->currentVoice = 0;
    }
    // A click while a screen change is waiting cuts the spoken line short. The fade begins with
    // the next Update, because the fading step lies above.
    if (GameInterface_IsPlaying(p->voiceHandle) && p->nextScreen &&
        Input_Released(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT))
        p->voiceCut = p->voiceHandle;
    // The queue holds a single line, and it waits until nothing is being spoken. It is emptied as
    // the line starts, or the same line would play again afterwards.
    if (!GameInterface_IsPlaying(p->voiceHandle) && p->queuedVoice)
    {
        p->voiceHandle = Sound_PlayV(p->queuedVoice, GAMEINTERFACE_VOICE_MAX, GAMEINTERFACE_VOICE_MAX);
        p->currentVoice = p->queuedVoice;
        p->queuedVoice = 0;
        p->voiceTime = 0.0f;
    }

    // The countdown stays at its full time until a screen is requested, so every request gets the
    // whole wait.
    if (!p->nextScreen)
        p->screenChangeDelay = GAMEINTERFACE_SCREEN_CHANGE_WAIT;
    else
        p->screenChangeDelay -= dt;
    if (p->nextScreen)
    {
        bool bSound = GameInterface_IsPlaying(p->voiceHandle) || GameInterface_IsPlaying(p->voiceCut) ||
                      GameInterface_IsPlaying(p->applauseHandle) || GameInterface_IsPlaying(p->fadeSound);
        // "Credits" ignores the countdown and waits until the sounds have ended.
        bool bWaitsForSilence = FileSys_CompareNames(p->nextScreen, "Credits") == 0;
        // Silence allows the change at once. Otherwise a sound can delay other screens until the
        // countdown reaches 0, so a long or looping sound cannot hold them back for good.
        if (!bSound || (p->screenChangeDelay <= 0.0f && !bWaitsForSilence))
            SwitchScreen(p->nextScreen);
    }
    p->idleTimer -= dt;
}

// When the named screen is already active nothing happens at all, and a pending request stays as
// it is.
void GameInterface::SwitchScreen(const char* name)
{
    GameInterface* p = Get();
    Screen* pActive = ScreenManager::Get()->pActiveScreen;
    if (pActive && FileSys_CompareNames(pActive->name, name) == 0)
        return;
    // Cleared before SwitchTo, so a request made during that call is not wiped out. Update passes
    // this very pointer as name; the parameter keeps its own copy of it.
    p->nextScreen = NULL;
    ScreenManager::SwitchTo(name);
    // Done after SwitchTo, so the cursor ends up hidden whatever happened during the switch. It
    // stays hidden, and the mouse unread, until SetCursorVisible(true).
    p->cursorVisible = 0;
    p->cursorFlag = 1;
    p->cursorPosition[0] = p->cursorPosition[1] = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Voice lines and effect sounds

// The exact product of the volume and the float factor, truncated: 10 x 0.9f gives 8.
static int32 GameInterface_Scale(int32 volume, float factor)
{
    // Double holds the product of a small integer and a float exactly. In float arithmetic 10 x
    // 0.9f would round up to 9 and the fade would run differently.
    return (int32)((double)volume * (double)factor);
}

// Zero is lifted to 1 first, as tripling 0 would go nowhere. From silence the steps are 3, 9, 27,
// 81, 243, 255 for voices and 3, 9, 27, 63 for effects.
static int32 GameInterface_FadeInStep(int32 volume, int32 max)
{
    if (volume < 1)
        volume = 1;
    volume *= GAMEINTERFACE_FADE_IN_FACTOR;
    return volume > max ? max : volume;
}

void GameInterface::VoiceFade(voiceCode code, int32 mode)
{
    GameInterface* p = Get();
    uint8 left = 0, right = 0;
    Sound_GetVolume(code, &left, &right);
    // Widened to int32 before the arithmetic: 243 x 3 is 729, which a uint8 could not hold.
    int32 l = left, r = right;
    if (mode == GAMEINTERFACE_FADE_IN)
    {
        l = GameInterface_FadeInStep(l, GAMEINTERFACE_VOICE_MAX);
        r = GameInterface_FadeInStep(r, GAMEINTERFACE_VOICE_MAX);
    }
    else
    {
        l = GameInterface_Scale(l, GAMEINTERFACE_VOICE_FADE_OUT);
        r = GameInterface_Scale(r, GAMEINTERFACE_VOICE_FADE_OUT);
    }
    Sound_SetVolume(code, l, r);
    // Both channels must be at 0 before the line is stopped. voiceHandle is not touched here;
    // Update clears it when it finds the line no longer playing.
    if (l == 0 && r == 0)
    {
        Sound_Stop(code);
        p->voiceCut = 0;
        p->currentVoice = 0;
    }
    // Back at full volume, the line no longer counts as being cut.
    if (l == GAMEINTERFACE_VOICE_MAX && r == GAMEINTERFACE_VOICE_MAX)
        p->voiceCut = 0;
}

// The counterpart of VoiceFade for effect sounds, with 63 as the top volume. Clearing fadeSound
// and fadeMode at either end is what stops Update from calling it again.
void GameInterface::FadeSound(voiceCode code, int32 mode)
{
    GameInterface* p = Get();
    uint8 left = 0, right = 0;
    Sound_GetVolume(code, &left, &right);
    int32 l = left, r = right;
    if (mode == GAMEINTERFACE_FADE_IN)
    {
        l = GameInterface_FadeInStep(l, GAMEINTERFACE_EFFECT_MAX);
        r = GameInterface_FadeInStep(r, GAMEINTERFACE_EFFECT_MAX);
        if (l == GAMEINTERFACE_EFFECT_MAX && r == GAMEINTERFACE_EFFECT_MAX)
        {
            p->fadeMode = 0;
            p->fadeSound = 0;
        }
    }
    else
    {
        // Takes one off each channel that is above 0: 63 x 0.9999999f is just under 63 and
        // truncates to 62. A sound at 63 therefore needs 63 calls to fall silent.
        l = GameInterface_Scale(l, GAMEINTERFACE_EFFECT_FADE_OUT);
        r = GameInterface_Scale(r, GAMEINTERFACE_EFFECT_FADE_OUT);
        if (l == 0 && r == 0)
        {
            p->fadeMode = 0;
            p->fadeSound = 0;
            Sound_Stop(code);
        }
    }
    Sound_SetVolume(code, l, r);
}

// Replaces a line that is still waiting. 0 empties the queue, and Update decides when the line
// starts.
void GameInterface::QueueVoice(int32 soundId)
{
    Get()->queuedVoice = soundId;
}
int32 GameInterface::GetQueuedVoice()
{
    return Get()->queuedVoice;
}
void GameInterface::SetVoiceHandle(voiceCode code)
{
    Get()->voiceHandle = code;
}
voiceCode GameInterface::GetVoiceHandle()
{
    return Get()->voiceHandle;
}
// A playing sound set here is faded out by the following Update calls and then stopped.
void GameInterface::SetVoiceCut(voiceCode code)
{
    Get()->voiceCut = code;
}
voiceCode GameInterface::GetVoiceCut()
{
    return Get()->voiceCut;
}
void GameInterface::SetCurrentVoice(int32 soundId)
{
    Get()->currentVoice = soundId;
}
int32 GameInterface::GetCurrentVoice()
{
    return Get()->currentVoice;
}

// ---------------------------------------------------------------------------------------------------------------
// Music

void GameInterface::PlayMusic(const char* name, bool bLoop, int32 startPosition)
{
    Sound_PlayStream(name, bLoop, startPosition);
    // Only the pointer is kept, so the text has to live for as long as GetMusicName may be asked
    // for it.
    Get()->musicName = name;
}

// step is signed. Arriving at 0 ends a fade-out and arriving at the maximum ends a fade-in; each
// end clears just its own flag, so a music start that is pending survives the fade-out before it.
void GameInterface::StepMusicVolume(int32 step)
{
    GameInterface* p = Get();
    int32 volume = Sound_GetStreamVolume() + step;
    if (volume < 1)
    {
        Sound_SetStreamVolume(0);
        p->musicFadingOut = 0;
    }
    else if (volume >= GAMEINTERFACE_MUSIC_MAX_VOLUME)
    {
        Sound_SetStreamVolume(GAMEINTERFACE_MUSIC_MAX_VOLUME);
        p->musicFadingIn = 0;
    }
    else
        Sound_SetStreamVolume(volume);
}

// Does one thing per call, in this priority: fade out, start the pending track, fade in. Callers
// repeat it with a negative outStep and a positive inStep. After a finished fade-out the volume is
// 0 with no flag set, so one call marks fade-out and start, the next ends that fade at once, the
// third plays the track and the following ones raise the volume.
void GameInterface::UpdateMusic(const char* name, bool bLoop, int32 startPosition, int32 outStep, int32 inStep)
{
    GameInterface* p = Get();
    if (p->musicFadingOut)
        StepMusicVolume(outStep);
    else if (p->musicStartPending)
    {
        PlayMusic(name, bLoop, startPosition);
        SetMusicFadeIn(true);
    }
    else if (p->musicFadingIn)
        StepMusicVolume(inStep);
    else if (Sound_GetStreamVolume() == 0)
    {
        // Both flags are set together on purpose: the fade-out is served first, and the pending
        // start takes effect when it has ended.
        p->musicFadingOut = 1;
        p->musicStartPending = 1;
        p->musicFadingIn = 0;
    }
}

bool GameInterface::IsMusicPlaying()
{
    return Sound_IsStreamPlaying();
}
void GameInterface::StopMusic()
{
    Sound_StopStream();
}
int32 GameInterface::GetMusicVolume()
{
    return Sound_GetStreamVolume();
}

// Gives the file name of the music for the current profile's routine, or "" without a profile or
// with a song out of range. The name lies inside the level data of GameData and is gone once that
// is freed.
const char* GameInterface::GetRoutineMusic()
{
    PlayerData* pPlayer = GameData::GetPlayer(GameData::GetCurrentPlayer());
    if (!pPlayer)
        return "";
    // Practice takes the level's first track, whatever song the profile has chosen.
    if (pPlayer->mode == PLAYERMODE_PRACTICE)
        return GameData::GetLevel(pPlayer->level)->filenameMusic0;
    int32 level, track;
    if (pPlayer->mode == PLAYERMODE_EXHIBITION || pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE)
    {
        // Exhibition songs are numbered through all levels, three to a level: song 7 is level 7 /
        // 3 = 2 and track 7 % 3 = 1, its filenameMusic1.
        if (!GameInterface_CheckIndex("exhibitionSong", pPlayer->exhibitionSong,
                                      GameData::GetLevelCount() * GAMEINTERFACE_MUSIC_TRACKS))
            return "";
        level = pPlayer->exhibitionSong / GAMEINTERFACE_MUSIC_TRACKS;
        track = pPlayer->exhibitionSong % GAMEINTERFACE_MUSIC_TRACKS;
    }
    else
    {
        // The level is checked first because the second test already uses it as an index into
        // song; the short circuit keeps a bad level from getting that far.
        if (!GameInterface_CheckIndex("level", pPlayer->level, PLAYER_LEVELS) ||
            !GameInterface_CheckIndex("song", pPlayer->song[pPlayer->level], GAMEINTERFACE_MUSIC_TRACKS))
            return "";
        level = pPlayer->level;
        track = pPlayer->song[pPlayer->level];
    }
    LevelData* pLevel = GameData::GetLevel(level);
    const char* const tracks[GAMEINTERFACE_MUSIC_TRACKS] = {pLevel->filenameMusic0, pLevel->filenameMusic1,
                                                            pLevel->filenameMusic2};
    return tracks[track];
}

void GameInterface::SetMusicName(const char* name)
{
    Get()->musicName = name;
}
const char* GameInterface::GetMusicName()
{
    return Get()->musicName;
}
// With true, just this flag remains set. False is not a plain clear: it sets the other two flags,
// and the next UpdateMusic starts a track.
void GameInterface::SetMusicFadeOut(bool b)
{
    GameInterface* p = Get();
    p->musicFadingOut = b;
    p->musicFadingIn = p->musicStartPending = !b;
}
bool GameInterface::IsMusicFadingOut()
{
    return Get()->musicFadingOut != 0;
}
// Works the same way: true also cancels a fade-out and a pending start, while false sets both, so
// UpdateMusic fades out and then starts a track.
void GameInterface::SetMusicFadeIn(bool b)
{
    GameInterface* p = Get();
    p->musicFadingIn = b;
    p->musicFadingOut = p->musicStartPending = !b;
}
bool GameInterface::IsMusicFadingIn()
{
    return Get()->musicFadingIn != 0;
}
// True makes the next UpdateMusic start its track without fading out first; false sets both fade
// flags, of which the fade-out is served first.
void GameInterface::SetMusicStartPending(bool b)
{
    GameInterface* p = Get();
    p->musicStartPending = b;
    p->musicFadingOut = p->musicFadingIn = !b;
}
bool GameInterface::IsMusicStartPending()
{
    return Get()->musicStartPending != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Screen requests, the cursor and plain fields

void GameInterface::SetNextScreen(const char* name)
{
    // Just a request: Update makes the change when the sounds allow it, and NULL withdraws it. The
    // pointer is kept and not the text, so a string literal or other lasting text is needed.
    Get()->nextScreen = name;
}
const char* GameInterface::GetNextScreen()
{
    return Get()->nextScreen;
}

// Points at the live position, not at a copy, so the values change with the next Update or
// SwitchScreen.
float* GameInterface::GetMousePosition()
{
    return Get()->cursorPosition;
}
bool GameInterface::HasMouseMoved()
{
    GameInterface* p = Get();
    return p->cursorPosition[0] != p->previousCursorPosition[0] || p->cursorPosition[1] != p->previousCursorPosition[1];
}
// Hiding the cursor also stops Update from reading the mouse position, not merely from drawing it.
void GameInterface::SetCursorVisible(bool bVisible)
{
    Get()->cursorVisible = bVisible;
}
bool GameInterface::IsCursorVisible()
{
    return Get()->cursorVisible != 0;
}
void GameInterface::SetCursorFlag(bool bFlag)
{
    Get()->cursorFlag = bFlag;
}
void GameInterface::SetMouseTrail(bool bOn)
{
    Get()->mouseTrailOn = bOn;
}
bool GameInterface::IsMouseTrailOn()
{
    return Get()->mouseTrailOn != 0;
}
void GameInterface::ResetMouseTrail()
{
    Get()->mouseTrail.Reset();
}
// Decided once in Init from the graphics adapter; 1 before that.
bool GameInterface::AreMasksAllowed()
{
    return Get()->masksAllowed != 0;
}
void GameInterface::SetPauseResult(int32 result)
{
    Get()->pauseResult = result;
}
int32 GameInterface::GetPauseResult()
{
    return Get()->pauseResult;
}
void GameInterface::SetScreenState(int32 state)
{
    Get()->screenState = state;
}
int32 GameInterface::GetScreenState()
{
    return Get()->screenState;
}
void GameInterface::SetButtonPressed(bool bPressed)
{
    Get()->buttonPressed = bPressed;
}
bool GameInterface::IsButtonPressed()
{
    return Get()->buttonPressed != 0;
}
void GameInterface::SetOpeningVoiceQueued(bool bQueued)
{
    Get()->openingVoiceQueued = bQueued;
}
bool GameInterface::IsOpeningVoiceQueued()
{
    return Get()->openingVoiceQueued != 0;
}
void GameInterface::SetEndLineQueued(bool bQueued)
{
    Get()->endLineQueued = bQueued;
}
bool GameInterface::IsEndLineQueued()
{
    return Get()->endLineQueued != 0;
}
void GameInterface::SetSparkleSound(voiceCode code)
{
    Get()->sparkleSound = code;
}
voiceCode GameInterface::GetSparkleSound()
{
    return Get()->sparkleSound;
}
// While this sound plays, Update holds back a requested screen change.
void GameInterface::SetApplauseHandle(voiceCode code)
{
    Get()->applauseHandle = code;
}
voiceCode GameInterface::GetApplauseHandle()
{
    return Get()->applauseHandle;
}
// Update moves this sound one step per call in the direction given by the fade mode, so both have
// to be set. They return to 0 when the fade is finished.
void GameInterface::SetFadeSound(voiceCode code)
{
    Get()->fadeSound = code;
}
voiceCode GameInterface::GetFadeSound()
{
    return Get()->fadeSound;
}
void GameInterface::SetFadeMode(int32 mode)
{
    Get()->fadeMode = mode;
}
int32 GameInterface::GetFadeMode()
{
    return Get()->fadeMode;
}
void GameInterface::SetIdleTimer(float seconds)
{
    Get()->idleTimer = seconds;
}
float GameInterface::GetIdleTimer()
{
    return Get()->idleTimer;
}
// Update resets this to 0 when a line starts or is being cut, but does not count it up; that is
// left to the callers.
void GameInterface::SetVoiceTime(float seconds)
{
    Get()->voiceTime = seconds;
}
float GameInterface::GetVoiceTime()
{
    return Get()->voiceTime;
}

// ---------------------------------------------------------------------------------------------------------------
// The model cache

static const char* const SKATER_MODEL_NAMES[SHELL_SKATERS] = {"act_01_solvie", "act_02_kestine", "act_03_avrine"};
// The three name tables share the skater index, so a skater has to stand at the same place in each
// of them.
static const char* const SKATER_REFLECTION_NAMES[SHELL_SKATERS] = {"act_01_reflection", "act_02_reflection",
                                                                   "act_03_reflection"};
static const char* const SKATER_MATERIAL_NAMES[SHELL_SKATERS] = {"solvie", "kestine", "avrine"};
#define SHELL_ICE_MATERIAL "scene_02_ice"
#define SHELL_COSTUME_COLOURS 5                // colours of each costume style
#define SHELL_PROFILE_FIELD_OF_VIEW 0.6283185f // pi / 5
#define SHELL_DEFAULT_FIELD_OF_VIEW 0.7853982f // pi / 4

// Accessory sub-objects by bit.
static const char* const ACCESSORY_NAMES[] = {"a_ponytail", "a_flower", "a_hat", "a_beret", "a_tiara", "a_bun"};

static bool GameInterface_CheckLevel(int32 level)
{
    return GameInterface_CheckIndex("level", level, SHELL_LEVELS);
}

static bool GameInterface_CheckSkater(int32 skater)
{
    return GameInterface_CheckIndex("skater", skater, SHELL_SKATERS);
}

// pFormat must hold exactly one %s, for the model's name. A failed load still returns NULL to the
// caller.
static Model* GameInterface_CreateModel(const char* pName, const char* pAnimName, const char* pFormat)
{
    Model* pModel = Model::Create(pName, pAnimName);
    WARNING(pModel != NULL, Str_Printf(pFormat, pName));
    return pModel;
}

void GameInterface::LoadLevelModels(int32 level)
{
    if (!GameInterface_CheckLevel(level))
        return;
    Model** slots = Get()->levelModels[level];
    // The rink slot stands for the whole level: once it is filled, further calls return at once
    // and nothing is loaded twice.
    if (slots[SHELL_SLOT_RINK])
        return;
    LevelData* pLevel = GameData::GetLevel(level);
    WARNING(pLevel != NULL, "Could not retrieve level data");
    if (!pLevel)
        return;
    slots[SHELL_SLOT_RINK] = GameInterface_CreateModel(pLevel->filenameRink, NULL, "Could not load model %s");
    // Barrier and sky are optional. An empty name leaves the slot NULL, and DrawLevel then passes
    // over it.
    if (pLevel->filenameBarrier[0])
        slots[SHELL_SLOT_BARRIER] = GameInterface_CreateModel(pLevel->filenameBarrier, NULL, "Could not load model %s");
    if (pLevel->filenameSky[0])
        slots[SHELL_SLOT_SKY] = GameInterface_CreateModel(pLevel->filenameSky, NULL, "Could not load model %s");
}

// Safe to repeat and to call for a level that was not loaded, as Deinit does for every level.
void GameInterface::UnloadLevelModels(int32 level)
{
    if (!GameInterface_CheckLevel(level))
        return;
    for (Model*& pModel : Get()->levelModels[level])
    {
        if (pModel)
            pModel->Destroy();
        pModel = NULL;
    }
}

// NULL means either a bad index or a slot that is not loaded. The cache keeps ownership, so
// callers must not destroy the model.
Model* GameInterface::GetLevelModel(int32 level, int32 slot)
{
    if (!GameInterface_CheckLevel(level) || !GameInterface_CheckIndex("slot", slot, SHELL_LEVEL_SLOTS))
        return NULL;
    return Get()->levelModels[level][slot];
}

// Gives the ice an even grey and then lights it from two points, 30 units to either side of the
// centre along z, each with its own colour. The material is created here just to name the part of
// the rink to be coloured, and is released at the end. pRink must not be NULL, whereas pPlayer may
// be.
void GameInterface::LightIce(PlayerData* pPlayer, Model* pRink)
{
    Material* pIce = Material::Create(SHELL_ICE_MATERIAL);
    static const float BASE[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    pRink->SetVertexColour(BASE, pIce);
    LightList* pLights = LightList::Create(3, pRink->GetSubObject(-1));

    float colourA[4] = {0.2f, 0.4f, 1.0f, 0.0f};
    float colourB[4] = {0.2f, 0.4f, 1.0f, 0.0f};
    int32 current = GameData::GetCurrentPlayer();
    // Two records are involved: the mode is read from the current profile, but the colour set from
    // pPlayer, which may be a different record.
    bool bProfile = current >= 0 && current < GameData::GetPlayerCount();
    // Without a record to take the colour set from, the ice stays blue.
    if (bProfile && pPlayer && GameData::GetPlayer(current)->mode != PLAYERMODE_PRACTICE)
    {
        GameData::GetIceColour(colourA, pPlayer->iceColourSet, 0);
        GameData::GetIceColour(colourB, pPlayer->iceColourSet, 1);
    }
    const float* const colours[2] = {colourA, colourB};
    const Vector positions[2] = {{0.0f, 0.0f, -30.0f, 0.0f}, {0.0f, 0.0f, 30.0f, 0.0f}};
    for (int32 i = 0; i < 2; i++)
    {
        PointLightParams params = {colours[i][0], colours[i][1], colours[i][2], 1.0f, 60.0f, 1};
        LightList::AddLight(pLights, &positions[i], &params);
    }
    pRink->ApplyPointLights(pLights, pIce);
    LightList::Destroy(pLights);
    pIce->Destroy();
}

void GameInterface::LoadSkaterModel(int32 skater)
{
    if (!GameInterface_CheckSkater(skater))
        return;
    GameInterface* p = Get();
    Model** models = p->skaterModels[skater];
    // Model and reflection are loaded as a pair, so either one counts as already loaded.
    if (models[0] || models[1])
        return;
    models[0] =
        GameInterface_CreateModel(SKATER_MODEL_NAMES[skater], SHELL_SKATER_ANIMATION, "Could not load model %s");
    models[1] = GameInterface_CreateModel(SKATER_REFLECTION_NAMES[skater], SHELL_SKATER_ANIMATION,
                                          "Could not load model reflection %s");
    // The x letters are literal: skater 0 gets "solvie_s0x_c0x". This is the default material,
    // whose texture SetCostume exchanges.
    Material* pMaterial = Material::Create(Str_Printf("%s_s0x_c0x", SKATER_MATERIAL_NAMES[skater]));
    WARNING(pMaterial != NULL, "Could not load material");
    p->defaultCostumeMaterials[skater] = pMaterial;
    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (models[0])
        models[0]->SetVertexColour(WHITE, NULL);
}

// Frees the model, its reflection, the default material and the costume material, and empties
// their slots, after which LoadSkaterModel can fill them again.
void GameInterface::UnloadSkaterModel(int32 skater)
{
    if (!GameInterface_CheckSkater(skater))
        return;
    GameInterface* p = Get();
    for (Model*& pModel : p->skaterModels[skater])
    {
        if (pModel)
            pModel->Destroy();
        pModel = NULL;
    }
    Material** materials[2] = {&p->defaultCostumeMaterials[skater], &p->costumeMaterials[skater]};
    for (Material** ppMaterial : materials)
    {
        if (*ppMaterial)
            (*ppMaterial)->Destroy();
        *ppMaterial = NULL;
    }
}

// which is 0 for the skater and 1 for the reflection.
Model* GameInterface::GetSkaterModel(int32 skater, int32 which)
{
    if (!GameInterface_CheckSkater(skater) || !GameInterface_CheckIndex("which", which, 2))
        return NULL;
    return Get()->skaterModels[skater][which];
}

// The accessory bits of the shown costume.
static int32 GameInterface_GetAccessories()
{
    int32 current = GameData::GetCurrentPlayer();
    // The fallback 1 has just bit 0 set, which is "a_ponytail" alone; the failed checks below
    // return it too.
    if (current < 0 || current >= GameData::GetPlayerCount())
        return 1;
    PlayerData* pProfile = GameData::GetPlayer(current);
    // Kept before the profile may be swapped: in a replay the skater and costume come from the
    // recorded player, but the mode remains that of the current profile.
    int32 mode = pProfile->mode;
    if (mode == PLAYERMODE_REPLAY)
        pProfile = &Replay::GetTemporaryHeader()->player;
    // Modes not handled below, practice among them, use the accessories of costume 0.
    int32 costume = 0;
    if (mode == PLAYERMODE_EXHIBITION || mode == PLAYERMODE_EXHIBITION_COMPLETE || mode == PLAYERMODE_REPLAY)
    {
        if (!GameInterface_CheckSkater(pProfile->skater))
            return 1;
        costume = pProfile->exhibitionCostume[pProfile->skater];
    }
    else if (mode == PLAYERMODE_SHOW)
    {
        if (!GameInterface_CheckLevel(pProfile->level) || !GameInterface_CheckSkater(pProfile->skater))
            return 1;
        // The show stores a colour per level and skater, and a level has five costumes: level 2
        // with choice 3 is costume 3 + 2 x 5 = 13. The exhibition costume above is already such an
        // overall number.
        costume = pProfile->costume[pProfile->level][pProfile->skater] + pProfile->level * 5;
    }
    if (!GameInterface_CheckIndex("costume", costume, COSTUME_COUNT))
        return 1;
    return COSTUME_ACCESSORIES[costume];
}

// Switches every listed accessory on or off, so those of an earlier costume disappear. Bits 5
// (binary 101) show "a_ponytail" and "a_hat" and hide the other four.
void GameInterface::SetAccessory(Model* pSkaterModel)
{
    int32 bits = GameInterface_GetAccessories();
    for (int32 bit = 0; bit < (int32)(sizeof(ACCESSORY_NAMES) / sizeof(ACCESSORY_NAMES[0])); bit++)
    {
        int32 index = pSkaterModel->GetSubObjectIndex(ACCESSORY_NAMES[bit]);
        pSkaterModel->EnableSubObject(index, (bits >> bit) & 1);
    }
}

VNAnimScript* GameInterface::GetAnimScript()
{
    return &Get()->animScript;
}

// Changes the look by exchanging the texture of the default material; the model is not touched.
// costumeId -1 takes the texture off. LoadSkaterModel must have run, since nothing can be dressed
// without a default material.
void GameInterface::SetCostume(int32 skater, int32 costumeId)
{
    if (!GameInterface_CheckSkater(skater) ||
        (costumeId != -1 && !GameInterface_CheckIndex("costume", costumeId, COSTUME_COUNT)))
        return;
    GameInterface* p = Get();
    Material* pDefault = p->defaultCostumeMaterials[skater];
    if (p->costumeMaterials[skater])
        p->costumeMaterials[skater]->Destroy();
    p->costumeMaterials[skater] = NULL;
    if (!pDefault)
        return;
    if (costumeId == -1)
    {
        pDefault->SetTexture(NULL);
        return;
    }
    // Costumes run through five colours per style, and both numbers in the name start at 1:
    // costume 7 is style 7 / 5 + 1 = 2 and colour 7 % 5 + 1 = 3, so skater 1 gets
    // "kestine_s02_c03".
    int32 style = costumeId / SHELL_COSTUME_COLOURS + 1;
    int32 colour = costumeId % SHELL_COSTUME_COLOURS + 1;
    Material* pCostume = Material::Create(Str_Printf("%s_s%.2d_c%.2d", SKATER_MATERIAL_NAMES[skater], style, colour));
    WARNING(pCostume != NULL, "Could not load material");
    if (!pCostume)
        return;
    // Kept in the cache because the default material goes on using its texture. The next
    // SetCostume or UnloadSkaterModel destroys it.
    p->costumeMaterials[skater] = pCostume;
    pDefault->SetTexture(pCostume->pCurrentTexture ? pCostume->pCurrentTexture : pCostume->pTexture);
}

// Makes the shell's view current, clears depth and picture, and sets projection, fog and light for
// the level. The level records are read without a check, so GameData has to be loaded first.
void GameInterface::SetupView()
{
    View* pView = &Get()->view;
    pView->Use();
    View_ClearZBuffer();
    View_Clear(0, 0, 0, 0);
    pView->SetWorldMatrix(NULL);
    int32 current = GameData::GetCurrentPlayer();
    // With a profile, its level supplies the planes and fog, seen at 36 degrees; without one,
    // level 0 serves at 45 degrees.
    if (current >= 0 && current < GameData::GetPlayerCount())
    {
        LevelData* pLevel = GameData::GetLevel(GameData::GetCurrentLevel());
        pView->SetProjection(SHELL_PROFILE_FIELD_OF_VIEW, pLevel->planeNear, pLevel->planeFar);
        pView->SetFogRange(pLevel->fogNear, pLevel->fogFar);
    }
    else
    {
        LevelData* pLevel = GameData::GetLevel(0);
        pView->SetProjection(SHELL_DEFAULT_FIELD_OF_VIEW, pLevel->planeNear, pLevel->planeFar);
        pView->SetFogRange(pLevel->fogNear, pLevel->fogFar);
    }
    DirectLight* pLight = pView->pLight;
    pLight->SetAmbient(0.8f, 0.8f, 0.8f, 1.0f);
    // Written without a rebuild: they take effect at the next one.
    for (Vector& direction : pLight->directions)
        direction = {1.0f, 0.0f, 0.0f, 0.0f};
}

// Needs the rink and gives up without it, even if a sky is loaded. The order is sky, rink,
// barrier.
void GameInterface::DrawLevel(int32 level)
{
    if (!GameInterface_CheckLevel(level))
        return;
    Model** slots = Get()->levelModels[level];
    WARNING(slots[SHELL_SLOT_RINK] != NULL, "World model pointer is NULL");
    if (!slots[SHELL_SLOT_RINK])
        return;
    if (slots[SHELL_SLOT_SKY])
    {
        // The sky stands around the camera.
        slots[SHELL_SLOT_SKY]->SetPosition(&View_GetCurrent()->position);
        slots[SHELL_SLOT_SKY]->Draw(NULL);
    }
    slots[SHELL_SLOT_RINK]->Draw(NULL);
    if (slots[SHELL_SLOT_BARRIER])
        slots[SHELL_SLOT_BARRIER]->Draw(NULL);
}

static bool GameInterface_CheckProp(int32 id)
{
    return GameInterface_CheckIndex("prop", id, SHELL_USER_PROPS);
}

// Does nothing for a prop that is already loaded. The footprint is filled in just when the object
// has a model; otherwise it keeps its earlier values, which are 0 after Clear.
void GameInterface::LoadUserProp(int32 id)
{
    if (!GameInterface_CheckProp(id))
        return;
    UserProp* pProp = &Get()->userProps[id];
    if (pProp->object)
        return;
    // Group and number both count from 01, so id 0 is "userprop_01_01" and id
    // SHELL_PROPS_PER_GROUP is "userprop_02_01".
    const char* name = Str_Printf("userprop_%.2d_%.2d", id / SHELL_PROPS_PER_GROUP + 1, id % SHELL_PROPS_PER_GROUP + 1);
    pProp->object = GetObjectManager()->AddObject(name, name);
    WARNING(pProp->object != NULL, "Could not add object");
    Model* pModel = pProp->object ? pProp->object->GetModel() : NULL;
    if (pModel)
    {
        const ModelSubObject* pBounds = pModel->GetSubObject(-1);
        // The cast drops the fraction: a box 2.9 wide gives a footprint of 2.
        pProp->footprintX = (int32)pBounds->boxSize.x;
        pProp->footprintZ = (int32)pBounds->boxSize.z;
    }
}

// Clears the object but not the footprint, which can still be read afterwards.
void GameInterface::UnloadUserProp(int32 id)
{
    if (!GameInterface_CheckProp(id))
        return;
    UserProp* pProp = &Get()->userProps[id];
    if (!pProp->object)
        return;
    GetObjectManager()->RemoveObject(pProp->object);
    pProp->object = NULL;
}

// NULL stands for a bad id alone. For a prop that is not loaded the entry is returned with its
// object NULL, so callers have to test that as well.
UserProp* GameInterface::GetUserProp(int32 id)
{
    if (!GameInterface_CheckProp(id))
        return NULL;
    return &Get()->userProps[id];
}

// ---------------------------------------------------------------------------------------------------------------
// Pieces of the front-end screens

#define FRONTEND_PARTICLE_NEAR 4.0f
#define FRONTEND_PARTICLE_FAR 100.0f

// The language is put before the clip's name, as in "eng_hello" for language "eng" and clip
// "hello". A NULL clip gives 0, which QueueVoice takes as no line.
int32 GameInterface::FindVoice(const char* pClip)
{
    if (!pClip)
        return 0;
    return Sound_FindSound(Str_Printf("%s_%s", GameData::GetLanguage(), pClip));
}

// Bank names carry the same language prefix, so a changed language affects banks and clips loaded
// after it, not those already in memory.
int32 GameInterface::LoadVoiceBank(const char* pBank)
{
    return Sound_LoadBank(Str_Printf("%s_%s", GameData::GetLanguage(), pBank));
}

// From silence the track starts at full volume without a fade. If another track is playing, this
// just begins its fade-out, and the caller's UpdateMusic has to finish it and start the new one.
// With the front-end track already running nothing changes.
void GameInterface::StartFrontEndMusic()
{
    if (!IsMusicPlaying())
    {
        PlayMusic(GAMEINTERFACE_FRONTEND_MUSIC, true, 0);
        Sound_SetStreamVolume(GAMEINTERFACE_MUSIC_MAX_VOLUME);
        return;
    }
    // Compared by content, as the stored pointer may be another copy of the same name; it is NULL
    // when no name has been set.
    const char* pPlaying = GetMusicName();
    if (!pPlaying || std::strcmp(pPlaying, GAMEINTERFACE_FRONTEND_MUSIC) != 0)
        SetMusicFadeOut(true);
}

// Sets identity world and camera matrices with a near plane of 4 and a far plane of 100. The
// former projection and camera are not put back, so 3D drawing after this needs its view set up
// again. False means there is no current view and nothing was changed.
bool GameInterface::UseParticleView(float fieldOfView)
{
    View* pView = View_GetCurrent();
    if (!pView)
        return false;
    Matrix identity;
    identity.SetIdentity();
    pView->SetProjection(fieldOfView, FRONTEND_PARTICLE_NEAR, FRONTEND_PARTICLE_FAR);
    pView->SetWorldMatrix(&identity);
    pView->SetCamera(&identity);
    pView->UpdateTransforms();
    pView->Use();
    return true;
}

// Resets the bookkeeping for a new screen without stopping a sound. voiceHandle stays as it is, so
// a line still being spoken runs on and a newly queued one waits for it. A pending screen request
// is withdrawn too.
void GameInterface::ResetScreenVoices()
{
    SetApplauseHandle(0);
    SetVoiceCut(0);
    SetCurrentVoice(0);
    QueueVoice(0);
    SetOpeningVoiceQueued(false);
    SetIdleTimer(GAMEINTERFACE_IDLE_TIME);
    SetNextScreen(NULL);
}

// Keyboard, mouse and joystick: virtual-key codes for SDL's keys, the key and pointer state the message pump keeps
// from SDL's input events, and joystick 0 on SDL's first joystick.
#include <windows.h>
#include <mmsystem.h>

#include "Win32Local.h"
#include "Win32Test.h"

#include <SDL.h>

#include <cstring>

namespace
{
// SDL keycodes (letters and digits by layout, handled apart) and the virtual keys they stand for. Both Shift,
// Control and Alt keys have their side's code; messages carry the shared one.
const struct
{
    SDL_Keycode key;
    int vk;
} keyTable[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_LSHIFT},
    {SDLK_RSHIFT, VK_RSHIFT},
    {SDLK_LCTRL, VK_LCONTROL},
    {SDLK_RCTRL, VK_RCONTROL},
    {SDLK_LALT, VK_LMENU},
    {SDLK_RALT, VK_RMENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_0, VK_NUMPAD0},
    {SDLK_KP_1, VK_NUMPAD1},
    {SDLK_KP_2, VK_NUMPAD2},
    {SDLK_KP_3, VK_NUMPAD3},
    {SDLK_KP_4, VK_NUMPAD4},
    {SDLK_KP_5, VK_NUMPAD5},
    {SDLK_KP_6, VK_NUMPAD6},
    {SDLK_KP_7, VK_NUMPAD7},
    {SDLK_KP_8, VK_NUMPAD8},
    {SDLK_KP_9, VK_NUMPAD9},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_F1, VK_F1},
    {SDLK_F2, VK_F2},
    {SDLK_F3, VK_F3},
    {SDLK_F4, VK_F4},
    {SDLK_F5, VK_F5},
    {SDLK_F6, VK_F6},
    {SDLK_F7, VK_F7},
    {SDLK_F8, VK_F8},
    {SDLK_F9, VK_F9},
    {SDLK_F10, VK_F10},
    {SDLK_F11, VK_F11},
    {SDLK_F12, VK_F12},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

// Down state by virtual key (the sides of Shift, Control and Alt; the shared codes are made from them) and the
// toggle bits.
BYTE gKeyDown[256];
BYTE gToggled[256];
bool gbTogglesRead = false;
// The key each scancode went down as, so that its release lets go of the same key whatever the layout did since.
int gScancodeVk[SDL_NUM_SCANCODES];

HWND gMouseWindow = NULL;
int gMouseX = 0;
int gMouseY = 0;

SDL_Joystick* gpJoystick = NULL;
bool gbJoystickInit = false;
// The test's virtual joystick: its device index when attached, and a handle of its own to set its state through.
SDL_Joystick* gpVirtualJoystick = NULL;
SDL_JoystickID gVirtualJoystickId = -1;

// Caps, Num and Scroll Lock start as SDL sees them; from then on every press flips them, as it does SDL's.
void ReadToggles()
{
    if (gbTogglesRead || !SDL_WasInit(SDL_INIT_VIDEO))
        return;
    gbTogglesRead = true;
    const SDL_Keymod mod = SDL_GetModState();
    gToggled[VK_CAPITAL] = (mod & KMOD_CAPS) ? 1 : 0;
    gToggled[VK_NUMLOCK] = (mod & KMOD_NUM) ? 1 : 0;
    gToggled[VK_SCROLL] = (mod & KMOD_SCROLL) ? 1 : 0;
}

BYTE KeyByte(int vk)
{
    bool bDown = gKeyDown[vk] != 0;
    if (vk == VK_SHIFT)
        bDown = gKeyDown[VK_LSHIFT] || gKeyDown[VK_RSHIFT];
    else if (vk == VK_CONTROL)
        bDown = gKeyDown[VK_LCONTROL] || gKeyDown[VK_RCONTROL];
    else if (vk == VK_MENU)
        bDown = gKeyDown[VK_LMENU] || gKeyDown[VK_RMENU];
    return (BYTE)((bDown ? 0x80 : 0) | (gToggled[vk] & 1));
}

bool InitJoysticks()
{
    if (gbJoystickInit)
        return true;
    // The joystick reads as on Windows, whichever window has the focus (the frame loop stops while none of ours has).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return false;
    // Read only through joyGetPosEx: no events pile up in a queue that nothing empties.
    SDL_JoystickEventState(SDL_IGNORE);
    gbJoystickInit = true;
    return true;
}

DWORD AxisPosition(SDL_Joystick* pJoystick, int axis)
{
    if (axis >= SDL_JoystickNumAxes(pJoystick))
        return 32768;
    return (DWORD)((int)SDL_JoystickGetAxis(pJoystick, axis) + 32768);
}

DWORD PovOf(SDL_Joystick* pJoystick)
{
    if (SDL_JoystickNumHats(pJoystick) < 1)
        return JOY_POVCENTERED;
    switch (SDL_JoystickGetHat(pJoystick, 0))
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return JOY_POVCENTERED;
    }
}
} // namespace

int Win32_VkFromSdlKey(int sdlKey)
{
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return '0' + (sdlKey - SDLK_0);
    for (const auto& entry : keyTable)
        if (entry.key == sdlKey)
            return entry.vk;
    return 0;
}

int Win32_SdlKeyFromVk(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return SDLK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return SDLK_0 + (vk - '0');
    // The shared codes stand for the left key.
    if (vk == VK_SHIFT)
        vk = VK_LSHIFT;
    else if (vk == VK_CONTROL)
        vk = VK_LCONTROL;
    else if (vk == VK_MENU)
        vk = VK_LMENU;
    for (const auto& entry : keyTable)
        if (entry.vk == vk)
            return entry.key;
    return SDLK_UNKNOWN;
}

int Win32_SharedVk(int vk)
{
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        return VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        return VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU)
        return VK_MENU;
    return vk;
}

void Win32_NoteKey(int scancode, int vk, bool bDown, bool bRepeat)
{
    ReadToggles();
    if (scancode > 0 && scancode < SDL_NUM_SCANCODES)
    {
        if (bDown)
            gScancodeVk[scancode] = vk;
        else if (gScancodeVk[scancode])
        {
            vk = gScancodeVk[scancode];
            gScancodeVk[scancode] = 0;
        }
    }
    if (vk <= 0 || vk > 255)
        return;
    if (bDown && !bRepeat && !gKeyDown[vk])
    {
        gToggled[vk] ^= 1;
        gToggled[Win32_SharedVk(vk)] = gToggled[vk];
    }
    gKeyDown[vk] = bDown ? 1 : 0;
}

void Win32_NoteMouseButton(int vk, bool bDown)
{
    Win32_NoteKey(0, vk, bDown, false);
}

void Win32_NoteMouseMove(HWND hWnd, int x, int y)
{
    gMouseWindow = hWnd;
    gMouseX = x;
    gMouseY = y;
}

bool Win32_GetFullscreenMapping(HWND hWnd, RECT* pTarget, int* pWidth, int* pHeight)
{
    if (!Win32_IsFullscreen(hWnd) || !D3D8_GetFullscreenPresent(hWnd, pTarget, pWidth, pHeight))
        return false;
    return pTarget->right > pTarget->left && pTarget->bottom > pTarget->top && *pWidth > 0 && *pHeight > 0;
}

void Win32_ResetInput()
{
    std::memset(gKeyDown, 0, sizeof(gKeyDown));
    std::memset(gToggled, 0, sizeof(gToggled));
    std::memset(gScancodeVk, 0, sizeof(gScancodeVk));
    gbTogglesRead = false;
    gMouseWindow = NULL;
    gMouseX = gMouseY = 0;
    Win32Test_DetachJoystick();
    if (gpJoystick)
        SDL_JoystickClose(gpJoystick);
    gpJoystick = NULL;
}

BOOL GetKeyboardState(PBYTE lpKeyState)
{
    if (!lpKeyState)
        return FALSE;
    ReadToggles();
    for (int vk = 0; vk < 256; vk++)
        lpKeyState[vk] = KeyByte(vk);
    return TRUE;
}

SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey > 255)
        return 0;
    ReadToggles();
    const BYTE state = KeyByte(nVirtKey);
    return (SHORT)(((state & 0x80) ? 0x8000 : 0) | (state & 1));
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    SDL_Window* pSdl = Win32_GetSdlWindow(gMouseWindow);
    if (!pSdl)
    {
        // Not seen over a window of ours: where SDL says the pointer is on the desktop.
        int x = 0, y = 0;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_GetGlobalMouseState(&x, &y);
        *lpPoint = {x, y};
        return TRUE;
    }
    RECT target;
    int width = 0, height = 0;
    if (Win32_GetFullscreenMapping(gMouseWindow, &target, &width, &height))
    {
        LONG x = (LONG)(((int64_t)gMouseX - target.left) * width / (target.right - target.left));
        LONG y = (LONG)(((int64_t)gMouseY - target.top) * height / (target.bottom - target.top));
        if (gMouseX < target.left)
            x = 0;
        if (gMouseY < target.top)
            y = 0;
        *lpPoint = {x < width ? x : width - 1, y < height ? y : height - 1};
        return TRUE;
    }
    int left = 0, top = 0;
    SDL_GetWindowPosition(pSdl, &left, &top);
    *lpPoint = {left + gMouseX, top + gMouseY};
    return TRUE;
}

MMRESULT joyGetPosEx(UINT uJoyID, LPJOYINFOEX pji)
{
    if (!pji || pji->dwSize != sizeof(JOYINFOEX) || uJoyID > 15)
        return JOYERR_PARMS;
    if (uJoyID != JOYSTICKID1 || !InitJoysticks())
        return JOYERR_UNPLUGGED;
    // Reads the devices now, as the call does on Windows; also notices joysticks coming and going.
    SDL_JoystickUpdate();
    if (gpJoystick && !SDL_JoystickGetAttached(gpJoystick))
    {
        SDL_JoystickClose(gpJoystick);
        gpJoystick = NULL;
    }
    if (!gpJoystick && SDL_NumJoysticks() > 0)
        gpJoystick = SDL_JoystickOpen(0);
    if (!gpJoystick)
        return JOYERR_UNPLUGGED;
    const DWORD flags = pji->dwFlags;
    std::memset(pji, 0, sizeof(*pji));
    pji->dwSize = sizeof(JOYINFOEX);
    pji->dwFlags = flags;
    pji->dwXpos = AxisPosition(gpJoystick, 0);
    pji->dwYpos = AxisPosition(gpJoystick, 1);
    pji->dwZpos = AxisPosition(gpJoystick, 2);
    pji->dwRpos = AxisPosition(gpJoystick, 3);
    pji->dwUpos = AxisPosition(gpJoystick, 4);
    pji->dwVpos = AxisPosition(gpJoystick, 5);
    const int buttons = SDL_JoystickNumButtons(gpJoystick);
    for (int i = 0; i < buttons && i < 32; i++)
        if (SDL_JoystickGetButton(gpJoystick, i))
        {
            pji->dwButtons |= 1u << i;
            pji->dwButtonNumber++;
        }
    pji->dwPOV = PovOf(gpJoystick);
    return JOYERR_NOERROR;
}

bool Win32Test_AttachJoystick(int nmbrOfAxes, int nmbrOfButtons)
{
    if (gpVirtualJoystick || !InitJoysticks())
        return false;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, nmbrOfAxes, nmbrOfButtons, 0);
    if (index < 0)
        return false;
    gpVirtualJoystick = SDL_JoystickOpen(index);
    if (!gpVirtualJoystick)
    {
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    gVirtualJoystickId = SDL_JoystickInstanceID(gpVirtualJoystick);
    return true;
}

void Win32Test_SetJoystickAxis(int axis, int value)
{
    if (gpVirtualJoystick)
        SDL_JoystickSetVirtualAxis(gpVirtualJoystick, axis,
                                   (Sint16)(value < -32768  ? -32768
                                            : value > 32767 ? 32767
                                                            : value));
}

void Win32Test_SetJoystickButton(int button, bool bDown)
{
    if (gpVirtualJoystick)
        SDL_JoystickSetVirtualButton(gpVirtualJoystick, button, bDown ? SDL_PRESSED : SDL_RELEASED);
}

void Win32Test_DetachJoystick()
{
    if (!gpVirtualJoystick)
        return;
    SDL_JoystickClose(gpVirtualJoystick);
    gpVirtualJoystick = NULL;
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == gVirtualJoystickId)
        {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    gVirtualJoystickId = -1;
}

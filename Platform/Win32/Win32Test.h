// Test controls of the Win32 stand-in: reset between tests, a clock to step by hand, injected SDL events, and what
// the window looks like from outside. Only tests call these.
#pragma once

#include <windows.h>

// Back to defaults: destroys every window, forgets the classes, empties the message queue and SDL's event queue,
// forgets the keys, toggles and pointer, closes the joystick, closes mutex handles (releasing their locks), turns
// the test clock off and clears every override below but the quiet message boxes.
void Win32Test_Reset();

// While set, a message box writes its caption and text to standard error and answers at once, as without a
// display, even where a display is there. Test programs set it once at start; Win32Test_Reset leaves it.
void Win32Test_SetMessageBoxesQuiet(bool bQuiet);

// Whether windows are real (an X11 or Wayland display) rather than SDL's "dummy" video driver, which the layer uses
// when no display can be opened (windows then exist, but no GL context can be made on them).
bool Win32Test_HaveDisplay();

// timeGetTime: with the test clock on it returns the set time, then advances by the step each time it is read.
void Win32Test_UseTestClock(bool bOn);
void Win32Test_SetClock(DWORD ms);
void Win32Test_SetClockStepPerRead(DWORD ms);

// GetDeviceCaps(BITSPIXEL) answers this instead of the desktop's depth; 0 restores the real answer.
void Win32Test_SetDesktopBitsPerPixel(int bitsPerPixel);

// LoadLibraryA of that name (case-insensitive) fails with ERROR_MOD_NOT_FOUND while set.
void Win32Test_SetLibraryMissing(const char* name, bool bMissing);

// SDL-level events, pushed onto SDL's queue so that PeekMessageA/GetMessageA translate them as they would the real
// ones. vk is a virtual-key code; bAlt holds Alt down while the key changes.
void Win32Test_PostFocusLost(HWND hWnd);
void Win32Test_PostFocusGained(HWND hWnd);
void Win32Test_PostWindowClose(HWND hWnd);
void Win32Test_PostKey(HWND hWnd, int vk, bool bDown, bool bAlt);
void Win32Test_PostAltEnterRelease(HWND hWnd);
// A key of another layout: the key that gives vk, at the place where a US layout has positionVk.
void Win32Test_PostKeyAt(HWND hWnd, int vk, int positionVk, bool bDown);
// The pointer moved to, or a mouse button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) changed at, (x, y) of the client
// area.
void Win32Test_PostMouseMove(HWND hWnd, int x, int y);
void Win32Test_PostMouseButton(HWND hWnd, int vk, bool bDown, int x, int y);
// Moves the display's own pointer to (x, y) of the client area, so that the events the display sends of itself
// (the pointer entering a window that appeared or grew under it) agree with the posted ones.
void Win32Test_WarpPointer(HWND hWnd, int x, int y);
// While set, pointer motion and mouse buttons come only from Win32Test_PostMouseMove/PostMouseButton: what the
// display sends of itself (a window that appeared under its pointer, another program's warp on a shared display)
// is dropped. Win32Test_Reset clears it.
void Win32Test_SetPointerFromTestsOnly(bool bOnly);
// A pointer motion as the display sends it of itself.
void Win32Test_PostDisplayMouseMove(HWND hWnd, int x, int y);
// SDL's virtual joystick as the first joystick: attach (false when one is attached already or SDL refuses), set an
// axis (-32768..32767) or a button (from 0), detach. Win32Test_Reset detaches it.
bool Win32Test_AttachJoystick(int nmbrOfAxes, int nmbrOfButtons);
void Win32Test_SetJoystickAxis(int axis, int value);
void Win32Test_SetJoystickButton(int button, bool bDown);
void Win32Test_DetachJoystick();
void Win32Test_PostDropFile(HWND hWnd, const char* path);
void Win32Test_PostDropText(HWND hWnd, const char* text);
void Win32Test_PostSdlQuit();

// The window as SDL sees it.
bool Win32Test_IsFullscreen(HWND hWnd);
bool Win32Test_IsVisible(HWND hWnd);
void Win32Test_GetWindowSize(HWND hWnd, int* pWidth, int* pHeight);
const char* Win32Test_GetWindowTitleUtf8(HWND hWnd);
bool Win32Test_IsAcceptingFiles(HWND hWnd);
int Win32Test_GetCursorShowCount();

// The lock file that CreateMutexA uses for a name (it lives in $XDG_RUNTIME_DIR, else /tmp).
const char* Win32Test_GetMutexPath(const char* name);

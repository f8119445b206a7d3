// What the Win32 stand-in's files share among themselves and with the Direct3D 8 stand-in; nothing outside Platform
// includes it.
#pragma once

#include <windows.h>

#include <string>

struct SDL_Window;

// Whether a display can be opened (DISPLAY or WAYLAND_DISPLAY set, or SDL already runs on a real video driver).
bool Win32_HaveDisplay();

// The data's 8-bit code page (Windows-1252) to UTF-8, for SDL, and one UTF-8 character back (0 when the code page
// has no such character).
std::string Win32_ToUtf8(const char* text);
int Win32_FromUtf8Char(const char** ppText);
// Names of classes, libraries and the like compare as Windows does: ASCII letters without regard to case.
bool Win32_NameEquals(const char* a, const char* b);

// Starts SDL's video (a real driver when a display can be opened, else "dummy"); false when even that fails.
bool Win32_InitVideo();
// Whether the running video driver can make GL contexts (not "dummy").
bool Win32_VideoHasGL();

// The SDL window behind a window handle, NULL when the handle is not a live window.
SDL_Window* Win32_GetSdlWindow(HWND hWnd);
// Full screen: the window covers its display (SDL_WINDOW_FULLSCREEN_DESKTOP; also resized by hand, since without a
// window manager nothing else would resize it). Leaving it keeps the size until SetWindowPos moves it back.
void Win32_SetFullscreen(HWND hWnd, bool bFullscreen);
bool Win32_IsFullscreen(HWND hWnd);
// The desktop's size and bits per pixel (the test override of the depth applies).
void Win32_GetDesktopMode(int* pWidth, int* pHeight, int* pBitsPerPixel, int* pRefreshRate);

// Virtual-key codes of SDL keycodes (Shift, Control and Alt by side, 0 for keys without one) and back; the code
// that messages carry for a key (the shared one of a side's code).
int Win32_VkFromSdlKey(int sdlKey);
int Win32_SdlKeyFromVk(int vk);
int Win32_SharedVk(int vk);
// What the message pump saw: a key (its scancode, so that the release finds the key it pressed), a mouse button,
// and the pointer's position in a window's client area.
void Win32_NoteKey(int scancode, int vk, bool bDown, bool bRepeat);
void Win32_NoteMouseButton(int vk, bool bDown);
void Win32_NoteMouseMove(HWND hWnd, int x, int y);
// The window shows a full-screen device's back buffer scaled: where it went in the client area and the back
// buffer's size. False for a window that is not full screen or has no such device.
bool Win32_GetFullscreenMapping(HWND hWnd, RECT* pTarget, int* pWidth, int* pHeight);

// Called by DestroyWindow before the SDL window goes, so that a device on it can let go of its GL context.
void D3D8_OnWindowDestroyed(HWND hWnd);
// Where the last Present of the full-screen device on that window put its back buffer (client coordinates), and
// the back buffer's size; false when the window has no full-screen device.
bool D3D8_GetFullscreenPresent(HWND hWnd, RECT* pTarget, int* pWidth, int* pHeight);
// The exports of the built-in "d3d8.dll" (NULL for unknown names and while the test control hides them).
FARPROC D3D8_GetExport(const char* name);

// Part of Win32Test_Reset handled by each file.
void Win32_ResetKernel();
void Win32_ResetWindows();
void Win32_ResetInput();

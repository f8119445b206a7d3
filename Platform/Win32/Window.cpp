// Window classes, windows on SDL windows, and the message queue filled from SDL's events.
#include <windows.h>
#include <shellapi.h>

#include "Win32Local.h"
#include "Win32Test.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// Gives HDC something to point at. Only the address of the one instance is used, as the handle
// that GetDC hands out.
struct HDC__
{
    int unused;
};

namespace
{
HDC__ gScreenDc;

struct WindowClass
{
    std::string name;
    WNDPROC proc;
    HINSTANCE hInstance;
};

// A window handle is the address of one of these. The object lives from CreateWindowExA to
// DestroyWindow and owns its SDL window.
struct Window
{
    SDL_Window* pSdl;
    // Copied from the class at creation, so unregistering the class later leaves existing windows
    // working.
    WNDPROC proc;
    DWORD style;
    bool bAcceptFiles;
    // The state last asked for through Win32_SetFullscreen; Win32_IsFullscreen also checks what
    // SDL reports.
    bool bFullscreen;
    // Set before WM_DESTROY is sent, so that a handler calling DestroyWindow again does not start
    // a second teardown.
    bool bDestroying;
    std::string titleUtf8;
};

// The files of one drop. Its address is the drop handle that travels in WM_DROPFILES.
struct Drop
{
    std::vector<std::string> files;
};

// Only the address counts, as the desktop's handle. It is not in gWindows, so FindWindow does not
// accept it and GetWindowRect has to test for it by itself.
struct Desktop
{
    int unused;
};

std::vector<WindowClass> gClasses;
// Live windows in order of creation. The first one receives keys and dropped files whose SDL
// window id matches none.
std::vector<Window*> gWindows;
std::deque<MSG> gQueue;
// Drops already announced by WM_DROPFILES. They belong to this list until DragFinish or a reset
// deletes them.
std::vector<Drop*> gDrops;
// The drop still being collected from SDL's events. It is not in gDrops yet, so DragQueryFileA
// does not know it.
Drop* gpPendingDrop = NULL;
HWND gPendingDropWindow = NULL;
bool gbInDrop = false;
// One flag for the whole program, not one per window: it lets WM_ACTIVATEAPP go out only when the
// state really changes.
bool gbAppActive = true;
// Starts at 0, which counts as visible; the cursor is hidden while the count is negative.
int gCursorShowCount = 0;
int gDesktopBitsOverride = 0;
Desktop gDesktop;

// Compares addresses without reading through the handle, so a stale or made-up handle gives NULL
// instead of a read of freed memory. The public functions rely on this for their handle checks.
Window* FindWindow(HWND hWnd)
{
    Window* pWindow = (Window*)hWnd;
    for (Window* p : gWindows)
        if (p == pWindow)
            return p;
    return NULL;
}

HWND FindBySdlId(Uint32 id)
{
    for (Window* p : gWindows)
        if (SDL_GetWindowID(p->pSdl) == id)
            return (HWND)p;
    return NULL;
}

// Posted pointer events carry this mouse id, so that they can be told from the display's own.
const Uint32 TEST_POINTER_ID = 0x7E570001;
bool gPointerFromTestsOnly = false;

// Appends at the end, so messages keep their order of arrival. The pointer position is the global
// one at the time of queuing, not the one in the event, and stays (0, 0) while SDL's video is not
// running.
void Queue(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = SDL_GetTicks();
    int x = 0, y = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GetGlobalMouseState(&x, &y);
    msg.pt.x = x;
    msg.pt.y = y;
    gQueue.push_back(msg);
}

// Ends the collection of a drop. Either gDrops takes it over and WM_DROPFILES announces it, or it
// is deleted because the window is gone, does not accept files or no file came. In both cases the
// pending pointer is cleared, so the same drop is not handed on twice.
void FlushDrop()
{
    if (!gpPendingDrop)
        return;
    Window* pWindow = FindWindow(gPendingDropWindow);
    if (pWindow && pWindow->bAcceptFiles && !gpPendingDrop->files.empty())
    {
        gDrops.push_back(gpPendingDrop);
        Queue(gPendingDropWindow, WM_DROPFILES, (WPARAM)gpPendingDrop, 0);
    }
    else
        delete gpPendingDrop;
    gpPendingDrop = NULL;
    gPendingDropWindow = NULL;
}

// Turns one SDL key event into a key state change and, for keys with a virtual-key code, a
// message. The state gets the code of the left or right key, the message the shared one.
void TranslateKey(const SDL_KeyboardEvent& key)
{
    HWND hWnd = FindBySdlId(key.windowID);
    if (!hWnd && !gWindows.empty())
        hWnd = (HWND)gWindows.front();
    if (!hWnd)
        return;
    const bool bDown = key.type == SDL_KEYDOWN;
    const int sideVk = Win32_VkFromSdlKey(key.keysym.sym);
    // Comes before the return for keys without a code, so the input side hears of those too.
    Win32_NoteKey(key.keysym.scancode, sideVk, bDown, key.repeat != 0);
    const int vk = Win32_SharedVk(sideVk);
    if (vk == 0)
        return;
    const bool bAlt = (key.keysym.mod & KMOD_ALT) != 0;
    // Alt chords and Alt itself are system keys; so is F10.
    const bool bSystem = bAlt || vk == VK_MENU || vk == VK_F10;
    UINT message = bSystem ? (bDown ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (bDown ? WM_KEYDOWN : WM_KEYUP);
    // Repeat count 1 in the low word, the low 8 bits of SDL's scancode from bit 16. Releasing
    // Enter (scancode 0x28) with Alt held gives 0xE0280001: bit 29 for Alt, bit 30 for a key that
    // was down before, bit 31 for the release.
    DWORD lParam = 1u | ((DWORD)(key.keysym.scancode & 0xFF) << 16);
    if (bAlt)
        lParam |= 1u << 29;
    if (!bDown || key.repeat)
        lParam |= 1u << 30;
    if (!bDown)
        lParam |= 1u << 31;
    Queue(hWnd, message, (WPARAM)vk, (LPARAM)lParam);
}

// Turns one SDL event into queued messages; window procedures do not run here, only later through
// DispatchMessageA. Key and pointer state is noted while translating, so it can be ahead of the
// messages the program has read so far.
void TranslateEvent(SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT:
        // Closing the last window also ends in SDL_QUIT; by then it is gone and nothing more is sent.
        for (Window* p : gWindows)
            Queue((HWND)p, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
    {
        HWND hWnd = FindBySdlId(event.window.windowID);
        if (!hWnd)
            break;
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A second loss while already inactive queues nothing.
            if (gbAppActive)
            {
                gbAppActive = false;
                Queue(hWnd, WM_ACTIVATEAPP, FALSE, 0);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (!gbAppActive)
            {
                gbAppActive = true;
                Queue(hWnd, WM_ACTIVATEAPP, TRUE, 0);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Queue(hWnd, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        {
            // One WM_PAINT per window is enough. Without this check a burst of expose events would
            // fill the queue with repaints.
            bool bQueued = false;
            for (const MSG& msg : gQueue)
                bQueued = bQueued || (msg.hwnd == hWnd && msg.message == WM_PAINT);
            if (!bQueued)
                Queue(hWnd, WM_PAINT, 0, 0);
            break;
        }
        default:
            break;
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_TEXTINPUT:
    {
        HWND hWnd = FindBySdlId(event.text.windowID);
        const char* p = event.text.text;
        // One text event can hold several characters. Each that the code page has becomes a
        // WM_CHAR of its own; the others come back as 0 and are left out.
        while (hWnd && *p)
        {
            int c = Win32_FromUtf8Char(&p);
            if (c)
                Queue(hWnd, WM_CHAR, (WPARAM)c, 1);
        }
        break;
    }
    case SDL_MOUSEMOTION:
    {
        if (gPointerFromTestsOnly && event.motion.which != TEST_POINTER_ID)
            break;
        HWND hWnd = FindBySdlId(event.motion.windowID);
        if (hWnd)
        {
            Win32_NoteMouseMove(hWnd, event.motion.x, event.motion.y);
            Queue(hWnd, WM_MOUSEMOVE, 0, MAKELONG(event.motion.x, event.motion.y));
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (gPointerFromTestsOnly && event.button.which != TEST_POINTER_ID)
            break;
        HWND hWnd = FindBySdlId(event.button.windowID);
        const bool bDown = event.type == SDL_MOUSEBUTTONDOWN;
        UINT message = 0;
        int vk = 0;
        if (event.button.button == SDL_BUTTON_LEFT)
        {
            message = bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            vk = VK_LBUTTON;
        }
        else if (event.button.button == SDL_BUTTON_RIGHT)
        {
            message = bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            vk = VK_RBUTTON;
        }
        else if (event.button.button == SDL_BUTTON_MIDDLE)
        {
            message = bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            vk = VK_MBUTTON;
        }
        // Noted even when the event belongs to no known window, so that a button released
        // elsewhere does not stay down.
        if (vk)
            Win32_NoteMouseButton(vk, bDown);
        if (hWnd)
            Win32_NoteMouseMove(hWnd, event.button.x, event.button.y);
        if (hWnd && message)
            Queue(hWnd, message, 0, MAKELONG(event.button.x, event.button.y));
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        HWND hWnd = FindBySdlId(event.wheel.windowID);
        // The wheel delta is a signed 16-bit value in the high word, 120 for each step. One step
        // back, y = -1, gives -120, which is 0xFF88, so wParam becomes 0xFF880000.
        if (hWnd)
            Queue(hWnd, WM_MOUSEWHEEL, (WPARAM)((DWORD)(WORD)(short)(event.wheel.y * 120) << 16), 0);
        break;
    }
    // SDL brackets the files of one drop between a begin and a complete event. Anything left from
    // an earlier drop is closed first, so that two drops do not mix.
    case SDL_DROPBEGIN:
        FlushDrop();
        gbInDrop = true;
        break;
    case SDL_DROPFILE:
    {
        HWND hWnd = FindBySdlId(event.drop.windowID);
        if (!hWnd && !gWindows.empty())
            hWnd = (HWND)gWindows.front();
        // Files for another window start a new drop, since one WM_DROPFILES can go to one window
        // only.
        if (gpPendingDrop && gPendingDropWindow != hWnd)
            FlushDrop();
        if (!gpPendingDrop)
        {
            gpPendingDrop = new Drop;
            gPendingDropWindow = hWnd;
        }
        if (event.drop.file)
            gpPendingDrop->files.push_back(event.drop.file);
        // SDL allocated the name for the receiver of the event; the list holds its own copy by
        // now.
        SDL_free(event.drop.file);
        // A file outside a begin and complete pair is a whole drop by itself.
        if (!gbInDrop)
            FlushDrop();
        break;
    }
    case SDL_DROPCOMPLETE:
        gbInDrop = false;
        FlushDrop();
        break;
    case SDL_DROPTEXT:
        // Only files are dropped on a window; the text's copy is ours to free all the same.
        SDL_free(event.drop.file);
        break;
    default:
        break;
    }
}

// Moves everything waiting in SDL's queue into gQueue. With bWait it first sleeps until an event
// comes, 100 ms at most, then takes the rest without waiting. It can return with nothing added, so
// GetMessageA calls it in a loop.
void PumpSdl(bool bWait)
{
    if (!Win32_InitVideo())
    {
        // Nothing can arrive: a waiting GetMessageA only spins on what PostMessageA adds.
        if (bWait)
            SDL_Delay(10);
        return;
    }
    SDL_Event event;
    if (bWait)
    {
        if (SDL_WaitEventTimeout(&event, 100))
            TranslateEvent(event);
    }
    while (SDL_PollEvent(&event))
        TranslateEvent(event);
}

// A NULL hWnd matches messages of every window and those without one, -1 only those without one. A
// range of 0 to 0 means no filter; otherwise both ends are included.
bool Matches(const MSG& msg, HWND hWnd, UINT minMsg, UINT maxMsg)
{
    if (hWnd == (HWND)-1 && msg.hwnd != NULL)
        return false;
    if (hWnd && hWnd != (HWND)-1 && msg.hwnd != hWnd)
        return false;
    if (minMsg == 0 && maxMsg == 0)
        return true;
    return msg.message >= minMsg && msg.message <= maxMsg;
}

// Takes the oldest message that matches, which need not be the first in the queue; those passed
// over keep their places.
bool TakeMessage(LPMSG lpMsg, HWND hWnd, UINT minMsg, UINT maxMsg, bool bRemove)
{
    for (auto it = gQueue.begin(); it != gQueue.end(); ++it)
        if (Matches(*it, hWnd, minMsg, maxMsg))
        {
            if (lpMsg)
                *lpMsg = *it;
            // Erasing invalidates the iterator, so the function has to return right after it.
            if (bRemove)
                gQueue.erase(it);
            return true;
        }
    return false;
}

// Goes through SDL's queue and not straight into gQueue, so a test also runs the translation. The
// message appears at the next pump.
void PushWindowEvent(HWND hWnd, Uint8 windowEvent)
{
    SDL_Window* pSdl = Win32_GetSdlWindow(hWnd);
    if (!pSdl)
        return;
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.timestamp = SDL_GetTicks();
    event.window.windowID = SDL_GetWindowID(pSdl);
    event.window.event = windowEvent;
    SDL_PushEvent(&event);
}

void PushDrop(HWND hWnd, Uint32 type, const char* data)
{
    SDL_Window* pSdl = Win32_GetSdlWindow(hWnd);
    if (!pSdl || !data)
        return;
    SDL_Event event = {};
    event.type = type;
    event.drop.timestamp = SDL_GetTicks();
    event.drop.windowID = SDL_GetWindowID(pSdl);
    // TranslateEvent and Win32_ResetWindows release the text with SDL_free, so it must be a copy
    // from SDL's allocator, not the caller's pointer.
    event.drop.file = SDL_strdup(data);
    SDL_PushEvent(&event);
}
} // namespace

bool Win32_InitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // The quit that closing the last window brings adds nothing to its WM_CLOSE.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
    }
    else if (Win32_HaveDisplay())
    {
        // A busy display server can refuse a connection for a moment; SDL then falls through to its "offscreen"
        // driver, whose windows are never shown. Try the display again for a while before giving up on it.
        for (int attempt = 0; attempt < 20; attempt++)
        {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            {
                // SDL can report success with a driver that shows nothing. Such a start is undone,
                // or the next attempt would find video already running and keep that driver.
                // Twenty attempts, each followed by 50 ms, wait about a second at most.
                if (Win32_VideoHasGL())
                    return true;
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            }
            SDL_Delay(50);
        }
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool Win32_VideoHasGL()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : NULL;
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

SDL_Window* Win32_GetSdlWindow(HWND hWnd)
{
    Window* pWindow = FindWindow(hWnd);
    return pWindow ? pWindow->pSdl : NULL;
}

void Win32_SetFullscreen(HWND hWnd, bool bFullscreen)
{
    Window* pWindow = FindWindow(hWnd);
    // Asking for the present state again changes nothing, so the window is not moved or resized a
    // second time.
    if (!pWindow || pWindow->bFullscreen == bFullscreen)
        return;
    pWindow->bFullscreen = bFullscreen;
    if (bFullscreen)
    {
        SDL_Rect bounds;
        int display = SDL_GetWindowDisplayIndex(pWindow->pSdl);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0)
        {
            SDL_SetWindowPosition(pWindow->pSdl, bounds.x, bounds.y);
            SDL_SetWindowSize(pWindow->pSdl, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(pWindow->pSdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    else
        SDL_SetWindowFullscreen(pWindow->pSdl, 0);
}

bool Win32_IsFullscreen(HWND hWnd)
{
    Window* pWindow = FindWindow(hWnd);
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and shares one with plain full
    // screen, so the masked value is compared with the whole constant.
    return pWindow && pWindow->bFullscreen &&
           (SDL_GetWindowFlags(pWindow->pSdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Win32_GetDesktopMode(int* pWidth, int* pHeight, int* pBitsPerPixel, int* pRefreshRate)
{
    SDL_DisplayMode mode = {};
    // Without a desktop mode the answer is 640 by 480 at 32 bits, with a refresh rate of 0.
    if (!Win32_InitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
    {
        mode.w = 640;
        mode.h = 480;
        mode.format = SDL_PIXELFORMAT_RGB888;
    }
    int bits = SDL_BITSPERPIXEL(mode.format);
    // RGB888 has 24 colour bits in 4 bytes per pixel and is reported as 32. A packed format with 3
    // bytes per pixel stays 24.
    if (bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4)
        bits = 32;
    if (gDesktopBitsOverride)
        bits = gDesktopBitsOverride;
    if (pWidth)
        *pWidth = mode.w;
    if (pHeight)
        *pHeight = mode.h;
    if (pBitsPerPixel)
        *pBitsPerPixel = bits;
    if (pRefreshRate)
        *pRefreshRate = mode.refresh_rate;
}

ATOM RegisterClassA(const WNDCLASSA* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (const WindowClass& c : gClasses)
        if (Win32_NameEquals(c.name.c_str(), lpWndClass->lpszClassName))
        {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    gClasses.push_back({lpWndClass->lpszClassName, lpWndClass->lpfnWndProc, lpWndClass->hInstance});
    return (ATOM)(0xC000 + gClasses.size());
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    for (auto it = gClasses.begin(); it != gClasses.end(); ++it)
        if (lpClassName && Win32_NameEquals(it->name.c_str(), lpClassName))
        {
            gClasses.erase(it);
            return TRUE;
        }
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
}

// Creates the SDL window, registers it in gWindows and then sends WM_CREATE before returning. A
// caller's own variable for the handle is therefore not set yet while WM_CREATE runs.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                     int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    const WindowClass* pClass = NULL;
    for (const WindowClass& c : gClasses)
        if (lpClassName && Win32_NameEquals(c.name.c_str(), lpClassName))
            pClass = &c;
    if (!pClass)
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return NULL;
    }
    if (!Win32_InitVideo())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return NULL;
    }
    Uint32 flags = (dwStyle & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (Win32_VideoHasGL())
        flags |= SDL_WINDOW_OPENGL;
    // A window without the full WS_CAPTION style still gets a border if one of its bits is set,
    // unless it is a popup.
    if ((dwStyle & WS_POPUP) || !(dwStyle & WS_CAPTION))
        flags |= SDL_WINDOW_BORDERLESS;
    const int x = X == CW_USEDEFAULT ? (int)SDL_WINDOWPOS_UNDEFINED : X;
    const int y = Y == CW_USEDEFAULT ? (int)SDL_WINDOWPOS_UNDEFINED : Y;
    const int w = (nWidth == CW_USEDEFAULT || nWidth <= 0) ? 640 : nWidth;
    const int h = (nHeight == CW_USEDEFAULT || nHeight <= 0) ? 480 : nHeight;
    std::string title = Win32_ToUtf8(lpWindowName ? lpWindowName : "");
    SDL_Window* pSdl = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    if (!pSdl)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return NULL;
    }
    Window* pWindow = new Window{pSdl, pClass->proc, dwStyle, false, false, false, title};
    // Must come before WM_CREATE, or calls the procedure makes with its new handle would find no
    // window.
    gWindows.push_back(pWindow);
    HWND hWnd = (HWND)pWindow;

    CREATESTRUCTA create = {};
    create.lpCreateParams = lpParam;
    create.hInstance = hInstance;
    create.hMenu = hMenu;
    create.hwndParent = hWndParent;
    // The size is the one really used, with defaults filled in; the position is passed on as the
    // caller gave it, CW_USEDEFAULT included.
    create.cx = w;
    create.cy = h;
    create.x = X;
    create.y = Y;
    create.style = (LONG)dwStyle;
    create.lpszName = lpWindowName;
    create.lpszClass = lpClassName;
    create.dwExStyle = dwExStyle;
    // A result of -1 refuses the window. It is destroyed the normal way, so the procedure still
    // gets WM_DESTROY. The error is set afterwards so that nothing done during the teardown
    // replaces it.
    if (pWindow->proc(hWnd, WM_CREATE, 0, (LPARAM)&create) == -1)
    {
        DestroyWindow(hWnd);
        SetLastError(ERROR_ACCESS_DENIED);
        return NULL;
    }
    return hWnd;
}

BOOL DestroyWindow(HWND hWnd)
{
    Window* pWindow = FindWindow(hWnd);
    if (!pWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (pWindow->bDestroying)
        return TRUE;
    pWindow->bDestroying = true;
    // The order matters: the procedure runs while the handle is still valid, then the Direct3D
    // side lets go, and only then does the window leave gWindows and SDL destroy it. From the
    // erase on, the handle is no longer found.
    pWindow->proc(hWnd, WM_DESTROY, 0, 0);
    D3D8_OnWindowDestroyed(hWnd);
    gWindows.erase(std::find(gWindows.begin(), gWindows.end(), pWindow));
    // Messages still queued for the window die with it; WM_QUIT has no window and stays.
    gQueue.erase(std::remove_if(gQueue.begin(), gQueue.end(), [hWnd](const MSG& m) { return m.hwnd == hWnd; }),
                 gQueue.end());
    if (gPendingDropWindow == hWnd)
    {
        // A drop still being collected for this window has not been announced to anyone, so it can
        // be deleted here.
        delete gpPendingDrop;
        gpPendingDrop = NULL;
        gPendingDropWindow = NULL;
    }
    SDL_DestroyWindow(pWindow->pSdl);
    delete pWindow;
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    return FindWindow(hWnd) ? TRUE : FALSE;
}

// Returns whether the window was visible before the call, not whether the call worked. The flag is
// therefore read before anything changes.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    Window* pWindow = FindWindow(hWnd);
    if (!pWindow)
        return FALSE;
    const BOOL bWasVisible = (SDL_GetWindowFlags(pWindow->pSdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    switch (nCmdShow)
    {
    case SW_HIDE:
        SDL_HideWindow(pWindow->pSdl);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // Shown first, since a hidden window would otherwise stay hidden when minimized; the
        // maximize and restore cases do the same.
        SDL_ShowWindow(pWindow->pSdl);
        SDL_MinimizeWindow(pWindow->pSdl);
        break;
    case SW_MAXIMIZE:
        SDL_ShowWindow(pWindow->pSdl);
        SDL_MaximizeWindow(pWindow->pSdl);
        break;
    case SW_RESTORE:
        SDL_ShowWindow(pWindow->pSdl);
        SDL_RestoreWindow(pWindow->pSdl);
        break;
    default:
        SDL_ShowWindow(pWindow->pSdl);
        break;
    }
    return bWasVisible;
}

// Each part is applied unless its flag excludes it. Of the places in the window order only topmost
// and not topmost have an effect. Showing comes after the move and the resize, so a hidden window
// appears already in place.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    Window* pWindow = FindWindow(hWnd);
    if (!pWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(uFlags & SWP_NOZORDER) && (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST))
        SDL_SetWindowAlwaysOnTop(pWindow->pSdl, hWndInsertAfter == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
    if (!(uFlags & SWP_NOMOVE))
        SDL_SetWindowPosition(pWindow->pSdl, X, Y);
    if (!(uFlags & SWP_NOSIZE) && cx > 0 && cy > 0)
        SDL_SetWindowSize(pWindow->pSdl, cx, cy);
    if (uFlags & SWP_SHOWWINDOW)
        SDL_ShowWindow(pWindow->pSdl);
    if (uFlags & SWP_HIDEWINDOW)
        SDL_HideWindow(pWindow->pSdl);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    if (hWnd == (HWND)&gDesktop)
    {
        int w = 0, h = 0;
        Win32_GetDesktopMode(&w, &h, NULL, NULL);
        *lpRect = {0, 0, w, h};
        return TRUE;
    }
    Window* pWindow = FindWindow(hWnd);
    if (!pWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT target;
    int w = 0, h = 0;
    // For a full-screen window with a device the answer is the back buffer's size at (0, 0), not
    // the size on the display. A 640x480 back buffer on a larger desktop gives {0, 0, 640, 480}.
    if (Win32_GetFullscreenMapping(hWnd, &target, &w, &h))
    {
        *lpRect = {0, 0, w, h};
        return TRUE;
    }
    int x = 0, y = 0;
    SDL_GetWindowPosition(pWindow->pSdl, &x, &y);
    SDL_GetWindowSize(pWindow->pSdl, &w, &h);
    *lpRect = {x, y, x + w, y + h};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    // The window's own size, full screen too: the device presents into it.
    Window* pWindow = FindWindow(hWnd);
    if (!lpRect || !pWindow)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(pWindow->pSdl, &w, &h);
    *lpRect = {0, 0, w, h};
    return TRUE;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    Window* pWindow = FindWindow(hWnd);
    if (!pWindow)
        return FALSE;
    pWindow->titleUtf8 = Win32_ToUtf8(lpString ? lpString : "");
    SDL_SetWindowTitle(pWindow->pSdl, pWindow->titleUtf8.c_str());
    return TRUE;
}

// Calls add up, so two hides need two shows. From 0, hiding gives -1 and an invisible cursor; one
// show brings it back to 0 and visible. The count is kept even before SDL's video runs.
int ShowCursor(BOOL bShow)
{
    gCursorShowCount += bShow ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(gCursorShowCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return gCursorShowCount;
}

BOOL ValidateRect(HWND, const RECT*)
{
    return TRUE;
}

HWND GetDesktopWindow()
{
    return (HWND)&gDesktop;
}

// One shared object serves every window, so nothing is allocated and ReleaseDC has nothing to
// free; it only checks the handle.
HDC GetDC(HWND)
{
    return &gScreenDc;
}

int ReleaseDC(HWND, HDC hDC)
{
    return hDC == &gScreenDc ? 1 : 0;
}

int GetDeviceCaps(HDC, int index)
{
    int w = 0, h = 0, bits = 0;
    // Asked anew on each call, so a changed override or desktop mode shows at once. This also
    // starts SDL's video if it is not running.
    Win32_GetDesktopMode(&w, &h, &bits, NULL);
    switch (index)
    {
    case BITSPIXEL:
        return bits;
    case HORZRES:
        return w;
    case VERTRES:
        return h;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

// SDL is pumped only when no queued message matches, so new events wait until the matching ones
// are read. Without PM_REMOVE the message stays and the next call finds it again.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    if (!TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0))
    {
        PumpSdl(false);
        return TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
    }
    return TRUE;
}

BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    MSG msg;
    // Does not return before a message matches. The wait is in PumpSdl, so the loop does not use
    // up the processor while idle.
    while (!TakeMessage(&msg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
        PumpSdl(true);
    // The message has left the queue by now, also when the caller passes no place for it.
    if (lpMsg)
        *lpMsg = msg;
    return msg.message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    // Characters come from SDL's text input as WM_CHAR already.
    return lpMsg && (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (!lpMsg)
        return 0;
    // A message without a window, or for one destroyed since it was read, is dropped with a result
    // of 0.
    Window* pWindow = FindWindow(lpMsg->hwnd);
    if (!pWindow)
        return 0;
    return pWindow->proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (Msg)
    {
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_SYSKEYDOWN:
        // Bit 29 is the Alt bit set by TranslateKey. Alt+F4 becomes SC_CLOSE, that becomes
        // WM_CLOSE, and that destroys the window. Each step is sent to the window's own procedure,
        // which can stop the chain by not passing the message on.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are not part of its code and are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

// Calls the procedure at once, ahead of everything in the queue, and returns its result.
// PostMessageA queues instead.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    Window* pWindow = FindWindow(hWnd);
    if (!pWindow)
        return 0;
    return pWindow->proc(hWnd, Msg, wParam, lParam);
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // A NULL window is allowed and gives a message without one; DispatchMessageA does not deliver
    // it, so the message loop has to handle it.
    if (hWnd && !FindWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Queue(hWnd, Msg, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int nExitCode)
{
    // Queued behind what is already waiting, so earlier messages are still read before GetMessageA
    // returns FALSE.
    Queue(NULL, WM_QUIT, (WPARAM)nExitCode, 0);
}

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    Window* pWindow = FindWindow(hWnd);
    if (pWindow)
        pWindow->bAcceptFiles = fAccept != FALSE;
}

UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    Drop* pDrop = (Drop*)hDrop;
    // Looks the handle up before using it, so one that was already finished gives 0.
    if (std::find(gDrops.begin(), gDrops.end(), pDrop) == gDrops.end())
        return 0;
    // The index 0xFFFFFFFF asks for the number of files. With a NULL buffer the result is the
    // name's length without the terminator, so a caller has to allocate one more.
    if (iFile == 0xFFFFFFFFu)
        return (UINT)pDrop->files.size();
    if (iFile >= pDrop->files.size())
        return 0;
    const std::string& name = pDrop->files[iFile];
    if (!lpszFile)
        return (UINT)name.size();
    if (cch == 0)
        return 0;
    // Leaves room for the terminator: a name of 8 characters and a buffer of 5 give 4 characters,
    // a 0 and a result of 4.
    const UINT length = std::min((UINT)name.size(), cch - 1);
    std::memcpy(lpszFile, name.data(), length);
    lpszFile[length] = 0;
    return length;
}

// The receiver of WM_DROPFILES must call this when done, or the drop is kept until the next reset.
// An unknown handle, such as one finished before, is ignored.
void DragFinish(HDROP hDrop)
{
    auto it = std::find(gDrops.begin(), gDrops.end(), (Drop*)hDrop);
    if (it == gDrops.end())
        return;
    delete *it;
    gDrops.erase(it);
}

void Win32_ResetWindows()
{
    // Windows go first, since their WM_DESTROY handlers still run here and may post messages. The
    // queue is cleared afterwards, so a WM_QUIT from such a handler does not reach the next test.
    while (!gWindows.empty())
        DestroyWindow((HWND)gWindows.back());
    gClasses.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        SDL_Event event;
        // Takes out what SDL still holds without translating it. Dropped names and texts have to
        // be freed by hand, as TranslateEvent does not see them.
        while (SDL_PollEvent(&event))
            if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT)
                SDL_free(event.drop.file);
    }
    gQueue.clear();
    for (Drop* pDrop : gDrops)
        delete pDrop;
    gDrops.clear();
    delete gpPendingDrop;
    gpPendingDrop = NULL;
    gPendingDropWindow = NULL;
    gbInDrop = false;
    gbAppActive = true;
    gCursorShowCount = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(SDL_ENABLE);
    gDesktopBitsOverride = 0;
}

bool Win32Test_HaveDisplay()
{
    // Starts SDL's video as a side effect, since only a running driver can tell whether the
    // windows are real.
    return Win32_InitVideo() && Win32_VideoHasGL();
}

void Win32Test_SetDesktopBitsPerPixel(int bitsPerPixel)
{
    gDesktopBitsOverride = bitsPerPixel;
}

void Win32Test_PostFocusLost(HWND hWnd)
{
    PushWindowEvent(hWnd, SDL_WINDOWEVENT_FOCUS_LOST);
}

void Win32Test_PostFocusGained(HWND hWnd)
{
    PushWindowEvent(hWnd, SDL_WINDOWEVENT_FOCUS_GAINED);
}

void Win32Test_PostWindowClose(HWND hWnd)
{
    PushWindowEvent(hWnd, SDL_WINDOWEVENT_CLOSE);
}

namespace
{
// The symbol comes from vk and the scancode from positionVk, so the two can describe a key of
// another layout. A release has to use the same positionVk as its press, because the scancode is
// what pairs them.
void PushKey(HWND hWnd, int vk, int positionVk, bool bDown, bool bAlt)
{
    SDL_Window* pSdl = Win32_GetSdlWindow(hWnd);
    if (!pSdl)
        return;
    SDL_Event event = {};
    event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = SDL_GetWindowID(pSdl);
    event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = Win32_SdlKeyFromVk(vk);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(Win32_SdlKeyFromVk(positionVk));
    event.key.keysym.mod = bAlt ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&event);
}
} // namespace

void Win32Test_PostKey(HWND hWnd, int vk, bool bDown, bool bAlt)
{
    PushKey(hWnd, vk, vk, bDown, bAlt);
}

void Win32Test_PostKeyAt(HWND hWnd, int vk, int positionVk, bool bDown)
{
    PushKey(hWnd, vk, positionVk, bDown, false);
}

static void PostMotion(HWND hWnd, int x, int y, Uint32 mouseId)
{
    SDL_Window* pSdl = Win32_GetSdlWindow(hWnd);
    if (!pSdl)
        return;
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    event.motion.windowID = SDL_GetWindowID(pSdl);
    event.motion.which = mouseId;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void Win32Test_PostMouseMove(HWND hWnd, int x, int y)
{
    PostMotion(hWnd, x, y, TEST_POINTER_ID);
}

void Win32Test_PostDisplayMouseMove(HWND hWnd, int x, int y)
{
    // The id 0 differs from TEST_POINTER_ID, so this motion is dropped while only the tests'
    // pointer counts.
    PostMotion(hWnd, x, y, 0);
}

void Win32Test_PostMouseButton(HWND hWnd, int vk, bool bDown, int x, int y)
{
    SDL_Window* pSdl = Win32_GetSdlWindow(hWnd);
    if (!pSdl)
        return;
    SDL_Event event = {};
    event.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = SDL_GetTicks();
    event.button.windowID = SDL_GetWindowID(pSdl);
    // Any code other than the right and middle button is sent as the left one.
    event.button.button = vk == VK_RBUTTON ? SDL_BUTTON_RIGHT : vk == VK_MBUTTON ? SDL_BUTTON_MIDDLE : SDL_BUTTON_LEFT;
    event.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.button.which = TEST_POINTER_ID;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void Win32Test_WarpPointer(HWND hWnd, int x, int y)
{
    if (SDL_Window* pSdl = Win32_GetSdlWindow(hWnd))
        SDL_WarpMouseInWindow(pSdl, x, y);
}

void Win32Test_PostAltEnterRelease(HWND hWnd)
{
    Win32Test_PostKey(hWnd, VK_RETURN, false, true);
}

void Win32Test_PostDropFile(HWND hWnd, const char* path)
{
    PushDrop(hWnd, SDL_DROPFILE, path);
}

void Win32Test_PostDropText(HWND hWnd, const char* text)
{
    PushDrop(hWnd, SDL_DROPTEXT, text);
}

void Win32Test_PostSdlQuit()
{
    // This event needs no window, so video may not have been started yet; without it there is no
    // event queue to push to.
    if (!Win32_InitVideo())
        return;
    SDL_Event event = {};
    event.type = SDL_QUIT;
    event.quit.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

bool Win32Test_IsFullscreen(HWND hWnd)
{
    return Win32_IsFullscreen(hWnd);
}

bool Win32Test_IsVisible(HWND hWnd)
{
    SDL_Window* pSdl = Win32_GetSdlWindow(hWnd);
    return pSdl && (SDL_GetWindowFlags(pSdl) & SDL_WINDOW_SHOWN);
}

// An unknown window gives 0 by 0.
void Win32Test_GetWindowSize(HWND hWnd, int* pWidth, int* pHeight)
{
    int w = 0, h = 0;
    SDL_Window* pSdl = Win32_GetSdlWindow(hWnd);
    if (pSdl)
        SDL_GetWindowSize(pSdl, &w, &h);
    if (pWidth)
        *pWidth = w;
    if (pHeight)
        *pHeight = h;
}

// The text belongs to SDL; copy it before the title changes or the window is destroyed.
const char* Win32Test_GetWindowTitleUtf8(HWND hWnd)
{
    SDL_Window* pSdl = Win32_GetSdlWindow(hWnd);
    return pSdl ? SDL_GetWindowTitle(pSdl) : "";
}

bool Win32Test_IsAcceptingFiles(HWND hWnd)
{
    Window* pWindow = FindWindow(hWnd);
    return pWindow && pWindow->bAcceptFiles;
}

int Win32Test_GetCursorShowCount()
{
    return gCursorShowCount;
}

void Win32Test_SetPointerFromTestsOnly(bool bOnly)
{
    gPointerFromTestsOnly = bOnly;
}

void Win32Test_Reset()
{
    gPointerFromTestsOnly = false;
    // Windows first, while input and kernel state are still there for their WM_DESTROY handlers.
    Win32_ResetWindows();
    Win32_ResetInput();
    Win32_ResetKernel();
}

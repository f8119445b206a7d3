/*
 * Tests window creation, the message queue, and how injected keys, focus changes, closes and
 * dropped files turn into window messages. The fixture registers a recording window procedure and
 * opens one visible popup with it. Tests post events or call the API, let Pump() or their own loop
 * dispatch what is waiting, and compare the recorded messages and their order. The procedure
 * passes most messages on to DefWindowProcA, whose default handling carries a close through to the
 * window's destruction. The records are globals, so SetUp clears them before and after it creates
 * the window.
 */
#include <windows.h>
#include <shellapi.h>

#include "D3D8Test.h"
#include "Win32Test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Seen
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// What the procedure received, in order, without paints and pointer moves. Tests that want only
// their own messages clear it first.
std::vector<Seen> gSeen;
std::vector<std::string> gDropped;
int gCreateWidth = 0;
// Set while WM_CREATE is handled. SetUp clears it before creating the window, so true afterwards
// means the message came during that creation.
bool gbCreatedBeforeReturn = false;

LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A real display adds paints and pointer moves of its own.
    if (message != WM_PAINT && message != WM_MOUSEMOVE)
        gSeen.push_back({message, wParam, lParam});
    switch (message)
    {
    case WM_CREATE:
        // The structure behind lParam belongs to the creation call, so the width is copied out
        // here.
        gCreateWidth = ((const CREATESTRUCTA*)lParam)->cx;
        gbCreatedBeforeReturn = true;
        DragAcceptFiles(hWnd, TRUE);
        break;
    case WM_DESTROY:
        // An exit code unlikely to turn up by chance; the tests look for 7 in the wParam of
        // WM_QUIT.
        PostQuitMessage(7);
        break;
    case WM_DROPFILES:
    {
        HDROP hDrop = (HDROP)wParam;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = DragQueryFileA(hDrop, 0xFFFFFFFFu, NULL, 0);
        for (UINT i = 0; i < count; i++)
        {
            char name[256];
            DragQueryFileA(hDrop, i, name, sizeof(name));
            gDropped.push_back(name);
        }
        // Ends the handle's life, so the names have to be copied before this.
        DragFinish(hDrop);
        return 0;
    }
    case WM_USER:
        // The sum shows that both parameters arrived and that the result travels back to the
        // sender.
        return (LRESULT)(wParam + lParam);
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

class Window : public ::testing::Test
{
  protected:
    HWND hWnd = NULL;

    void SetUp() override
    {
        // Only injected events: on a shared display another program's window could take the focus mid-test.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Win32Test_Reset();
        D3D8Test_Reset();
        gSeen.clear();
        gDropped.clear();
        gbCreatedBeforeReturn = false;
        WNDCLASSA wc = {};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "Common Class";
        ASSERT_NE(RegisterClassA(&wc), 0);
        // The class name differs in case from the registered one, since class names are compared
        // without regard to case. The title holds 0xE9, a code page byte that must reach the
        // display as UTF-8.
        hWnd = CreateWindowExA(0, "common class", "Caf\xe9", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, GetDesktopWindow(),
                               NULL, NULL, NULL);
        ASSERT_NE(hWnd, (HWND)NULL);
        gSeen.clear();
    }
    void TearDown() override { Win32Test_Reset(); }

    // Takes and dispatches every waiting message, as the engine's pump does.
    void Pump()
    {
        MSG msg;
        // GetMessageA would wait on an empty queue, so it is called only after a peek has found
        // something. It returns 0 for WM_QUIT, which ends the pump early.
        while (PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE))
        {
            if (!GetMessageA(&msg, NULL, 0, 0))
                return;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Only the message codes, for comparing a whole sequence at once.
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> messages;
        for (const Seen& s : gSeen)
            messages.push_back(s.message);
        return messages;
    }
};
} // namespace

TEST_F(Window, CreationSendsCreateFirstAndUsesTheGivenRectangleAndTitle)
{
    EXPECT_TRUE(gbCreatedBeforeReturn);
    EXPECT_EQ(gCreateWidth, 640);
    RECT r;
    ASSERT_TRUE(GetWindowRect(hWnd, &r));
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    ASSERT_TRUE(GetClientRect(hWnd, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_STREQ(Win32Test_GetWindowTitleUtf8(hWnd), "Caf\xc3\xa9");
    SetWindowTextA(hWnd, "\x80 5");
    EXPECT_STREQ(Win32Test_GetWindowTitleUtf8(hWnd), "\xe2\x82\xac 5");
    EXPECT_TRUE(Win32Test_IsVisible(hWnd));
    EXPECT_TRUE(Win32Test_IsAcceptingFiles(hWnd));
}

TEST_F(Window, HiddenUntilShownAndUnknownClassFails)
{
    HWND hidden = CreateWindowExA(0, "Common Class", "", WS_POPUP, 0, 0, 64, 64, NULL, NULL, NULL, NULL);
    ASSERT_NE(hidden, (HWND)NULL);
    EXPECT_FALSE(Win32Test_IsVisible(hidden));
    // The window was created without WS_VISIBLE, so this call is what makes it appear.
    ShowWindow(hidden, SW_SHOWDEFAULT);
    EXPECT_TRUE(Win32Test_IsVisible(hidden));
    EXPECT_EQ(CreateWindowExA(0, "No Such Class", "", WS_POPUP, 0, 0, 64, 64, NULL, NULL, NULL, NULL), (HWND)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Window, KeysBecomeKeyAndSystemKeyMessages)
{
    struct Case
    {
        int vk;
        bool bDown;
        bool bAlt;
        UINT message;
    };
    const Case cases[] = {
        {VK_RETURN, false, true, WM_SYSKEYUP}, {VK_RETURN, true, true, WM_SYSKEYDOWN},
        {'A', true, false, WM_KEYDOWN},        {'A', false, false, WM_KEYUP},
        {VK_ESCAPE, true, false, WM_KEYDOWN},  {VK_F1, false, true, WM_SYSKEYUP},
        {VK_SPACE, false, false, WM_KEYUP},
    };
    for (const Case& c : cases)
    {
        gSeen.clear();
        Win32Test_PostKey(hWnd, c.vk, c.bDown, c.bAlt);
        Pump();
        // One event gives exactly one recorded message, although the pump also calls
        // TranslateMessage.
        ASSERT_EQ(gSeen.size(), 1u) << c.vk;
        EXPECT_EQ(gSeen[0].message, c.message) << c.vk;
        EXPECT_EQ(gSeen[0].wParam, (WPARAM)c.vk);
        // In a key message's lParam, bit 29 tells that Alt was held and bit 31 that the key is
        // being released.
        EXPECT_EQ((gSeen[0].lParam >> 29) & 1, c.bAlt ? 1 : 0);
        EXPECT_EQ((gSeen[0].lParam >> 31) & 1, c.bDown ? 0 : 1);
    }
}

TEST_F(Window, AltEnterReleaseIsSystemKeyUpWithReturn)
{
    Win32Test_PostAltEnterRelease(hWnd);
    Pump();
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].message, (UINT)WM_SYSKEYUP);
    EXPECT_EQ(gSeen[0].wParam, (WPARAM)VK_RETURN);
}

TEST_F(Window, AltF4ClosesThroughSystemCommand)
{
    Win32Test_PostKey(hWnd, VK_F4, true, true);
    Pump();
    // One key press sets off the chain: the default procedure turns Alt+F4 into a system command,
    // that into WM_CLOSE, and that into the window's destruction.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(hWnd));
}

TEST_F(Window, FocusLossAndGainActivateOnlyOnChange)
{
    // The window starts active: a first focus gain says nothing.
    Win32Test_PostFocusGained(hWnd);
    Win32Test_PostFocusLost(hWnd);
    Win32Test_PostFocusLost(hWnd);
    Win32Test_PostFocusGained(hWnd);
    Pump();
    // Four events, two messages: the first gain changes nothing, the first loss sends FALSE, the
    // second loss is a repeat, and the last gain sends TRUE.
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATEAPP}));
    EXPECT_EQ(gSeen[0].wParam, (WPARAM)FALSE);
    EXPECT_EQ(gSeen[1].wParam, (WPARAM)TRUE);
}

TEST_F(Window, CloseAndSdlQuitEndInQuitMessage)
{
    // The first pass closes the fixture's window and the second a new one. SDL's quit names no
    // window, yet must lead to the same messages.
    for (int viaQuit = 0; viaQuit < 2; viaQuit++)
    {
        if (viaQuit)
        {
            gSeen.clear();
            hWnd = CreateWindowExA(0, "Common Class", "", WS_POPUP, 0, 0, 64, 64, NULL, NULL, NULL, NULL);
            // Drops the messages of the creation, so that the comparison below sees only the
            // closing.
            gSeen.clear();
            Win32Test_PostSdlQuit();
        }
        else
            Win32Test_PostWindowClose(hWnd);
        MSG msg;
        // The loop ends when GetMessageA returns 0 for WM_QUIT; msg is filled in even then and is
        // checked next.
        while (GetMessageA(&msg, NULL, 0, 0))
            DispatchMessageA(&msg);
        EXPECT_EQ(msg.message, (UINT)WM_QUIT);
        EXPECT_EQ(msg.wParam, (WPARAM)7);
        EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
        EXPECT_FALSE(IsWindow(hWnd));
    }
}

TEST_F(Window, DroppedFilesReachOnlyAWindowThatAcceptsThem)
{
    Win32Test_PostDropFile(hWnd, "/tmp/one.rpl");
    Win32Test_PostDropFile(hWnd, "/tmp/two.rpl");
    Pump();
    EXPECT_EQ(gDropped, (std::vector<std::string>{"/tmp/one.rpl", "/tmp/two.rpl"}));
    gDropped.clear();
    gSeen.clear();
    DragAcceptFiles(hWnd, FALSE);
    Win32Test_PostDropFile(hWnd, "/tmp/three.rpl");
    Pump();
    // After acceptance is withdrawn, the drop must produce no message at all, not merely an
    // ignored one.
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(Window, DroppedTextIsNoFileAndLeavesNothingBehind)
{
    // The text's copy must be freed, whether the pump or a reset takes it (the leak checker of the sanitizer build
    // sees it otherwise).
    Win32Test_PostDropText(hWnd, "some words");
    Win32Test_PostDropFile(hWnd, "/tmp/one.rpl");
    Pump();
    EXPECT_EQ(gDropped, (std::vector<std::string>{"/tmp/one.rpl"}));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DROPFILES}));
    Win32Test_PostDropText(hWnd, "left in the queue");
    // The text is still waiting here, so the reset is what takes it out of the queue.
    Win32Test_Reset();
}

TEST_F(Window, DropQueriesCountNamesAndTruncate)
{
    DragAcceptFiles(hWnd, FALSE);
    // Take the drop by hand to look at the handle.
    DragAcceptFiles(hWnd, TRUE);
    Win32Test_PostDropFile(hWnd, "/data/Replay01.rpl");
    MSG msg;
    // Removed but never dispatched: the recording procedure would call DragFinish, and the handle
    // could not be queried here.
    ASSERT_TRUE(PeekMessageA(&msg, hWnd, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    HDROP hDrop = (HDROP)msg.wParam;
    EXPECT_EQ(DragQueryFileA(hDrop, 0xFFFFFFFFu, NULL, 0), 1u);
    // With no buffer, the call returns the length without the terminator: 6 for "/data/", 8 for
    // "Replay01" and 4 for ".rpl".
    EXPECT_EQ(DragQueryFileA(hDrop, 0, NULL, 0), 18u);
    char small[6];
    // Six bytes hold five characters and the terminator, and the return value counts only the
    // characters copied.
    EXPECT_EQ(DragQueryFileA(hDrop, 0, small, sizeof(small)), 5u);
    EXPECT_STREQ(small, "/data");
    EXPECT_EQ(DragQueryFileA(hDrop, 1, small, sizeof(small)), 0u);
    DragFinish(hDrop);
    EXPECT_EQ(DragQueryFileA(hDrop, 0xFFFFFFFFu, NULL, 0), 0u);
}

TEST_F(Window, PeekAndGetFollowQueueOrderFiltersAndRemoval)
{
    // A hidden window of its own: nothing but what is posted reaches it.
    HWND quiet = CreateWindowExA(0, "Common Class", "", WS_POPUP, 0, 0, 64, 64, NULL, NULL, NULL, NULL);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, quiet, 0, 0, PM_NOREMOVE));
    PostMessageA(quiet, WM_USER + 1, 1, 0);
    PostMessageA(quiet, WM_USER + 2, 2, 0);
    ASSERT_TRUE(PeekMessageA(&msg, quiet, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 1);
    // The filter reaches past the older message without disturbing it, so GetMessageA below still
    // finds WM_USER + 1.
    ASSERT_TRUE(PeekMessageA(&msg, quiet, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.wParam, (WPARAM)2);
    ASSERT_TRUE(GetMessageA(&msg, quiet, 0, 0));
    EXPECT_EQ(msg.message, (UINT)WM_USER + 1);
    EXPECT_EQ(msg.hwnd, quiet);
    EXPECT_FALSE(PeekMessageA(&msg, quiet, 0, 0, PM_REMOVE));
    PostQuitMessage(3);
    // The quit belongs to no window, so a peek for one window does not see it.
    EXPECT_FALSE(PeekMessageA(&msg, quiet, 0, 0, PM_REMOVE));
    EXPECT_FALSE(GetMessageA(&msg, NULL, WM_QUIT, WM_QUIT));
    EXPECT_EQ(msg.wParam, (WPARAM)3);
}

TEST_F(Window, SendCallsTheProcedureAtOnceAndDefaultsAnswerAsWindowsDoes)
{
    EXPECT_EQ(SendMessageA(hWnd, WM_USER, 40, 2), 42);
    // Nothing was pumped: SendMessageA ran the procedure itself before it returned.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_USER}));
    EXPECT_EQ(DefWindowProcA(hWnd, WM_NCHITTEST, 0, 0), HTCLIENT);
    EXPECT_EQ(DefWindowProcA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_EQ(DefWindowProcA(hWnd, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    // The two system commands above were answered with 0 and must have left the window alone.
    EXPECT_TRUE(IsWindow(hWnd));
    SendMessageA(hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_USER, WM_CLOSE, WM_DESTROY}));
}

TEST_F(Window, DestroyingDropsTheWindowsQueuedMessagesButNotQuit)
{
    PostMessageA(hWnd, WM_USER, 0, 0);
    DestroyWindow(hWnd);
    MSG msg;
    // WM_USER was queued first, but it went with its window. What is left is the quit that the
    // procedure posted during WM_DESTROY.
    ASSERT_TRUE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, (UINT)WM_QUIT);
    EXPECT_FALSE(PeekMessageA(&msg, NULL, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_FALSE(PostMessageA(hWnd, WM_USER, 0, 0));
}

TEST_F(Window, DesktopDepthAndCursorCount)
{
    EXPECT_GE(GetDeviceCaps(GetDC(NULL), BITSPIXEL), 16);
    Win32Test_SetDesktopBitsPerPixel(8);
    HDC hdc = GetDC(GetDesktopWindow());
    EXPECT_EQ(GetDeviceCaps(hdc, BITSPIXEL), 8);
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), hdc), 1);
    // ShowCursor returns a running count that starts at 0: hiding gives -1, and showing again
    // gives 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    Win32Test_Reset();
    EXPECT_GE(GetDeviceCaps(GetDC(NULL), BITSPIXEL), 16);
    EXPECT_EQ(Win32Test_GetCursorShowCount(), 0);
}

TEST_F(Window, ResetDestroysWindowsAndForgetsClassesAndMessages)
{
    // Leaves a quit waiting. Neither this one nor one posted by the window's WM_DESTROY may be
    // there after the reset.
    PostQuitMessage(0);
    Win32Test_Reset();
    EXPECT_FALSE(IsWindow(hWnd));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE));
    EXPECT_EQ(CreateWindowExA(0, "Common Class", "", WS_POPUP, 0, 0, 64, 64, NULL, NULL, NULL, NULL), (HWND)NULL);
}

TEST_F(Window, SetWindowPosMovesAndSizesTheWindow)
{
    ASSERT_TRUE(SetWindowPos(hWnd, HWND_NOTOPMOST, 10, 20, 320, 240, SWP_FRAMECHANGED));
    RECT r;
    GetWindowRect(hWnd, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // The edges are position plus size: 10 + 320 = 330 across and 20 + 240 = 260 down.
    EXPECT_EQ(r.right, 330);
    EXPECT_EQ(r.bottom, 260);
    // SWP_NOMOVE makes the call ignore the zero position, so the left edge stays at 10 while the
    // size changes.
    SetWindowPos(hWnd, NULL, 0, 0, 64, 48, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(hWnd, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 64);
    EXPECT_EQ(r.bottom - r.top, 48);
}

/*
 * Posts keyboard, mouse and joystick input through the test controls and checks what the Win32
 * state calls report. Keyboard and mouse events go into the queue of the fixture's window, Pump()
 * takes and dispatches them, and only then do the tests read the state. The window procedure
 * records key messages in a global list, so that tests can compare message codes with key state.
 * Joystick tests need no pump: they set axes and buttons and read them straight back.
 */
#include <windows.h>
#include <mmsystem.h>

#include "PlatformTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Virtual key codes in order of arrival, downs and ups alike. It is global because a window
// procedure gets no pointer to the fixture; SetUp empties it.
std::vector<WPARAM> gKeyMessages;

LRESULT CALLBACK KeyRecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // System key messages, such as those of Alt, are passed on without being recorded.
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        gKeyMessages.push_back(wParam);
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

class Win32Input : public ::testing::Test
{
  protected:
    HWND hWnd = NULL;

    void SetUp() override
    {
        // SDL reads this variable when its video part starts, so it must be set before the window
        // is created.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Win32Test_Reset();
        D3D8Test_Reset();
        gKeyMessages.clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = KeyRecordingProc;
        wc.lpszClassName = "Common Class";
        ASSERT_NE(RegisterClassA(&wc), 0);
        hWnd = CreateWindowExA(0, "Common Class", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, GetDesktopWindow(), NULL,
                               NULL, NULL);
        ASSERT_NE(hWnd, nullptr);
    }
    void TearDown() override
    {
        Win32Test_Reset();
        D3D8Test_Reset();
    }

    // Takes messages until the queue is empty and never waits, so it can be called when nothing
    // was posted.
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    // Returns the key's whole state byte: 0x80 is set while the key is down, and the lowest bit is
    // the toggle state.
    BYTE KeyByte(int vk)
    {
        BYTE keys[256];
        EXPECT_TRUE(GetKeyboardState(keys));
        return keys[vk];
    }
    // Posts one key event without Alt and pumps it at once, so the state can be read on return.
    void Key(int vk, bool bDown)
    {
        Win32Test_PostKey(hWnd, vk, bDown, false);
        Pump();
    }
};

JOYINFOEX ReadJoystick(MMRESULT* pResult)
{
    JOYINFOEX info = {};
    // The call checks dwSize, so it has to be filled in first. The returned record means something
    // only when *pResult is JOYERR_NOERROR.
    info.dwSize = sizeof(info);
    info.dwFlags = JOY_RETURNALL;
    *pResult = joyGetPosEx(JOYSTICKID1, &info);
    return info;
}
} // namespace

TEST_F(Win32Input, KeysReadAsTheirVirtualKeyCodesWhileDown)
{
    // Letters and top-row digits are their ASCII codes; the keypad and F1-F12 fill 0x60-0x7B.
    const int keys[] = {'A',   'Z',    '0',       '9',      VK_NUMPAD0, VK_NUMPAD9, VK_MULTIPLY, VK_DIVIDE,
                        VK_F1, VK_F12, VK_ESCAPE, VK_SPACE, VK_RETURN,  VK_LEFT,    VK_DOWN,     VK_OEM_2};
    for (int vk : keys)
    {
        EXPECT_EQ(KeyByte(vk) & 0x80, 0) << vk;
        Key(vk, true);
        EXPECT_EQ(KeyByte(vk) & 0x80, 0x80) << vk;
        // GetKeyState returns a signed 16-bit value whose top bit means down, so a held key reads
        // as negative.
        EXPECT_LT(GetKeyState(vk), 0) << vk;
        Key(vk, false);
        EXPECT_EQ(KeyByte(vk) & 0x80, 0) << vk;
    }
    EXPECT_EQ(0x60, VK_NUMPAD0);
    EXPECT_EQ(0x7B, VK_F12);
}

TEST_F(Win32Input, EitherSideHoldsTheSharedShiftAndControlCodes)
{
    const struct
    {
        // side is the key pressed, shared must go down and up with it, and other must stay up
        // throughout.
        int side, shared, other;
    } cases[] = {
        {VK_LSHIFT, VK_SHIFT, VK_RSHIFT},       {VK_RSHIFT, VK_SHIFT, VK_LSHIFT},
        {VK_LCONTROL, VK_CONTROL, VK_RCONTROL}, {VK_RCONTROL, VK_CONTROL, VK_LCONTROL},
        {VK_LMENU, VK_MENU, VK_RMENU},
    };
    for (const auto& c : cases)
    {
        gKeyMessages.clear();
        Key(c.side, true);
        EXPECT_EQ(KeyByte(c.side) & 0x80, 0x80) << c.side;
        EXPECT_EQ(KeyByte(c.shared) & 0x80, 0x80) << c.side;
        EXPECT_EQ(KeyByte(c.other) & 0x80, 0) << c.side;
        Key(c.side, false);
        EXPECT_EQ(KeyByte(c.shared) & 0x80, 0) << c.side;
        // Messages carry the shared code, as Windows sends them (Alt's go as system keys).
        if (c.shared != VK_MENU)
        {
            // Both the press and the release carry the shared code: VK_LSHIFT leaves {VK_SHIFT,
            // VK_SHIFT} in the list.
            EXPECT_EQ(gKeyMessages, (std::vector<WPARAM>{(WPARAM)c.shared, (WPARAM)c.shared})) << c.side;
        }
    }
    // One side let go while the other is held leaves the shared code down.
    Key(VK_LSHIFT, true);
    Key(VK_RSHIFT, true);
    Key(VK_LSHIFT, false);
    EXPECT_EQ(KeyByte(VK_SHIFT) & 0x80, 0x80);
    Key(VK_RSHIFT, false);
    EXPECT_EQ(KeyByte(VK_SHIFT) & 0x80, 0);
}

TEST_F(Win32Input, LettersFollowTheLayoutAndAReleaseFindsItsKey)
{
    // A German layout: the key where US keyboards have Y gives Z.
    Win32Test_PostKeyAt(hWnd, 'Z', 'Y', true);
    Pump();
    EXPECT_EQ(KeyByte('Z') & 0x80, 0x80);
    EXPECT_EQ(KeyByte('Y') & 0x80, 0);
    // Released after the layout changed back: the key it pressed goes up.
    Win32Test_PostKeyAt(hWnd, 'Y', 'Y', false);
    Pump();
    // The release names 'Y' as its code but has the same key position as the press, and the
    // position decides: 'Z', which went down there, comes up.
    EXPECT_EQ(KeyByte('Z') & 0x80, 0);
    EXPECT_EQ(KeyByte('Y') & 0x80, 0);
}

TEST_F(Win32Input, ScrollLockTogglesOnEachPress)
{
    EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, 0);
    Key(VK_SCROLL, true);
    EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, 1);
    Key(VK_SCROLL, false);
    // The toggle bit changes on the press and not on the release. From 0 the first press gives 1,
    // the release keeps 1, and the second press gives 0.
    EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, 1);
    Key(VK_SCROLL, true);
    Key(VK_SCROLL, false);
    EXPECT_EQ(GetKeyState(VK_SCROLL) & 1, 0);
    // The whole byte is compared, so the key must be neither down nor toggled.
    EXPECT_EQ(KeyByte(VK_SCROLL), 0);
}

TEST_F(Win32Input, MouseButtonsAreKeysOneAndTwoAndThePointerIsInScreenCoordinates)
{
    // Away from the origin, window and screen coordinates differ, so a missing offset would show.
    SetWindowPos(hWnd, HWND_TOP, 30, 40, 640, 480, 0);
    // The real position is read back instead of assuming 30, 40. A popup has no frame, so its
    // client area starts at the window's corner and the expected pointer is that corner plus the
    // posted point.
    RECT window;
    ASSERT_TRUE(GetWindowRect(hWnd, &window));
    const struct
    {
        int vk;
        int x, y;
    } cases[] = {{VK_LBUTTON, 10, 20}, {VK_RBUTTON, 639, 479}, {VK_MBUTTON, 0, 0}};
    for (const auto& c : cases)
    {
        Win32Test_PostMouseButton(hWnd, c.vk, true, c.x, c.y);
        Pump();
        EXPECT_EQ(KeyByte(c.vk) & 0x80, 0x80) << c.vk;
        POINT p;
        ASSERT_TRUE(GetCursorPos(&p));
        // No move was posted before the click: the button event's own position must carry the
        // pointer along.
        EXPECT_EQ(p.x, window.left + c.x);
        EXPECT_EQ(p.y, window.top + c.y);
        Win32Test_PostMouseButton(hWnd, c.vk, false, c.x, c.y);
        Pump();
        EXPECT_EQ(KeyByte(c.vk) & 0x80, 0) << c.vk;
    }
    Win32Test_PostMouseMove(hWnd, 100, 200);
    Pump();
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, window.left + 100);
    EXPECT_EQ(p.y, window.top + 200);
}

TEST_F(Win32Input, PointerFromTestsOnlyDropsTheDisplaysOwnMotion)
{
    RECT window;
    ASSERT_TRUE(GetWindowRect(hWnd, &window));
    POINT p;
    // With false the display's later move wins and the pointer is at 300, 50; with true that move
    // is dropped and it stays at 100, 200.
    for (bool bOnly : {false, true})
    {
        SCOPED_TRACE(bOnly);
        Win32Test_SetPointerFromTestsOnly(bOnly);
        Win32Test_PostMouseMove(hWnd, 100, 200);
        Pump();
        Win32Test_PostDisplayMouseMove(hWnd, 300, 50);
        Pump();
        ASSERT_TRUE(GetCursorPos(&p));
        EXPECT_EQ(p.x, window.left + (bOnly ? 100 : 300));
        EXPECT_EQ(p.y, window.top + (bOnly ? 200 : 50));
    }
    // The reset lets the display's pointer through again.
    Win32Test_Reset();
    // The reset destroyed the window and its class, so the fixture is built again. A failed
    // assertion inside SetUp returns only from SetUp; the macro makes it end this test too.
    ASSERT_NO_FATAL_FAILURE(SetUp());
    ASSERT_TRUE(GetWindowRect(hWnd, &window));
    Win32Test_PostDisplayMouseMove(hWnd, 30, 40);
    Pump();
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, window.left + 30);
}

TEST_F(Win32Input, FullScreenReportsTheBackBufferAsTheWindowAndThePointerInIt)
{
    D3D8Test_UseNullDevice(true);
    IDirect3D8* pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(pD3D, nullptr);
    D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(hWnd);
    IDirect3DDevice8* pDevice = NULL;
    ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice), D3D_OK);
    // The device starts windowed and changes to full screen through Reset, reusing the same
    // parameters. Full screen needs an explicit back buffer size, which the windowed set leaves at
    // 0.
    pp.Windowed = FALSE;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    ASSERT_EQ(pDevice->Reset(&pp), D3D_OK);
    ASSERT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
    ASSERT_TRUE(Win32Test_IsFullscreen(hWnd));
    RECT window;
    ASSERT_TRUE(GetWindowRect(hWnd, &window));
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, 640);
    EXPECT_EQ(window.bottom, 480);
    // The window itself still covers the desktop.
    int width = 0, height = 0;
    Win32Test_GetWindowSize(hWnd, &width, &height);
    RECT client;
    // GetClientRect, unlike GetWindowRect, keeps giving the window's real size here.
    GetClientRect(hWnd, &client);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);

    // The null device shows the back buffer unscaled at the top left; beyond it the pointer stays on its edge.
    const RECT target = D3D8Test_GetPresentRect();
    const struct
    {
        int x, y;
        // The pointer expected in back buffer pixels for a move posted in real window pixels. The
        // window's last pixel is held to 639, 479, the last one of a 640 x 480 back buffer.
        LONG expectX, expectY;
    } cases[] = {{target.left + 5, target.top + 7, 5, 7}, {width - 1, height - 1, 639, 479}};
    for (const auto& c : cases)
    {
        Win32Test_PostMouseMove(hWnd, c.x, c.y);
        Pump();
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.expectX) << c.x;
        EXPECT_EQ(p.y, c.expectY) << c.y;
    }
    PlatformTest_End(pDevice, pD3D);
}

TEST_F(Win32Input, JoystickReadsAxesAndButtonsOfSdlsFirstJoystick)
{
    MMRESULT result = 0;
    ReadJoystick(&result);
    EXPECT_EQ(result, (MMRESULT)JOYERR_UNPLUGGED);
    // Four axes and 17 buttons: just enough for axis 3 and button 16, the highest ones used below.
    ASSERT_TRUE(Win32Test_AttachJoystick(4, 17));
    JOYINFOEX info = ReadJoystick(&result);
    ASSERT_EQ(result, (MMRESULT)JOYERR_NOERROR);
    // At rest every axis is centred.
    EXPECT_EQ(info.dwXpos, 32768u);
    EXPECT_EQ(info.dwRpos, 32768u);
    EXPECT_EQ(info.dwButtons, 0u);

    const struct
    {
        int axis, value;
        // A pointer to member, so that one loop can check a different field of the record for each
        // axis.
        DWORD JOYINFOEX::*field;
        DWORD expect;
    } axes[] = {
        {0, -32768, &JOYINFOEX::dwXpos, 0},
        {1, 32767, &JOYINFOEX::dwYpos, 65535},
        {2, 0, &JOYINFOEX::dwZpos, 32768},
        {3, -1, &JOYINFOEX::dwRpos, 32767},
    };
    // Signed axis values are moved up by 32768 into the unsigned range: -32768 gives 0, -1 gives
    // 32767 and 32767 gives 65535.
    for (const auto& a : axes)
    {
        Win32Test_SetJoystickAxis(a.axis, a.value);
        info = ReadJoystick(&result);
        EXPECT_EQ(info.*a.field, a.expect) << a.axis;
    }
    Win32Test_SetJoystickButton(0, true);
    Win32Test_SetJoystickButton(16, true);
    info = ReadJoystick(&result);
    EXPECT_EQ(info.dwButtons, (1u << 0) | (1u << 16));
    // Two buttons are down, so this is their count and not the highest button's number.
    EXPECT_EQ(info.dwButtonNumber, 2u);

    // Only joystick 0 exists; a record of the wrong size is refused.
    JOYINFOEX second = {};
    second.dwSize = sizeof(second);
    EXPECT_EQ(joyGetPosEx(JOYSTICKID2, &second), (MMRESULT)JOYERR_UNPLUGGED);
    JOYINFOEX wrong = {};
    wrong.dwSize = 12;
    EXPECT_EQ(joyGetPosEx(JOYSTICKID1, &wrong), (MMRESULT)JOYERR_PARMS);
}

TEST_F(Win32Input, UnpluggedJoystickReadsAsUnpluggedUntilOneIsAttachedAgain)
{
    ASSERT_TRUE(Win32Test_AttachJoystick(4, 17));
    MMRESULT result = 0;
    ReadJoystick(&result);
    ASSERT_EQ(result, (MMRESULT)JOYERR_NOERROR);
    Win32Test_DetachJoystick();
    ReadJoystick(&result);
    EXPECT_EQ(result, (MMRESULT)JOYERR_UNPLUGGED);
    // The second read must give the same answer: the loss is a lasting state, not a one-time
    // report.
    ReadJoystick(&result);
    EXPECT_EQ(result, (MMRESULT)JOYERR_UNPLUGGED);
    // A smaller joystick than the first, with button 3 as its last button and no third axis.
    ASSERT_TRUE(Win32Test_AttachJoystick(2, 4));
    Win32Test_SetJoystickButton(3, true);
    JOYINFOEX info = ReadJoystick(&result);
    EXPECT_EQ(result, (MMRESULT)JOYERR_NOERROR);
    EXPECT_EQ(info.dwButtons, 1u << 3);
    EXPECT_EQ(info.dwZpos, 32768u); // an axis the joystick lacks reads centred
}

#include "Input.h"

#include "System.h"
#include "System_local.h"

#include "../Platform/PlatformTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// Joystick button numbers (from 1) of the pad ids 0 to 15.
const int padButtons[16] = {9, 10, 11, 12, 13, 14, 15, 16, 5, 6, 7, 8, 1, 2, 3, 4};

class InputTest : public ::testing::Test
{
  protected:
    HWND hWnd = NULL;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Start();
    }
    void TearDown() override
    {
        Win32Test_Reset();
        D3D8Test_Reset();
        System_ResetState();
    }
    void Start()
    {
        Win32Test_Reset();
        D3D8Test_Reset();
        System_ResetState();
        hWnd = PlatformTest_CreateWindow(WS_POPUP | WS_VISIBLE);
        ASSERT_NE(hWnd, nullptr);
        DisplaySettings.hWnd = hWnd;
        Input_Init();
    }

    // What the frame does: the message pump takes the window's events, then input is read.
    void Update()
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Input_Update();
    }
    void Key(int vk, bool bDown) { Win32Test_PostKey(hWnd, vk, bDown, false); }
    void ScrollLock()
    {
        Key(VK_SCROLL, true);
        Key(VK_SCROLL, false);
    }
    void Click(int x, int y, bool bDown) { Win32Test_PostMouseButton(hWnd, VK_LBUTTON, bDown, x, y); }
    std::vector<int> TypedKeys()
    {
        std::vector<int> keys;
        for (const uint8* p = Input_GetTypedKeys(INPUT_PORT_KEYBOARD); *p; p++)
            keys.push_back(*p);
        return keys;
    }
};
} // namespace

TEST_F(InputTest, KeysReadOnPortNineWithTheirEdgesOnlyWhileScrollLockIsOff)
{
    Key('A', true);
    Update();
    EXPECT_EQ(Input_GetValue(INPUT_PORT_KEYBOARD, 'A'), 255);
    EXPECT_TRUE(Input_Pressed(INPUT_PORT_KEYBOARD, 'A'));
    EXPECT_EQ(Input_GetPortStatus(INPUT_PORT_KEYBOARD), 0);
    int32 port = -1;
    EXPECT_EQ(Input_GetTypedKeys(INPUT_PORT_KEYBOARD, &port)[0], 'A');
    EXPECT_EQ(port, INPUT_PORT_KEYBOARD);
    // Edges last one update: held on the next, released on the one after the key comes up.
    Update();
    EXPECT_EQ(Input_GetValue(INPUT_PORT_KEYBOARD, 'A'), 255);
    EXPECT_FALSE(Input_Pressed(INPUT_PORT_KEYBOARD, 'A'));
    EXPECT_TRUE(TypedKeys().empty());
    Key('A', false);
    Update();
    EXPECT_TRUE(Input_Released(INPUT_PORT_KEYBOARD, 'A'));
    Update();
    EXPECT_FALSE(Input_Released(INPUT_PORT_KEYBOARD, 'A'));

    // Scroll Lock on: the keyboard reads nothing, but the mouse buttons still do.
    ScrollLock();
    Key('B', true);
    Click(10, 10, true);
    Update();
    EXPECT_EQ(Input_GetPortStatus(INPUT_PORT_KEYBOARD), 2);
    EXPECT_EQ(Input_GetValue(INPUT_PORT_KEYBOARD, 'B'), 0);
    EXPECT_FALSE(Input_Pressed(INPUT_PORT_KEYBOARD, 'B'));
    EXPECT_TRUE(TypedKeys().empty());
    EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT), 255);
    EXPECT_TRUE(Input_Pressed(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT));
    // Off again: the held key reads at once, and its edge is gone.
    ScrollLock();
    Update();
    EXPECT_EQ(Input_GetValue(INPUT_PORT_KEYBOARD, 'B'), 255);
    EXPECT_FALSE(Input_Pressed(INPUT_PORT_KEYBOARD, 'B'));
}

TEST_F(InputTest, TypedKeysAreTheSevenLowestCodesThatWentDownInCodeOrder)
{
    // Posted out of order, eight at once; a mouse click is a key too (code 1).
    const int keys[] = {'Z', VK_F1, '1', 'A', VK_SPACE, 'M', VK_NUMPAD5};
    for (int vk : keys)
        Key(vk, true);
    Click(5, 5, true);
    Update();
    EXPECT_EQ(TypedKeys(), (std::vector<int>{VK_LBUTTON, VK_SPACE, '1', 'A', 'M', 'Z', VK_NUMPAD5}));
    EXPECT_EQ(Input_GetTypedKeys(INPUT_PORT_KEYBOARD)[INPUT_MAX_TYPED_KEYS], 0);
    EXPECT_TRUE(Input_AnyPressed());
    EXPECT_TRUE(Input_AnyChange());
    // Other ports have no typed keys.
    EXPECT_EQ(Input_GetTypedKeys(INPUT_PORT_MOUSE)[0], 0);
    Input_Clear();
    EXPECT_EQ(Input_GetValue(INPUT_PORT_KEYBOARD, 'A'), 0);
    EXPECT_TRUE(TypedKeys().empty());
    EXPECT_FALSE(Input_AnyChange());
}

TEST_F(InputTest, MouseClickCountsAsAKeyAndItsButtonsReadOnPortTen)
{
    Update();
    EXPECT_FALSE(Input_AnyPressed());
    Click(100, 100, true);
    Win32Test_PostMouseButton(hWnd, VK_RBUTTON, true, 100, 100);
    Update();
    EXPECT_TRUE(Input_AnyPressed());
    EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_RIGHT), 255);
    EXPECT_TRUE(Input_Pressed(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_RIGHT));
    Click(100, 100, false);
    Update();
    EXPECT_TRUE(Input_Released(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT));
    EXPECT_FALSE(Input_AnyPressed()); // a key's release is no press
    // Only the two buttons have edges.
    EXPECT_FALSE(Input_Pressed(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_X));
    EXPECT_EQ(Input_GetPortStatus(INPUT_PORT_MOUSE), 0);
}

TEST_F(InputTest, MousePositionAndMotionAreClamped)
{
    // The window is placed away from the desktop's corner; the position is in its client area.
    SetWindowPos(hWnd, HWND_TOP, 50, 60, 640, 480, 0);
    const struct
    {
        int x, y;
        int32 expectX, expectY, expectDX, expectDY;
    } moves[] = {
        {320, 240, 320, 240, 127, 127}, // from (0, 0): motion clamped
        {300, 250, 300, 250, -20, 10},
        {-500, -500, 0, 0, -128, -128},   // outside: position clamped to the window, motion too
        {2000, 2000, 640, 480, 127, 127}, // the far edge reads the display size itself
        {640, 480, 640, 480, 0, 0},
    };
    for (const auto& m : moves)
    {
        Win32Test_PostMouseMove(hWnd, m.x, m.y);
        Update();
        EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_X), m.expectX) << m.x;
        EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_Y), m.expectY) << m.y;
        EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_DX), m.expectDX) << m.x;
        EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_DY), m.expectDY) << m.y;
    }
}

TEST_F(InputTest, AbsentJoystickReadsAsAbsentOnEveryJoystickPort)
{
    Update();
    for (int32 port = 0; port <= INPUT_PORT_FIRST_JOYSTICK; port++)
    {
        EXPECT_EQ(Input_GetPortStatus(port), 2) << port;
        EXPECT_FALSE(Input_Pressed(port, 1)) << port;
        EXPECT_EQ(Input_GetValue(port, 12), 0) << port;
    }
    // Ports beyond the mouse, and ids without meaning, read nothing.
    EXPECT_EQ(Input_GetPortStatus(11), 2);
    EXPECT_EQ(Input_GetPortStatus(-1), 2);
    EXPECT_EQ(Input_GetValue(11, 1), 0);
    EXPECT_EQ(Input_GetValue(INPUT_PORT_KEYBOARD, 300), 0);
    EXPECT_EQ(Input_GetValue(0, 40), 0);
}

TEST_F(InputTest, JoystickButtonsAndAxesMapOntoThePadIds)
{
    ASSERT_TRUE(Win32Test_AttachJoystick(4, 17));
    Input_Init();
    Update();
    EXPECT_EQ(Input_GetPortStatus(0), 0);
    EXPECT_EQ(Input_GetPortStatus(INPUT_PORT_FIRST_JOYSTICK), 0);
    EXPECT_EQ(Input_GetPortStatus(1), 2);
    // At rest every axis reads 127.
    for (int32 id = PSX_BID_LVERTANALOG; id <= PSX_BID_RHORIZANALOG; id++)
        EXPECT_EQ(Input_GetValue(0, id), 127) << id;

    for (int32 id = 0; id < 16; id++)
    {
        Win32Test_SetJoystickButton(padButtons[id] - 1, true);
        Update();
        int32 port = -1;
        EXPECT_EQ(Input_GetValue(INPUT_PORT_FIRST_JOYSTICK, id, &port), 255) << id;
        EXPECT_EQ(port, 0) << id; // port 8 answers as port 0
        EXPECT_TRUE(Input_Pressed(0, id)) << id;
        for (int32 other = 0; other < 16; other++)
        {
            if (other != id)
            {
                EXPECT_EQ(Input_GetValue(0, other), 0) << id << " " << other;
            }
        }
        Win32Test_SetJoystickButton(padButtons[id] - 1, false);
        Update();
        EXPECT_TRUE(Input_Released(INPUT_PORT_FIRST_JOYSTICK, id)) << id;
    }

    const struct
    {
        int axis, value;
        int32 id, expect;
    } axes[] = {
        {0, -32768, PSX_BID_LHORIZANALOG, 0},
        {1, 32767, PSX_BID_LVERTANALOG, 255},
        {2, 16384, PSX_BID_RHORIZANALOG, 191},
        {3, -16384, PSX_BID_RVERTANALOG, 63},
    };
    for (const auto& a : axes)
    {
        Win32Test_SetJoystickAxis(a.axis, a.value);
        Update();
        EXPECT_EQ(Input_GetValue(0, a.id), a.expect) << a.axis;
    }
    // A centred axis does not answer on port 8.
    int32 port = -1;
    Win32Test_SetJoystickAxis(0, 0);
    Update();
    EXPECT_EQ(Input_GetValue(INPUT_PORT_FIRST_JOYSTICK, PSX_BID_LHORIZANALOG, &port), 127);
    EXPECT_EQ(port, 0);
}

TEST_F(InputTest, AnyPressedCountsAJoystickButtonsReleaseNotItsPress)
{
    ASSERT_TRUE(Win32Test_AttachJoystick(4, 17));
    Input_Init();
    Update();
    Win32Test_SetJoystickButton(0, true);
    Update();
    EXPECT_FALSE(Input_AnyPressed());
    EXPECT_TRUE(Input_AnyChange());
    Update();
    EXPECT_FALSE(Input_AnyChange());
    Win32Test_SetJoystickButton(0, false);
    Update();
    EXPECT_TRUE(Input_AnyPressed());
    EXPECT_TRUE(Input_AnyChange());
}

TEST_F(InputTest, UnpluggedJoystickLetsGoOfItsButtonsOnceAndCentresItsAxes)
{
    ASSERT_TRUE(Win32Test_AttachJoystick(4, 17));
    Input_Init();
    Win32Test_SetJoystickButton(12, true); // joystick button 13: pad id 4
    Win32Test_SetJoystickAxis(0, 32767);
    Update();
    ASSERT_EQ(Input_GetValue(0, 4), 255);
    ASSERT_EQ(Input_GetValue(0, PSX_BID_LHORIZANALOG), 255);
    Win32Test_DetachJoystick();
    Update();
    EXPECT_EQ(Input_GetValue(0, 4), 0);
    EXPECT_TRUE(Input_Released(0, 4));
    EXPECT_EQ(Input_GetValue(0, PSX_BID_LHORIZANALOG), 127);
    Update();
    EXPECT_FALSE(Input_Released(0, 4)); // one release, not one every update
    EXPECT_FALSE(Input_AnyChange());
    // Plugged in again, it reads as before.
    ASSERT_TRUE(Win32Test_AttachJoystick(4, 17));
    Win32Test_SetJoystickButton(12, true);
    Update();
    EXPECT_TRUE(Input_Pressed(0, 4));
}

TEST_F(InputTest, KeyboardDrivesJoystickZeroThroughItsTableWhileScrollLockIsOn)
{
    const char padKeys[] = "VCNBWDSAEOQUILKJ";
    ScrollLock();
    Update();
    EXPECT_EQ(Input_GetPortStatus(0), 0); // the keyboard is the pad now
    for (int32 id = 0; id < 16; id++)
    {
        Key(padKeys[id], true);
        Update();
        int32 port = -1;
        EXPECT_EQ(Input_GetValue(INPUT_PORT_FIRST_JOYSTICK, id, &port), 255) << id;
        EXPECT_EQ(port, 0);
        EXPECT_TRUE(Input_Pressed(0, id)) << id;
        Key(padKeys[id], false);
        Update();
        EXPECT_TRUE(Input_Released(0, id)) << id;
    }

    const struct
    {
        std::vector<int> keys;
        int32 id, expect;
    } axes[] = {
        {{}, PSX_BID_LVERTANALOG, 127},       {{'T'}, PSX_BID_LVERTANALOG, 0},
        {{'G'}, PSX_BID_LVERTANALOG, 255},    {{'T', 'G'}, PSX_BID_LVERTANALOG, 255}, // both: the second key wins
        {{'F'}, PSX_BID_LHORIZANALOG, 0},     {{'H'}, PSX_BID_LHORIZANALOG, 255},
        {{VK_UP}, PSX_BID_RVERTANALOG, 0},    {{VK_DOWN}, PSX_BID_RVERTANALOG, 255},
        {{VK_LEFT}, PSX_BID_RHORIZANALOG, 0}, {{VK_RIGHT}, PSX_BID_RHORIZANALOG, 255},
    };
    for (const auto& a : axes)
    {
        for (int vk : a.keys)
            Key(vk, true);
        Update();
        EXPECT_EQ(Input_GetValue(0, a.id), a.expect) << a.id;
        // Every axis id shares the edge of bit 16, which any axis key sets.
        EXPECT_EQ(Input_Pressed(0, PSX_BID_RHORIZANALOG), !a.keys.empty()) << a.id;
        for (int vk : a.keys)
            Key(vk, false);
        Update();
    }

    // With the flag off, Scroll Lock only silences the keyboard.
    Start();
    Input_SetKeyboardPad(false);
    ScrollLock();
    Key('C', true);
    Update();
    EXPECT_FALSE(Input_GetKeyboardPad());
    EXPECT_EQ(Input_GetPortStatus(0), 2);
    EXPECT_EQ(Input_GetValue(0, 1), 0);
}

TEST(InputClick, KnownBackBufferPixelInAWindowAndInFullScreen)
{
    Win32Test_Reset();
    D3D8Test_Reset();
    if (!Win32Test_HaveDisplay())
        GTEST_SKIP() << "no display";
    System_ResetState();
    HWND hWnd = PlatformTest_CreateWindow(WS_POPUP | WS_VISIBLE);
    ASSERT_NE(hWnd, nullptr);
    DisplaySettings.hWnd = hWnd;
    IDirect3D8* pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(pD3D, nullptr);
    D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(hWnd);
    IDirect3DDevice8* pDevice = NULL;
    ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice), D3D_OK);
    Input_Init();
    auto clickAt = [&](int x, int y)
    {
        // The display's own pointer goes there first, so its own events (the window appearing or growing under
        // it) agree with the click; they are pumped until the queue has stayed empty for 100 ms.
        Win32Test_WarpPointer(hWnd, x, y);
        MSG msg;
        for (int i = 0, quiet = 0; i < 500 && quiet < 10; i++)
        {
            bool bAny = false;
            while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            {
                DispatchMessageA(&msg);
                bAny = true;
            }
            quiet = bAny ? 0 : quiet + 1;
            Sleep(10);
        }
        Win32Test_PostMouseButton(hWnd, VK_LBUTTON, true, x, y);
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Input_Update();
        Win32Test_PostMouseButton(hWnd, VK_LBUTTON, false, x, y);
    };

    ASSERT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
    clickAt(123, 456);
    EXPECT_TRUE(Input_Pressed(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT));
    EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_X), 123);
    EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_Y), 456);

    // Full screen: the 640 x 480 picture is scaled into the desktop; a click on the middle of a back-buffer pixel
    // reads as that pixel.
    pp.Windowed = FALSE;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    ASSERT_EQ(pDevice->Reset(&pp), D3D_OK);
    ASSERT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
    const RECT target = D3D8Test_GetPresentRect();
    const float scaleX = (target.right - target.left) / 640.0f, scaleY = (target.bottom - target.top) / 480.0f;
    const struct
    {
        int x, y;
    } pixels[] = {{0, 0}, {123, 456}, {639, 479}, {320, 240}};
    for (const auto& p : pixels)
    {
        clickAt(target.left + (int)((p.x + 0.5f) * scaleX), target.top + (int)((p.y + 0.5f) * scaleY));
        EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_X), p.x);
        EXPECT_EQ(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_Y), p.y);
    }
    PlatformTest_End(pDevice, pD3D);
    System_ResetState();
}

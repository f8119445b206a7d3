/*
 * Samples the keyboard, the mouse and joystick 0 into one static state and answers questions about
 * values and edges from it. Input_Init must run first; after that each Input_Update keeps the last
 * readings as the previous ones and takes new ones, and the queries compare the two without
 * touching the devices. An edge therefore lasts until the next update, and asking twice in between
 * gives the same answer. Keys are sampled before the joystick, because the keyboard can stand in
 * for joystick 0 while Scroll Lock is on.
 */
#include "Input.h"

#include "System.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>

#define INPUT_KEYS 256
// Joystick ids 16 to 19 (the axes) share button word bit 16 for their edges.
#define INPUT_AXIS_BIT 16
// Every bit a joystick id can name: ids 0 to 15 and the axes' bit.
#define INPUT_BUTTON_BITS 0x1FFFFu
#define INPUT_AXIS_CENTRE 127
#define INPUT_AXIS_MAX 255
#define INPUT_HELD 255

// The latest reading beside the button word before it. The device and the keyboard pad both write
// here, so the queries need not know which of them supplied the reading.
struct InputJoystick
{
    uint8 bConnected;
    JOYINFOEX info; // axes X, Y, Z, R scaled to 0..255
    DWORD previousButtons;
};

struct InputState
{
    uint8 keys[INPUT_KEYS];
    uint8 previousKeys[INPUT_KEYS];
    // Cleared while Scroll Lock is on. The key tables go on being filled meanwhile, so a key held
    // across the unlock gives no false press edge.
    uint8 bKeyboardValid;
    // One place more than the limit, for the closing 0.
    uint8 typedKeys[INPUT_MAX_TYPED_KEYS + 1];
    int32 mouseX, mouseY;
    int32 previousMouseX, previousMouseY;
    int32 mouseDX, mouseDY;
    InputJoystick joysticks[INPUT_MAX_JOYSTICKS];
};

static InputState gInput;
static bool bKeyboardPad = true;
static const uint8 emptyTypedKeys[1] = {0};

// Keyboard-as-joystick: the key of each pad id (0 to 15), and the two keys of each axis (to 0, then to 255).
static const uint8 keyboardPadKeys[16] = {'V', 'C', 'N', 'B', 'W', 'D', 'S', 'A',
                                          'E', 'O', 'Q', 'U', 'I', 'L', 'K', 'J'};
// Each row names the JOYINFOEX field it drives through a member pointer, so one loop can write
// four different fields. When both of a row's keys are down, the high key wins.
static const struct
{
    DWORD JOYINFOEX::*axis;
    uint8 lowKey, highKey;
} keyboardPadAxes[4] = {
    {&JOYINFOEX::dwYpos, 'T', 'G'},
    {&JOYINFOEX::dwXpos, 'F', 'H'},
    {&JOYINFOEX::dwRpos, VK_UP, VK_DOWN},
    {&JOYINFOEX::dwZpos, VK_LEFT, VK_RIGHT},
};

// The button word bit of a pad id: ids 0-7 are bits 8-15, 8-11 bits 4-7, 12-15 bits 0-3, the axes bit 16.
static int32 Input_ButtonBit(int32 id)
{
    // Id 5 gives bit 13, id 9 bit 5 and id 14 bit 2. There is no range check here: callers pass
    // ids that Input_Joystick or a loop has already limited.
    if (id < 8)
        return id + 8;
    if (id < 12)
        return id - 4;
    if (id < 16)
        return id - 12;
    return INPUT_AXIS_BIT;
}

static DWORD Input_AxisValue(const JOYINFOEX& info, int32 id)
{
    switch (id)
    {
    case PSX_BID_LVERTANALOG:
        return info.dwYpos;
    case PSX_BID_LHORIZANALOG:
        return info.dwXpos;
    case PSX_BID_RVERTANALOG:
        return info.dwRpos;
    default:
        return info.dwZpos;
    }
}

// Port 8 reads joystick 0; ports 0-7 their own. NULL for every other port, and for ids with no meaning there.
static const InputJoystick* Input_Joystick(int32 port, int32 id)
{
    // Ids from 20 up belong to the mouse. Ports 1 to 7 yield an entry even with nothing connected,
    // so bConnected is for the caller to test.
    if (id < 0 || id > PSX_BID_RHORIZANALOG)
        return NULL;
    if (port == INPUT_PORT_FIRST_JOYSTICK)
        return &gInput.joysticks[0];
    if (port >= 0 && port < INPUT_MAX_JOYSTICKS)
        return &gInput.joysticks[port];
    return NULL;
}

static bool Input_IsKey(int32 id)
{
    return id >= 0 && id < INPUT_KEYS;
}

// The mouse buttons' edges come from their virtual keys, so clicks read on the mouse port whatever Scroll Lock says.
static int32 Input_MouseButtonKey(int32 id)
{
    if (id == INPUT_BID_MOUSE_LEFT)
        return VK_LBUTTON;
    if (id == INPUT_BID_MOUSE_RIGHT)
        return VK_RBUTTON;
    return -1;
}

static void Input_NotePort(int32 port, int32* pPortOut, bool bAnswered)
{
    // The caller's variable is left alone when nothing answered, so it needs a sensible value
    // beforehand.
    if (pPortOut && bAnswered && port == INPUT_PORT_FIRST_JOYSTICK)
        *pPortOut = 0;
}

// Whether the control is down now (bNow) or was at the previous update.
static bool Input_IsDown(int32 port, int32 id, bool bNow)
{
    if (const InputJoystick* pJoystick = Input_Joystick(port, id))
    {
        const DWORD word = bNow ? pJoystick->info.dwButtons : pJoystick->previousButtons;
        return (word >> Input_ButtonBit(id)) & 1;
    }
    if (port == INPUT_PORT_KEYBOARD)
        return gInput.bKeyboardValid && Input_IsKey(id) && (bNow ? gInput.keys[id] : gInput.previousKeys[id]);
    if (port == INPUT_PORT_MOUSE)
    {
        const int32 key = Input_MouseButtonKey(id);
        return key >= 0 && (bNow ? gInput.keys[key] : gInput.previousKeys[key]);
    }
    return false;
}

void Input_Init()
{
    // With all readings cleared, a key that is already down at the first update counts as pressed
    // in it.
    std::memset(&gInput, 0, sizeof(gInput));
    bKeyboardPad = true;
    gInput.bKeyboardValid = 1;
    InputJoystick& joystick = gInput.joysticks[0];
    // joyGetPosEx needs dwSize and dwFlags filled in before the call. Its result decides
    // bConnected; the other seven entries stay unconnected because nothing probes them.
    joystick.info.dwSize = sizeof(JOYINFOEX);
    joystick.info.dwFlags = JOY_RETURNALL;
    joystick.bConnected = joyGetPosEx(JOYSTICKID1, &joystick.info) == JOYERR_NOERROR;
    // Whatever the probe read, the pad starts at rest.
    joystick.info.dwButtons = 0;
    joystick.info.dwXpos = joystick.info.dwYpos = joystick.info.dwZpos = joystick.info.dwRpos = INPUT_AXIS_CENTRE;
}

static int32 Input_Clamp(int32 value, int32 low, int32 high)
{
    return value < low ? low : value > high ? high : value;
}

static void Input_UpdateKeyboard()
{
    BYTE state[INPUT_KEYS];
    // GetKeyboardState follows the messages this thread has taken from its queue, so they must be
    // pumped for keys to change. If the call fails, every key reads as up, which gives a release
    // edge to those that were held.
    if (!GetKeyboardState(state))
        std::memset(state, 0, sizeof(state));
    int32 nmbrOfTyped = 0;
    for (int32 code = 0; code < INPUT_KEYS; code++)
    {
        // The old state must be saved before it is overwritten, or no edge would ever show. Bit
        // 0x80 means down; the low bit is a toggle and is dropped. New keys past the seventh still
        // reach the table, but not the typed list.
        gInput.previousKeys[code] = gInput.keys[code];
        gInput.keys[code] = (state[code] & 0x80) ? 1 : 0;
        if (gInput.keys[code] && !gInput.previousKeys[code] && nmbrOfTyped < INPUT_MAX_TYPED_KEYS)
            gInput.typedKeys[nmbrOfTyped++] = (uint8)code;
    }
    gInput.typedKeys[nmbrOfTyped] = 0;
}

static void Input_UpdateMouse()
{
    RECT window = {0, 0, 0, 0};
    POINT cursor = {0, 0};
    GetWindowRect(DisplaySettings.hWnd, &window);
    GetCursorPos(&cursor);
    const int32 width = DisplaySettings.displayWidth, height = DisplaySettings.displayHeight;
    // Takes the side and bottom borders as equally wide. A window from x 100 to 906 around an
    // 800-wide display gives (806 - 800) / 2 = 3, so cursor x 503 becomes 400. The picture's top
    // is found from below: bottom 700, height 600 and border 3 put it at 97.
    const int32 border = (window.right - window.left - width) / 2;
    gInput.previousMouseX = gInput.mouseX;
    gInput.previousMouseY = gInput.mouseY;
    gInput.mouseX = Input_Clamp(cursor.x - window.left - border, 0, width);
    gInput.mouseY = Input_Clamp(cursor.y - (window.bottom - height - border), 0, height);
    // Motion is the difference of two clamped positions, so a cursor moving about beyond the
    // picture's edge adds none.
    gInput.mouseDX = Input_Clamp(gInput.mouseX - gInput.previousMouseX, -128, 127);
    gInput.mouseDY = Input_Clamp(gInput.mouseY - gInput.previousMouseY, -128, 127);
}

static void Input_UpdateKeyboardPad()
{
    InputJoystick& joystick = gInput.joysticks[0];
    // Stays set once Scroll Lock goes off, so Input_Update then polls the real device, and the pad
    // is put to rest if none answers.
    joystick.bConnected = 1;
    joystick.previousButtons = joystick.info.dwButtons;
    DWORD buttons = 0;
    for (int32 id = 0; id < 16; id++)
        if (gInput.keys[keyboardPadKeys[id]])
            buttons |= 1u << Input_ButtonBit(id);
    for (const auto& axis : keyboardPadAxes)
    {
        DWORD value = INPUT_AXIS_CENTRE;
        if (gInput.keys[axis.lowKey])
            value = 0;
        if (gInput.keys[axis.highKey])
            value = INPUT_AXIS_MAX;
        // A key of any row raises the one shared bit, so ids 16 to 19 press and release together.
        if (gInput.keys[axis.lowKey] || gInput.keys[axis.highKey])
            buttons |= 1u << INPUT_AXIS_BIT;
        joystick.info.*axis.axis = value;
    }
    joystick.info.dwButtons = buttons;
}

static void Input_UpdateJoystick()
{
    InputJoystick& joystick = gInput.joysticks[0];
    joystick.previousButtons = joystick.info.dwButtons;
    // Read into a fresh structure, so a failed call cannot leave a half-filled reading behind.
    // Failure does not clear bConnected, so polling goes on and a pad plugged back in is picked
    // up.
    JOYINFOEX info = {};
    info.dwSize = sizeof(JOYINFOEX);
    info.dwFlags = JOY_RETURNALL;
    if (joyGetPosEx(JOYSTICKID1, &info) == JOYERR_NOERROR)
    {
        // Scales 0..65535 to 0..255, rounding down: 32767 x 255 / 65535 gives 127, the centre. The
        // largest product, 16711425, fits a DWORD.
        info.dwXpos = info.dwXpos * INPUT_AXIS_MAX / 65535;
        info.dwYpos = info.dwYpos * INPUT_AXIS_MAX / 65535;
        info.dwZpos = info.dwZpos * INPUT_AXIS_MAX / 65535;
        info.dwRpos = info.dwRpos * INPUT_AXIS_MAX / 65535;
        joystick.info = info;
        return;
    }
    // An unplugged pad lets go of its buttons (one release edge) rather than holding them for ever.
    joystick.info.dwButtons = 0;
    joystick.info.dwXpos = joystick.info.dwYpos = joystick.info.dwZpos = joystick.info.dwRpos = INPUT_AXIS_CENTRE;
}

void Input_Update()
{
    Input_UpdateKeyboard();
    Input_UpdateMouse();
    // The low bit of GetKeyState is the lock's toggle, not whether the key is held. It silences
    // the keyboard port even when the keyboard pad is switched off.
    const bool bScrollLock = (GetKeyState(VK_SCROLL) & 1) != 0;
    gInput.bKeyboardValid = !bScrollLock;
    if (bKeyboardPad && bScrollLock)
        Input_UpdateKeyboardPad();
    else if (gInput.joysticks[0].bConnected)
        Input_UpdateJoystick();
}

int32 Input_GetValue(int32 port, int32 id, int32* pPortOut)
{
    int32 value = 0;
    if (const InputJoystick* pJoystick = Input_Joystick(port, id))
    {
        // Axes are returned without asking bConnected. An axis pushed fully to 0 is a real
        // reading, yet it counts as no answer for pPortOut.
        if (id >= PSX_BID_LVERTANALOG)
            value = (int32)Input_AxisValue(pJoystick->info, id);
        else if (pJoystick->bConnected)
            value = Input_IsDown(port, id, true) ? INPUT_HELD : 0;
    }
    else if (port == INPUT_PORT_KEYBOARD)
        value = Input_IsDown(port, id, true) ? INPUT_HELD : 0;
    else if (port == INPUT_PORT_MOUSE)
    {
        switch (id)
        {
        case INPUT_BID_MOUSE_LEFT:
        case INPUT_BID_MOUSE_RIGHT:
            value = Input_IsDown(port, id, true) ? INPUT_HELD : 0;
            break;
        case INPUT_BID_MOUSE_DX:
            value = gInput.mouseDX;
            break;
        case INPUT_BID_MOUSE_DY:
            value = gInput.mouseDY;
            break;
        case INPUT_BID_MOUSE_X:
            value = gInput.mouseX;
            break;
        case INPUT_BID_MOUSE_Y:
            value = gInput.mouseY;
            break;
        default:
            break;
        }
    }
    Input_NotePort(port, pPortOut, value != 0);
    return value;
}

bool Input_Pressed(int32 port, int32 id, int32* pPortOut)
{
    const bool bPressed = Input_IsDown(port, id, true) && !Input_IsDown(port, id, false);
    Input_NotePort(port, pPortOut, bPressed);
    return bPressed;
}

bool Input_Released(int32 port, int32 id, int32* pPortOut)
{
    const bool bReleased = !Input_IsDown(port, id, true) && Input_IsDown(port, id, false);
    Input_NotePort(port, pPortOut, bReleased);
    return bReleased;
}

int32 Input_GetPortStatus(int32 port)
{
    bool bPresent = false;
    if (port >= 0 && port < INPUT_MAX_JOYSTICKS)
        bPresent = gInput.joysticks[port].bConnected != 0;
    else if (port == INPUT_PORT_FIRST_JOYSTICK)
    {
        for (const InputJoystick& joystick : gInput.joysticks)
            bPresent = bPresent || joystick.bConnected;
    }
    else if (port == INPUT_PORT_KEYBOARD)
        bPresent = gInput.bKeyboardValid != 0;
    else if (port == INPUT_PORT_MOUSE)
        bPresent = true;
    return bPresent ? 0 : 2;
}

const uint8* Input_GetTypedKeys(int32 port, int32* pPortOut)
{
    if (port != INPUT_PORT_KEYBOARD || !gInput.bKeyboardValid)
        return emptyTypedKeys;
    if (pPortOut)
        *pPortOut = INPUT_PORT_KEYBOARD;
    // Points into the live state: the next Input_Update or Input_Clear changes the list, so copy
    // it to keep it.
    return gInput.typedKeys;
}

void Input_Clear()
{
    // A key held across this call counts as newly pressed at the next update, since its earlier
    // state is gone. Joystick readings and the mouse position are not touched.
    std::memset(gInput.keys, 0, sizeof(gInput.keys));
    std::memset(gInput.previousKeys, 0, sizeof(gInput.previousKeys));
    gInput.typedKeys[0] = 0;
}

bool Input_AnyChange()
{
    if (std::memcmp(gInput.keys, gInput.previousKeys, sizeof(gInput.keys)) != 0)
        return true;
    for (const InputJoystick& joystick : gInput.joysticks)
        if (joystick.info.dwButtons != joystick.previousButtons)
            return true;
    return false;
}

// A joystick bit must be set before and clear now: 0x100 followed by 0 counts, 0 followed by 0x100
// does not.
bool Input_AnyPressed()
{
    for (int32 code = 0; code < INPUT_KEYS; code++)
        if (gInput.keys[code] && !gInput.previousKeys[code])
            return true;
    // For joysticks the release counts.
    for (const InputJoystick& joystick : gInput.joysticks)
        if (joystick.previousButtons & ~joystick.info.dwButtons & INPUT_BUTTON_BITS)
            return true;
    return false;
}

void Input_SetKeyboardPad(bool bOn)
{
    // Takes effect at the next Input_Update; joystick 0 keeps its present reading until then.
    bKeyboardPad = bOn;
}

bool Input_GetKeyboardPad()
{
    return bKeyboardPad;
}

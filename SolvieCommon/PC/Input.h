// Input: the keyboard, the mouse and joystick 0, read once per update and asked by port and button id in the
// scheme of a console pad: a value, a press edge and a release edge.
//
// Ports 0-7 are joysticks (only 0 can be connected), 8 the first joystick (answers as port 0), 9 the keyboard by
// virtual-key code (nothing while Scroll Lock is on), 10 the mouse. Joystick ids: 0-7 buttons 9-16, 8-11 buttons
// 5-8, 12-15 buttons 1-4, 16-19 the axes (0..255, 127 centred). Mouse ids: 20 left, 21 right, 22/23 motion, 24/25
// position in the window's client area.
#pragma once

#include "Types.h"

#define INPUT_MAX_JOYSTICKS 8
#define INPUT_PORT_FIRST_JOYSTICK 8
#define INPUT_PORT_KEYBOARD 9
#define INPUT_PORT_MOUSE 10
#define INPUT_MAX_TYPED_KEYS 7

#define PSX_BID_LVERTANALOG 16
#define PSX_BID_LHORIZANALOG 17
#define PSX_BID_RVERTANALOG 18
#define PSX_BID_RHORIZANALOG 19
#define INPUT_BID_MOUSE_LEFT 20
#define INPUT_BID_MOUSE_RIGHT 21
#define INPUT_BID_MOUSE_DX 22
#define INPUT_BID_MOUSE_DY 23
#define INPUT_BID_MOUSE_X 24
#define INPUT_BID_MOUSE_Y 25

// Probes joystick 0 and starts every table afresh (the module has no shutdown; a second call starts it again).
void Input_Init();
// Reads the devices: once a frame before the update steps, and between steps.
void Input_Update();

// pPortOut (may be NULL) gets the port that answered: port 8 stores 0 when the result is not 0 (or true).
int32 Input_GetValue(int32 port, int32 id, int32* pPortOut = NULL);
bool Input_Pressed(int32 port, int32 id, int32* pPortOut = NULL);
bool Input_Released(int32 port, int32 id, int32* pPortOut = NULL);
// 0 when the port's device is there, 2 when not.
int32 Input_GetPortStatus(int32 port);
// The virtual-key codes that went down in this update, at most seven in ascending order, ended by 0 (port 9 while
// the keyboard is valid; an empty list otherwise). pPortOut gets 9.
const uint8* Input_GetTypedKeys(int32 port, int32* pPortOut = NULL);
// Forgets both key tables and the typed keys.
void Input_Clear();
// A key's state changed since the previous update, or a joystick's buttons did.
bool Input_AnyChange();
// A key went down in this update (mouse buttons are keys too), or a joystick button was released in it.
bool Input_AnyPressed();
// Whether the keyboard drives joystick 0 while Scroll Lock is on (on by default).
void Input_SetKeyboardPad(bool bOn);
bool Input_GetKeyboardPad();

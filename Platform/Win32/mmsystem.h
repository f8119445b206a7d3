// The multimedia timer the engine's frame loop reads, and the joystick.
#pragma once

#include <windows.h>

// Milliseconds since the layer started (wraps after 49.7 days, as a DWORD does). Tests can step it by hand.
DWORD timeGetTime();

typedef UINT MMRESULT;

#define JOYERR_NOERROR 0
#define JOYERR_PARMS 165
#define JOYERR_UNPLUGGED 167
#define JOYSTICKID1 0
#define JOYSTICKID2 1

#define JOY_RETURNX 0x00000001u
#define JOY_RETURNY 0x00000002u
#define JOY_RETURNZ 0x00000004u
#define JOY_RETURNR 0x00000008u
#define JOY_RETURNU 0x00000010u
#define JOY_RETURNV 0x00000020u
#define JOY_RETURNPOV 0x00000040u
#define JOY_RETURNBUTTONS 0x00000080u
#define JOY_RETURNALL                                                                                                  \
    (JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR | JOY_RETURNU | JOY_RETURNV | JOY_RETURNPOV |               \
     JOY_RETURNBUTTONS)
#define JOY_POVCENTERED 0xFFFF

typedef struct joyinfoex_tag
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwXpos;
    DWORD dwYpos;
    DWORD dwZpos;
    DWORD dwRpos;
    DWORD dwUpos;
    DWORD dwVpos;
    DWORD dwButtons;
    DWORD dwButtonNumber;
    DWORD dwPOV;
    DWORD dwReserved1;
    DWORD dwReserved2;
} JOYINFOEX, *LPJOYINFOEX;

// SDL's first joystick as joystick 0 (other ids read as unplugged): axes 0 to 3 as X, Y, Z and R in 0..65535
// (centre 32768; missing axes read centred), buttons 1 to 32 as bits 0 to 31 of dwButtons. A joystick that went
// away reads as unplugged; the next call after one is attached again opens it. dwSize must be sizeof(JOYINFOEX).
MMRESULT joyGetPosEx(UINT uJoyID, LPJOYINFOEX pji);

// The engine functions whose order the start-up and shutdown tests check (their linker names are listed in
// tests/cmake/CallTrace.cmake).
#include "CallTrace.h"

#include <windows.h>

// The Font::Create wrapper only passes a pointer through, so the incomplete type is enough.
class Font;

// The link names are mangled C++ names and include the parameter types: the final i of
// _Z15Heap_Initialisei is its int. Changing a function's parameters therefore changes its name,
// and the entry here has to follow, as does the list given to the linker. The result type is not
// part of these names, and the __real_ declarations have C linkage, so the linker does not notice
// a result or parameter list that disagrees with the real function. The label is free text, but
// order tests look calls up by it. Camera::InitControls is forwarded without an object pointer,
// which suits only a static member.
CALLTRACE_WRAP(void, _Z23System_ParseCommandLinePKc, "System_ParseCommandLine", (const char* a), (a))
CALLTRACE_WRAP(void, _Z15Heap_Initialisei, "Heap_Initialise", (int a), (a))
CALLTRACE_WRAP(void, _Z10Debug_Initv, "Debug_Init", (), ())
CALLTRACE_WRAP(void, _Z17DebugOptions_Initv, "DebugOptions_Init", (), ())
CALLTRACE_WRAP(void, _Z12FileSys_Initv, "FileSys_Init", (), ())
CALLTRACE_WRAP(void, _Z21System_BuildFileIndexPKc, "System_BuildFileIndex", (const char* a), (a))
CALLTRACE_WRAP(void, _Z16Translation_Initv, "Translation_Init", (), ())
CALLTRACE_WRAP(int, _Z13GetDeviceCapsP5HDC__i, "GetDeviceCaps", (HDC a, int b), (a, b))
CALLTRACE_WRAP(void, _Z16FileMonitor_Initv, "FileMonitor_Init", (), ())
CALLTRACE_WRAP(HWND, _Z15CreateWindowExAjPKcS0_jiiiiP6HWND__P7HMENU__P11HINSTANCE__Pv, "CreateWindowExA",
               (DWORD a, LPCSTR b, LPCSTR c, DWORD d, int e, int f, int g, int h, HWND i, HMENU j, HINSTANCE k,
                LPVOID l),
               (a, b, c, d, e, f, g, h, i, j, k, l))
CALLTRACE_WRAP(void, _Z19System_InitDirect3Dv, "System_InitDirect3D", (), ())
CALLTRACE_WRAP(void, _Z29System_SetDefaultRenderStatesv, "System_SetDefaultRenderStates", (), ())
CALLTRACE_WRAP(void, _Z9Font_Initv, "Font_Init", (), ())
CALLTRACE_WRAP(void, _Z9View_Initv, "View_Init", (), ())
CALLTRACE_WRAP(LRESULT, _Z12SendMessageAP6HWND__jml, "SendMessageA", (HWND a, UINT b, WPARAM c, LPARAM d), (a, b, c, d))
CALLTRACE_WRAP(void, _Z10Input_Initv, "Input_Init", (), ())
CALLTRACE_WRAP(void, _Z19Material_InitModulev, "Material_InitModule", (), ())
CALLTRACE_WRAP(void, _Z10Grass_InitPKc, "Grass_Init", (const char* a), (a))
CALLTRACE_WRAP(void, _ZN6Camera12InitControlsEv, "Camera::InitControls", (), ())
CALLTRACE_WRAP(void, _Z10Sound_Initv, "Sound_Init", (), ())
CALLTRACE_WRAP(Font*, _ZN4Font6CreateEPKcS1_fff, "Font::Create",
               (const char* a, const char* b, float c, float d, float e), (a, b, c, d, e))
CALLTRACE_WRAP(void, _Z14DebugInfo_Initv, "DebugInfo_Init", (), ())

CALLTRACE_WRAP(void, _Z16DebugInfo_Deinitv, "DebugInfo_Deinit", (), ())
CALLTRACE_WRAP(void, _Z12Sound_Deinitv, "Sound_Deinit", (), ())
CALLTRACE_WRAP(void, _Z18Translation_Deinitv, "Translation_Deinit", (), ())
CALLTRACE_WRAP(void, _Z12Grass_Deinitv, "Grass_Deinit", (), ())
CALLTRACE_WRAP(void, _Z21Material_DeinitModulev, "Material_DeinitModule", (), ())
CALLTRACE_WRAP(void, _Z11Font_Deinitv, "Font_Deinit", (), ())
CALLTRACE_WRAP(void, _Z18FileMonitor_Deinitv, "FileMonitor_Deinit", (), ())
CALLTRACE_WRAP(void, _Z20System_FreeFileIndexv, "System_FreeFileIndex", (), ())
CALLTRACE_WRAP(void, _Z19DebugOptions_Deinitv, "DebugOptions_Deinit", (), ())
CALLTRACE_WRAP(void, _Z22System_FreeCommandLinev, "System_FreeCommandLine", (), ())
CALLTRACE_WRAP(void, _Z12Debug_Deinitv, "Debug_Deinit", (), ())
CALLTRACE_WRAP(void, _Z17Heap_Deinitialisev, "Heap_Deinitialise", (), ())
CALLTRACE_WRAP(void, _Z21System_DeinitDirect3Dv, "System_DeinitDirect3D", (), ())

// The frame's steps and overlays.
CALLTRACE_WRAP(bool, _Z11Game_Updatev, "Game_Update", (), ())
CALLTRACE_WRAP(void, _Z9Game_Drawv, "Game_Draw", (), ())
CALLTRACE_WRAP(void, _Z16DebugInfo_Updatev, "DebugInfo_Update", (), ())
CALLTRACE_WRAP(void, _Z14DebugInfo_Drawv, "DebugInfo_Draw", (), ())
CALLTRACE_WRAP(void, _Z20System_DrawDebugInfov, "System_DrawDebugInfo", (), ())
CALLTRACE_WRAP(void, _Z23DebugOptions_UpdateMenuv, "DebugOptions_UpdateMenu", (), ())
CALLTRACE_WRAP(void, _Z21DebugOptions_DrawMenuv, "DebugOptions_DrawMenu", (), ())
CALLTRACE_WRAP(void, _Z23Collision_DrawDebugRaysv, "Collision_DrawDebugRays", (), ())

CALLTRACE_WRAP(void, _Z15Game_SetAppInfov, "Game_SetAppInfo", (), ())
CALLTRACE_WRAP(HANDLE, _Z12CreateMutexAP20_SECURITY_ATTRIBUTESiPKc, "CreateMutexA",
               (LPSECURITY_ATTRIBUTES a, BOOL b, LPCSTR c), (a, b, c))
CALLTRACE_WRAP(BOOL, _Z12ReleaseMutexPv, "ReleaseMutex", (HANDLE a), (a))
CALLTRACE_WRAP(void, _Z9Game_Initv, "Game_Init", (), ())
CALLTRACE_WRAP(void, _Z11Game_Deinitv, "Game_Deinit", (), ())

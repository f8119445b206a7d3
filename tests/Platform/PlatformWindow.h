// A 640 x 480 window on a plain window procedure and the engine's windowed present parameters, for the platform
// tests and the benches (no test framework needed).
#pragma once

#include <windows.h>

#include <d3d8.h>

inline LRESULT CALLBACK PlatformTest_PlainProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

inline HWND PlatformTest_CreateWindow(DWORD style)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlatformTest_PlainProc;
    wc.lpszClassName = "Common Class";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "Common Class", "", style, 0, 0, 640, 480, GetDesktopWindow(), NULL, NULL, NULL);
}

inline D3DPRESENT_PARAMETERS PlatformTest_WindowedParameters(HWND hWnd)
{
    D3DPRESENT_PARAMETERS pp = {};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 2;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.hDeviceWindow = hWnd;
    return pp;
}

// What the platform tests share: a 640 x 480 window on a plain window procedure and the engine's windowed present
// parameters.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include "D3D8Test.h"
#include "Win32Test.h"

#include <gtest/gtest.h>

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

// Ends a test: releases what is left, checks that nothing leaked, and puts both layers back to their defaults.
inline void PlatformTest_End(IDirect3DDevice8* pDevice, IDirect3D8* pD3D)
{
    if (pDevice)
        pDevice->Release();
    if (pD3D)
        pD3D->Release();
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), 0);
    Win32Test_Reset();
    D3D8Test_Reset();
}

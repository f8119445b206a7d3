// What the platform tests share: the window and present parameters of PlatformWindow.h, and the end of a test that
// checks that nothing leaked.
#pragma once

#include "PlatformWindow.h"

#include "D3D8Test.h"
#include "Win32Test.h"

#include <gtest/gtest.h>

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

// A scratch working folder for the model tests: the tests write their ".mdl" and ".anm" files, then Start builds the
// file index and starts a window, the null Direct3D device, the model module (with the stand-ins it calls) and the
// animation module. The destructor frees the modules and checks that no device object is left.
#pragma once

#include "AnimWriter.h"
#include "Animation.h"
#include "LightList.h"
#include "Material.h"
#include "Texture.h"
#include "MdlWriter.h"
#include "Model.h"
#include "ScratchFolder.h"
#include "System_local.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include <D3D8Test.h>
#include <Win32Test.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class ModelScratch : public ScratchFolder
{
  public:
    ModelScratch() = default;
    ~ModelScratch() { Stop(); }

    void WriteModel(const std::string& name, const MdlWriterModel& model) const
    {
        Write(name + ".mdl", MdlWriter_Write(model));
    }
    void WriteAnimation(const std::string& name, const AnimWriter& animation) const
    {
        Write(name + ".anm", animation.Build());
    }
    // An animation of one frame whose root nodes stand still at the origin.
    static AnimWriter StillAnimation(int32 nmbrOfNodes)
    {
        AnimWriter animation;
        for (int32 node = 0; node < nmbrOfNodes; node++)
            animation.nodes.push_back({{0, 0, 0}, -1, {AnimWriter_Key(0)}});
        return animation;
    }

    // vertexProcessingMode: 0 software, 1 mixed, 2 hardware.
    void Start(int32 vertexProcessingMode = 2)
    {
        ScratchFolder::Start();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Win32Test_Reset();
        D3D8Test_Reset();
        D3D8Test_UseNullDevice(true);
        StandIn_ResetAll();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Model Test";
        RegisterClassA(&wc);
        hWnd = CreateWindowExA(0, "Model Test", "", WS_POPUP, 0, 0, 640, 480, NULL, NULL, NULL, NULL);
        pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = {};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        pp.hDeviceWindow = hWnd;
        const DWORD behaviour[] = {D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING};
        ASSERT_TRUE(pD3D != NULL);
        ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, behaviour[vertexProcessingMode], &pp, &pd3dDevice),
                  D3D_OK);
        gDevice.vertexProcessingMode = vertexProcessingMode;
        DebugOptions_Init();
        Texture_Init();
        Material_InitModule();
        Model_InitModule();
        Animation_Init();
        bStarted = true;
    }

    // Frees what is left and checks that the model module gave back every device object.
    void Stop()
    {
        if (!bStarted)
            return;
        bStarted = false;
        Model_DeinitModule();
        Animation_Deinit();
        Material_DeinitModule();
        Texture_Deinit();
        DebugOptions_Deinit();
        pd3dDevice->Release();
        pd3dDevice = NULL;
        pD3D->Release();
        pD3D = NULL;
        EXPECT_EQ(D3D8Test_GetLiveObjectCount(), 0);
        Win32Test_Reset();
        D3D8Test_Reset();
        StandIn_ResetAll();
    }

  private:
    bool bStarted = false;
    HWND hWnd = NULL;
    IDirect3D8* pD3D = NULL;
};

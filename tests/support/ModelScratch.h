// The model tests' world: the rendering modules on their own (RenderTestEnv: a scratch data folder, a window with its
// device, lights, views, textures and materials, the default view current), then the model and animation modules.
// The tests write their ".mdl" and ".anm" files, then Start; Stop (or the destructor) frees the modules and checks
// that no device object is left.
#pragma once

#include "AnimWriter.h"
#include "Animation.h"
#include "DebugOptions.h"
#include "LightList.h"
#include "Material.h"
#include "MdlWriter.h"
#include "Model.h"
#include "RenderTestEnv.h"
#include "System_local.h"
#include "Texture.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The whole back buffer, 0xAARRGGBB rows top first, read in one lock.
inline std::vector<DWORD> ModelScratch_Picture()
{
    std::vector<DWORD> pixels;
    IDirect3DSurface8* pSurface = NULL;
    D3DLOCKED_RECT locked = {};
    if (pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pSurface) != D3D_OK)
        return pixels;
    D3DSURFACE_DESC desc = {};
    pSurface->GetDesc(&desc);
    if (pSurface->LockRect(&locked, NULL, D3DLOCK_READONLY) == D3D_OK)
    {
        for (UINT y = 0; y < desc.Height; y++)
        {
            const DWORD* pRow = (const DWORD*)((const BYTE*)locked.pBits + (size_t)y * locked.Pitch);
            pixels.insert(pixels.end(), pRow, pRow + desc.Width);
        }
        pSurface->UnlockRect();
    }
    pSurface->Release();
    return pixels;
}

class ModelScratch
{
  public:
    ModelScratch() = default;
    ~ModelScratch() { Stop(); }
    ModelScratch(const ModelScratch&) = delete;
    ModelScratch& operator=(const ModelScratch&) = delete;

    void Write(const std::string& relPath, const std::vector<uint8_t>& bytes) const { env.Write(relPath, bytes); }
    void Write(const std::string& relPath, const std::string& text) const { env.Write(relPath, text); }
    // The whole sample data, or the scratch data folder for a sample-data step to write into.
    void WriteSampleData() const { env.WriteSampleData(); }
    const std::string& Dir() const { return env.Dir(); }
    void WriteModel(const std::string& name, const MdlWriterModel& model) const
    {
        env.Write(name + ".mdl", MdlWriter_Write(model));
    }
    void WriteAnimation(const std::string& name, const AnimWriter& animation) const
    {
        env.Write(name + ".anm", animation.Build());
    }
    // An animation of one frame whose root nodes stand still at the origin.
    static AnimWriter StillAnimation(int32 nmbrOfNodes)
    {
        AnimWriter animation;
        for (int32 node = 0; node < nmbrOfNodes; node++)
            animation.nodes.push_back({{0, 0, 0}, -1, {AnimWriter_Key(0)}});
        return animation;
    }

    // vertexProcessingMode: 0 software, 1 mixed, 2 hardware. Pictures take the GL device: false (nothing started)
    // without a display.
    bool Start(int32 vertexProcessingMode = 2, bool bPictures = false)
    {
        if (!env.Start(bPictures))
            return false;
        gDevice.vertexProcessingMode = vertexProcessingMode;
        DebugOptions_Init();
        Model_InitModule();
        Animation_Init();
        bStarted = true;
        return true;
    }

    void Stop()
    {
        if (!bStarted)
            return;
        bStarted = false;
        Model_DeinitModule();
        Animation_Deinit();
        DebugOptions_Deinit();
        env.Stop();
        EXPECT_EQ(D3D8Test_GetLiveObjectCount(), 0);
        StandIn_ResetAll();
    }

  private:
    RenderTestEnv env;
    bool bStarted = false;
};

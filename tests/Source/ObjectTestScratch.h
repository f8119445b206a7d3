// Test helper for the object and button tests: a scratch working folder for property files, pictures, materials,
// models, animations and sound banks, and, once they are written, the engine modules objects and buttons call:
// the rendering modules with the default view current (the null device, or the OpenGL one for pictures), models,
// animations, input (the left mouse button posted to the window) and sound on the hand-run mixer (so a started
// voice plays until it is stopped).
#pragma once

#include "AnimWriter.h"
#include "Animation.h"
#include "DebugOptions.h"
#include "ImageWriter.h"
#include "IniWriter.h"
#include "Input.h"
#include "MaterialWriter.h"
#include "MdlWriter.h"
#include "Model.h"
#include "RenderTestEnv.h"
#include "SoundWriter.h"
#include "System.h"
#include "VNSound_FMod.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include <D3D8Test.h>
#include <FSoundTest.h>
#include <Win32Test.h>

#include <string>
#include <vector>

class ObjectTestScratch
{
  public:
    ObjectTestScratch() = default;
    ~ObjectTestScratch() { Stop(); }
    ObjectTestScratch(const ObjectTestScratch&) = delete;
    ObjectTestScratch& operator=(const ObjectTestScratch&) = delete;

    void Write(const std::string& relPath, const std::string& text) const { env.Write(relPath, text); }
    void Write(const std::string& relPath, const std::vector<uint8_t>& bytes) const { env.Write(relPath, bytes); }
    void WriteModel(const std::string& name, const MdlWriterModel& model) const
    {
        Write(name + ".mdl", MdlWriter_Write(model));
    }
    void WriteAnimation(const std::string& name, const AnimWriter& animation) const
    {
        Write(name + ".anm", animation.Build());
    }
    // "<name>.tga": the pixels given (RGBA words, rows top first), else a labelled picture of one colour.
    void WritePicture(const std::string& name, int32 width, int32 height, const std::vector<uint32>& pixels = {}) const
    {
        if (pixels.empty())
        {
            Write(name + ".tga", ImageWriter_PictureTga(width, height, ImageWriter_Rgba(60, 120, 200),
                                                        ImageWriter_Rgba(255, 255, 255), name));
            return;
        }
        TgaWriterImage image;
        image.width = width;
        image.height = height;
        image.pixels.assign(pixels.begin(), pixels.end());
        Write(name + ".tga", TgaWriter_Write(image));
    }
    // The whole sample data, with its own "global.mad".
    void WriteSampleData()
    {
        env.WriteSampleData();
        bSampleData = true;
    }
    // Sections of "global.mad" (written at Start, empty unless given; not with the sample data).
    void AddMaterial(const std::string& name, const std::vector<std::string>& lines)
    {
        materials.push_back({name, lines});
    }
    // A bank file with one second of tone for each sound (load it with Sound_LoadBank once started).
    void WriteBank(const std::string& bank, const std::vector<std::string>& sounds) const
    {
        IniWriter ini;
        for (const std::string& name : sounds)
        {
            ini.Section(name);
            Write(name + ".wav", SoundWriter_Wav(SoundWriter_Tone(SoundTone()), 1, 44100));
        }
        Write(bank + ".ini", ini.Text());
    }

    // False (nothing started) when pictures are asked for and there is no display.
    bool Start(bool bPictures = false)
    {
        if (!bSampleData)
            Write(MATERIAL_DEFINITION_FILE, MaterialWriter_Text(materials));
        if (!env.Start(bPictures))
            return false;
        // As the game runs: a 640 x 480 2D screen, no culling, and animations that count their blends in updates
        // of 1/60 s.
        System_SetScreenSize(640, 480);
        cullingDisabled = 1;
        System_SetDefaultRenderStates();
        DisplaySettings.refreshRate = 60.0f;
        DebugOptions_Init();
        Model_InitModule();
        Animation_Init();
        Input_Init();
        FSoundTest_Reset();
        FSoundTest_UseManualMixer(true);
        Sound_Init();
        bStarted = true;
        return true;
    }
    void Stop()
    {
        if (!bStarted)
            return;
        bStarted = false;
        Sound_Deinit();
        FSoundTest_Reset();
        Model_DeinitModule();
        Animation_Deinit();
        DebugOptions_Deinit();
        env.Stop();
        StandIn_ResetAll();
    }

    // Presses or releases the left mouse button; Input_Update reads it after the window's messages are taken.
    void SetLeftButton(bool bDown) const { Win32Test_PostMouseButton(DisplaySettings.hWnd, VK_LBUTTON, bDown, 0, 0); }
    void UpdateInput() const
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Input_Update();
    }

    // Sound_PlayV calls so far.
    static int32 PlayedSounds() { return FSoundTest_GetCounters().playSound; }

    // Draws since the last D3D8Test_ClearLogs, and the vertices of the last one (2D quads: six each, the corners
    // top left, bottom left, top right, bottom left, top right, bottom right).
    static size_t Draws() { return D3D8Test_GetDraws().size(); }
    static std::vector<DX8Vertex> LastDrawVertices()
    {
        if (D3D8Test_GetDraws().empty())
            return {};
        const D3D8TestDraw& draw = D3D8Test_GetDraws().back();
        const DX8Vertex* pFirst = (const DX8Vertex*)D3D8Test_GetVertexBufferData(draw.pStream) + draw.startVertex;
        return std::vector<DX8Vertex>(pFirst, pFirst + draw.primitiveCount * 3);
    }

  private:
    RenderTestEnv env;
    std::vector<MaterialWriterSection> materials;
    bool bSampleData = false;
    bool bStarted = false;
};

// Test helper for the object and button tests: a scratch working folder for property files, models, animations
// and sound banks, and, once they are written, the engine modules objects and buttons call: the file system over
// the folder, a window on SDL's dummy video driver with the null device, materials, models, animations, input
// (the left mouse button posted to the window) and sound on the hand-run mixer (so a started voice plays until
// it is stopped).
#pragma once

#include "Input.h"
#include "IniWriter.h"
#include "ModelScratch.h"
#include "SoundWriter.h"
#include "System.h"
#include "VNSound_FMod.h"

#include <FSoundTest.h>

#include <string>
#include <vector>

class ObjectTestScratch : public ModelScratch
{
  public:
    ObjectTestScratch() { StandIn_ResetAll(); }
    ~ObjectTestScratch() { Stop(); }

    void Start()
    {
        FSoundTest_Reset();
        FSoundTest_UseManualMixer(true);
        // Animations count their blends in updates of 1/60 s.
        DisplaySettings.refreshRate = 60.0f;
        ModelScratch::Start();
        DisplaySettings.hWnd = Window();
        Input_Init();
        Sound_Init();
        bSoundStarted = true;
        for (const Picture& picture : pictures)
        {
            StandIn_SetTextureSize(picture.name.c_str(), picture.width, picture.height);
            if (!picture.pixels.empty())
                StandIn_SetImage(picture.name.c_str(), picture.width, picture.height, picture.pixels.data());
        }
    }
    void Stop()
    {
        if (bSoundStarted)
        {
            Sound_Deinit();
            FSoundTest_Reset();
            bSoundStarted = false;
        }
        ModelScratch::Stop();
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

    // A picture of that name and size for the materials and images of that name; with pixels (0xAABBGGRR, rows
    // top first) its image reads them.
    void WritePicture(const std::string& name, int32 width, int32 height, const std::vector<uint32>& pixels = {})
    {
        pictures.push_back({name, width, height, pixels});
    }

    // Presses or releases the left mouse button; Input_Update reads it after the window's messages are taken.
    void SetLeftButton(bool bDown) const { Win32Test_PostMouseButton(Window(), VK_LBUTTON, bDown, 0, 0); }
    void UpdateInput() const
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Input_Update();
    }

    // Sound_PlayV calls so far.
    static int32 PlayedSounds() { return FSoundTest_GetCounters().playSound; }

  private:
    struct Picture
    {
        std::string name;
        int32 width;
        int32 height;
        std::vector<uint32> pixels;
    };
    std::vector<Picture> pictures;
    bool bSoundStarted = false;
};

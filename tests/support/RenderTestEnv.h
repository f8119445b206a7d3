// The rendering modules on their own: the heap, a scratch data folder, a 640 x 480 window with its device, the
// shared vertex buffer and the default states, then the light, view, texture and material modules, with the
// default view current. The null device serves state tests; pictures take the OpenGL device (a display is
// needed: the tests run under Xvfb and skip without one).
#pragma once

#include "ScratchFolder.h"

#include <d3d8.h>

#include <string>
#include <vector>

class RenderTestEnv
{
  public:
    RenderTestEnv();
    ~RenderTestEnv();
    RenderTestEnv(const RenderTestEnv&) = delete;
    RenderTestEnv& operator=(const RenderTestEnv&) = delete;

    // Files to load, written before Start.
    void Write(const std::string& relPath, const std::string& text) const { scratch.Write(relPath, text); }
    void Write(const std::string& relPath, const std::vector<uint8_t>& bytes) const { scratch.Write(relPath, bytes); }

    // The whole sample data, written before Start.
    void WriteSampleData() const;
    // The scratch data folder.
    const std::string& Dir() const { return scratch.Dir(); }

    // False (nothing started) when pictures are asked for and there is no display.
    bool Start(bool bPictures = false);
    void Stop();
    bool Started() const { return bStarted; }

  private:
    ScratchFolder scratch;
    bool bStarted = false;
    void* pD3D = nullptr;
};

// Saves the back buffer as "<name>.png" in the folder SOLVIE_PICTURE_DIR names, for a person to look at; without
// that variable nothing is written.
void RenderTest_SavePicture(const char* name);

// The device as the game runs it: a 640 x 480 2D screen, no culling, and the default states again.
void RenderTest_AsTheGameRuns();

// Ends a frame as the frame loop does: the scene ends, the picture is presented and the shared vertex buffer is
// discarded, its cursor back at 0.
void RenderTest_EndFrame();

// What the device holds now: a render state, and a texture-stage state of stage 0.
DWORD RenderTest_RenderState(D3DRENDERSTATETYPE state);
DWORD RenderTest_StageState(D3DTEXTURESTAGESTATETYPE state);

// Video playback: a movie decoded by the movie library frame by frame and copied straight into the centre of the
// Direct3D back buffer during the frame's draw, its sound going out through the sound library's output.
#pragma once

#include "Types.h"

#include <bink.h>

struct Video
{
    // The movie's frame number seen by the last Video_IsPlaying.
    uint32 lastFrame;
    HBINK bink;
    // Width x height x 4 bytes of the movie, kept with it (drawing copies into the back buffer instead).
    void* pFrameBuffer;
};

// Routes the movies' sound through the sound library. Calling it again does no harm.
void Video_Init();
// Opens the movie; one that cannot be opened is a fatal check. Its volume follows the music volume.
Video* Video_Create(const char* pFileName);
// False once, on the first call after the movie has gone back to its start.
bool Video_IsPlaying(Video* pVideo);
// Waits until the next frame is due, then copies it into the back buffer, centred. Inside the scene.
void Video_Draw(Video* pVideo, int32 unused);
void Video_Destroy(Video* pVideo);

// The movie volume (0..32,768) for a music volume (0..255).
int32 Video_MovieVolume(int32 musicVolume);

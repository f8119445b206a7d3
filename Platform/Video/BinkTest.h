// Test controls of the movie library stand-in, and the writer of the movies it plays in tests and the sample
// data. Only tests, benchmarks and the sample-data builder call these.
#pragma once

#include "bink.h"

#include <cstdint>
#include <functional>
#include <vector>

// Forgets the sound system and the last error. Call with no movie open.
void BinkTest_Reset();
// The output handle that BinkSetSoundSystem took (NULL for none).
void* BinkTest_GetSoundOutput();
int BinkTest_GetVolume(HBINK bink);
int BinkTest_GetLiveMovieCount();
// Sound frames (at 44,100 Hz) the movie has sent to the output channel since it was opened.
long long BinkTest_GetSoundFramesSent(HBINK bink);

// A movie to write: pictures drawn frame by frame as 0xAARRGGBB pixels (rows top first), and 16-bit sound.
struct BinkTestMovie
{
    int width = 320;
    int height = 240;
    int frameRate = 25; // frames a second: frameRate / frameRateDiv
    int frameRateDiv = 1;
    int nmbrOfFrames = 25;
    // Fills width x height pixels of the frame (from 0).
    std::function<void(int frame, uint32_t* pPixels)> draw;
    std::vector<int16_t> pcm; // interleaved; none: no sound track
    int channels = 1;
    int rate = 22050;
};
// The movie as a Matroska file of FFV1 pictures (lossless RGB) and PCM sound, the same bytes for the same movie;
// empty when FFmpeg cannot write it.
std::vector<uint8_t> BinkTest_WriteMovie(const BinkTestMovie& movie);

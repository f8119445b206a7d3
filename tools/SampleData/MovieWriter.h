// Movies for fixtures and the sample data: flat coloured blocks that move one block along each frame, over a
// steady tone, written losslessly (FFV1 pictures, PCM sound, in Matroska) by the movie library's writer. The
// sample data's introduction movie is such a clip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MovieClip
{
    int width = 320;
    int height = 240;
    int frameRate = 25; // frames a second: frameRate / frameRateDiv
    int frameRateDiv = 1;
    int nmbrOfFrames = 75;
    int block = 40; // pixels a side
    bool bSound = true;
    double toneFrequency = 440.0; // Hz, at 22,050 Hz mono
};

// A clip small enough for tests that look at every pixel: 64 x 48 in blocks of 16, 10 frames, with the tone.
MovieClip MovieWriter_SmallClip();
// The colour (0x00RRGGBB) of the clip's pixel in a frame (from 0).
uint32_t MovieWriter_Colour(const MovieClip& clip, int frame, int x, int y);
// The clip as a movie file; empty when it cannot be written.
std::vector<uint8_t> MovieWriter_Clip(const MovieClip& clip);

extern const char* const MOVIE_SAMPLE_NAME; // "fmv/Solvie_IceIntro.bik"

/*
 * Builds test movies whose pixels can be computed again for comparison. MovieWriter_Clip fills in
 * the movie library's description of a movie, with a callback that takes each pixel from
 * MovieWriter_Colour and, if wanted, a tone as long as the pictures. The sample data step writes
 * the default clip and ends the program if encoding yields nothing.
 */
#include "MovieWriter.h"

#include "SampleData.h"
#include "SoundWriter.h"

#include <BinkTest.h>

#include <cstdio>
#include <cstdlib>

const char* const MOVIE_SAMPLE_NAME = "fmv/Solvie_IceIntro.bik";

namespace
{
// Colours whose low bits differ from channel to channel, so that a 16-bit copy that rounds instead of cutting, or
// swaps channels, shows.
const uint32_t PALETTE[] = {0xE0301Cu, 0x1FC847u, 0x2A57F3u, 0xF7E36Bu, 0x8B16D9u, 0x05A6A1u, 0xFFFFFFu, 0x0D0B09u};
const int NMBR_OF_COLOURS = (int)(sizeof(PALETTE) / sizeof(PALETTE[0]));

void MovieWriter_WriteSample(const std::string& dataDir)
{
    const std::vector<uint8_t> movie = MovieWriter_Clip(MovieClip());
    if (movie.empty())
    {
        std::fprintf(stderr, "MakeSampleData: cannot encode %s\n", MOVIE_SAMPLE_NAME);
        std::exit(1);
    }
    SampleData_WriteFile(dataDir, MOVIE_SAMPLE_NAME, movie.data(), movie.size());
}
} // namespace

MovieClip MovieWriter_SmallClip()
{
    MovieClip clip;
    clip.width = 64;
    clip.height = 48;
    clip.block = 16;
    clip.nmbrOfFrames = 10;
    return clip;
}

uint32_t MovieWriter_Colour(const MovieClip& clip, int frame, int x, int y)
{
    const int column = x / clip.block, row = y / clip.block;
    // The pattern moves one block right each frame.
    const int index = (column + 3 * row - frame) % NMBR_OF_COLOURS;
    return PALETTE[index < 0 ? index + NMBR_OF_COLOURS : index];
}

std::vector<uint8_t> MovieWriter_Clip(const MovieClip& clip)
{
    BinkTestMovie movie;
    movie.width = clip.width;
    movie.height = clip.height;
    movie.frameRate = clip.frameRate;
    movie.frameRateDiv = clip.frameRateDiv;
    movie.nmbrOfFrames = clip.nmbrOfFrames;
    // The callback holds the clip by reference, so it must not be used after this function
    // returns.
    movie.draw = [&clip](int frame, uint32_t* pPixels)
    {
        for (int y = 0; y < clip.height; y++)
            for (int x = 0; x < clip.width; x++)
                pPixels[(size_t)y * clip.width + x] = MovieWriter_Colour(clip, frame, x, y);
    };
    if (clip.bSound)
    {
        SoundTone tone;
        tone.frequency = clip.toneFrequency;
        tone.rate = 22050;
        // The product is taken in 64 bits to avoid overflow: 75 frames at 25 a second give 75 x
        // 22050 / 25 = 66150 samples.
        tone.frames = (int)((long long)clip.nmbrOfFrames * tone.rate * clip.frameRateDiv / clip.frameRate);
        tone.amplitude = 0.5;
        movie.pcm = SoundWriter_Tone(tone);
        movie.channels = 1;
        movie.rate = tone.rate;
    }
    return BinkTest_WriteMovie(movie);
}

SAMPLE_DATA_STEP("movie", MovieWriter_WriteSample);

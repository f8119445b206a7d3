// The sample data's particle pictures and their materials: the game's sparkles, glitter, snowflakes, roses and
// ice spray. Each frame is a 16 x 16 disc of one colour fading out to its rim; a strip of frames runs along u.
#pragma once

#include "MaterialWriter.h"

#include <cstdint>
#include <string>
#include <vector>

#define PARTICLE_ART_FRAME_SIZE 16

struct ParticleArt
{
    const char* name;  // the picture's and its material's
    int32_t frames;    // of the strip, side by side
    uint8_t rgb[3];    // of the disc
    const char* blend; // the material's blend mode (every one but opaque and blend writes no depth)
};

const std::vector<ParticleArt>& ParticleArt_All();
// The picture of one particle: frames x 16 wide, 16 high, RGBA words top row first.
std::vector<uint32_t> ParticleArt_Picture(const ParticleArt& art);
// Their sections of "global.mad".
std::vector<MaterialWriterSection> ParticleArt_Materials();

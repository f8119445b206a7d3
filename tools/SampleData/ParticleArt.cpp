/*
 * Builds the particle pictures and their material sections from one table, so that a row added
 * there yields a picture and a material of the same name. The registered step draws each row's
 * strip of discs in memory, encodes it as TGA and writes it straight into the data folder. The
 * material sections are not written here but returned to the caller.
 */
#include "ParticleArt.h"

#include "ImageWriter.h"
#include "SampleData.h"

#include <cmath>

const std::vector<ParticleArt>& ParticleArt_All()
{
    static const std::vector<ParticleArt> art = {
        {"Particle_Sparkle_01", 1, {255, 250, 200}, "additive"},
        {"Particle_Glitter_NameEntry", 1, {200, 220, 255}, "additive"},
        {"Particle_Glitter_MainMenu", 1, {255, 210, 240}, "additive"},
        {"Particle_Snowflake_FrontEnd", 1, {240, 248, 255}, "alpha"},
        // Four roses of the throw, one shade each.
        {"Particle_Rose_01", 4, {220, 30, 60}, "alpha"},
        {"Particle_Ice_01", 1, {230, 240, 255}, "alpha"},
    };
    return art;
}

// Pixels outside the disc keep their initial 0 and so stay fully transparent. A strip can hold at
// most seven frames: frame 6 is left with a shade of 0.1, and frame 7 would make it negative,
// which the unsigned colours cannot hold.
std::vector<uint32_t> ParticleArt_Picture(const ParticleArt& art)
{
    const int32_t size = PARTICLE_ART_FRAME_SIZE, width = size * art.frames;
    std::vector<uint32_t> pixels((size_t)(width * size), 0u);
    // For size 16 the centre is 7.5, between the two middle pixels, which keeps the disc
    // symmetric.
    const float centre = (float)(size - 1) * 0.5f, radius = (float)size * 0.5f;
    for (int32_t frame = 0; frame < art.frames; frame++)
    {
        // Later frames a little darker, so that a screenshot tells them apart.
        const float shade = 1.0f - 0.15f * (float)frame;
        for (int32_t y = 0; y < size; y++)
        {
            for (int32_t x = 0; x < size; x++)
            {
                const float d = std::hypot((float)x - centre, (float)y - centre) / radius;
                if (d >= 1.0f)
                    continue;
                // Opaque out to half the radius, then linear down to the rim: d = 0.75 gives 0.5,
                // alpha 127.
                const float fade = d < 0.5f ? 1.0f : (1.0f - d) * 2.0f;
                pixels[(size_t)(y * width + frame * size + x)] =
                    ImageWriter_Rgba((uint32_t)(art.rgb[0] * shade), (uint32_t)(art.rgb[1] * shade),
                                     (uint32_t)(art.rgb[2] * shade), (uint32_t)(255.0f * fade));
            }
        }
    }
    return pixels;
}

std::vector<MaterialWriterSection> ParticleArt_Materials()
{
    std::vector<MaterialWriterSection> sections;
    for (const ParticleArt& art : ParticleArt_All())
    {
        const MaterialWriterSection section = {art.name, {std::string("blend ") + art.blend, "clampUV 1 1"}};
        sections.push_back(section);
    }
    return sections;
}

static void ParticleArt_Write(const std::string& dataDir)
{
    for (const ParticleArt& art : ParticleArt_All())
    {
        TgaWriterImage image;
        image.width = PARTICLE_ART_FRAME_SIZE * art.frames;
        image.height = PARTICLE_ART_FRAME_SIZE;
        image.pixels = ParticleArt_Picture(art);
        const std::vector<uint8_t> tga = TgaWriter_Write(image);
        SampleData_WriteFile(dataDir, std::string(art.name) + ".tga", tga.data(), tga.size());
    }
}
SAMPLE_DATA_STEP("particle pictures", ParticleArt_Write);

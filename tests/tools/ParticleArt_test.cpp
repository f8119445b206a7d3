// The sample data's particle pictures load as the materials the game's effects name.
#include "ParticleArt.h"

#include "Material.h"
#include "RenderTestEnv.h"
#include "Texture.h"

#include <gtest/gtest.h>

#include <string>

TEST(ParticleArt, EveryParticleMaterialLoadsItsOwnStripOfFrames)
{
    RenderTestEnv env;
    env.WriteSampleData();
    ASSERT_TRUE(env.Start());
    const struct
    {
        const char* name;
        int32 blend;
    } blends[] = {{"additive", MATERIAL_BLEND_ADDITIVE}, {"alpha", MATERIAL_BLEND_ALPHA}};
    for (const ParticleArt& art : ParticleArt_All())
    {
        Material* pMaterial = Material::Create(art.name);
        // A material that failed to load could still come back as an object, so the warning text
        // is checked as well as the texture.
        EXPECT_STREQ(Material_GetLastWarning(), "") << art.name;
        ASSERT_NE(pMaterial->pTexture, nullptr) << art.name;
        EXPECT_STREQ(pMaterial->pTexture->name, art.name);
        // The frames lie side by side: the strip is one frame high and as many frames wide as the
        // art declares.
        EXPECT_EQ(pMaterial->pTexture->width, PARTICLE_ART_FRAME_SIZE * art.frames) << art.name;
        EXPECT_EQ(pMaterial->pTexture->height, PARTICLE_ART_FRAME_SIZE) << art.name;
        // Stays -1 if the art's blend word is in neither row of the table, so an unknown word is
        // not taken for one of the two blends.
        int32 blend = -1;
        for (const auto& b : blends)
            if (std::string(art.blend) == b.name)
                blend = b.blend;
        EXPECT_EQ(pMaterial->blend, blend) << art.name;
        EXPECT_TRUE(pMaterial->flags & MATERIAL_FLAG_NO_Z_WRITE) << art.name;
        // Masked and compared with both bits, since a plain truth test would pass with only one
        // direction clamped.
        EXPECT_EQ(pMaterial->flags & (MATERIAL_FLAG_CLAMP_U | MATERIAL_FLAG_CLAMP_V),
                  (uint32)(MATERIAL_FLAG_CLAMP_U | MATERIAL_FLAG_CLAMP_V))
            << art.name;
        pMaterial->Destroy();
    }
}

TEST(ParticleArt, EachFrameIsADiscThatFadesToItsRim)
{
    for (const ParticleArt& art : ParticleArt_All())
    {
        const std::vector<uint32_t> pixels = ParticleArt_Picture(art);
        const int32_t width = PARTICLE_ART_FRAME_SIZE * art.frames;
        ASSERT_EQ(pixels.size(), (size_t)(width * PARTICLE_ART_FRAME_SIZE)) << art.name;
        for (int32_t frame = 0; frame < art.frames; frame++)
        {
            const int32_t left = frame * PARTICLE_ART_FRAME_SIZE;
            // Alpha is the top byte of a pixel. The index is row * width + left + column, where
            // width spans the whole strip, so each frame is tested in its own place: opaque at (8,
            // 8), clear at (0, 0) and (15, 15).
            EXPECT_EQ(pixels[(size_t)(8 * width + left + 8)] >> 24, 255u) << art.name << " " << frame;
            EXPECT_EQ(pixels[(size_t)left] >> 24, 0u) << art.name << " " << frame;
            EXPECT_EQ(pixels[(size_t)(15 * width + left + 15)] >> 24, 0u) << art.name << " " << frame;
        }
    }
}

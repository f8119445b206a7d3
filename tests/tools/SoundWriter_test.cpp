/*
 * Checks the sound writers by calling them with small inputs and comparing samples, sizes and
 * header bytes. Tones are checked first against values worked out by hand, then one tone is fed to
 * the WAV writer in four sample formats and to the Ogg writer. The WAV checks read the header at
 * fixed byte positions, so they also pin the order of its chunks.
 */
#include "SoundWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

TEST(SoundWriter, TonesHaveTheirFrequencyLevelAndFades)
{
    // 441 Hz at 44.1 kHz: a period of 100 frames, the peak a quarter in.
    const std::vector<int16_t> tone = SoundWriter_Tone({441.0, 1000, 44100, 2, 0.5, 0});
    ASSERT_EQ(tone.size(), 2000u);
    EXPECT_EQ(tone[0], 0);
    // Samples are interleaved, so frame n of a stereo tone starts at index 2 * n. Level 0.5 peaks
    // at about half of the 16-bit range, 16384.
    EXPECT_EQ(tone[2 * 25], 16384);
    EXPECT_EQ(tone[2 * 25 + 1], 16384); // every channel alike
    EXPECT_EQ(tone[2 * 75], -16384);
    EXPECT_EQ(tone[2 * 125], 16384);
    // A frequency of zero gives a constant level instead of silence, which lets the fades below be
    // read directly.
    const std::vector<int16_t> level = SoundWriter_Tone({0.0, 10, 22050, 1, 0.25, 0});
    EXPECT_EQ(level, std::vector<int16_t>(10, 8192));
    const std::vector<int16_t> faded = SoundWriter_Tone({0.0, 101, 22050, 1, 0.5, 10});
    EXPECT_EQ(faded[0], 0);
    // Halfway through a fade of 10 frames the gain is one half: 16384 / 2 = 8192.
    EXPECT_EQ(faded[5], 8192);
    EXPECT_EQ(faded[50], 16384);
    EXPECT_EQ(faded[100], 0);
}

TEST(SoundWriter, WavHeaderDescribesTheFramesAndOggIsTheSameForTheSameFrames)
{
    const std::vector<int16_t> pcm = SoundWriter_Tone({300.0, 500, 22050, 2, 0.5, 0});
    const struct
    {
        int bits;
        bool bFloat, bExtensible;
        size_t formatBytes;
    } cases[] = {{16, false, false, 16}, {8, false, false, 16}, {24, false, true, 40}, {32, true, false, 16}};
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> wav = SoundWriter_Wav(pcm, 2, 22050, c.bits, c.bFloat, c.bExtensible);
        const size_t dataBytes = pcm.size() * (size_t)(c.bits / 8);
        // The RIFF head takes 12 bytes and each of the two chunk headers 8; an odd data size would
        // add one padding byte.
        ASSERT_EQ(wav.size(), 12 + 8 + c.formatBytes + 8 + dataBytes + (dataBytes & 1)) << c.bits;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(wav[22], 2);                      // channels
        EXPECT_EQ(wav[24] | (wav[25] << 8), 22050); // rate
        EXPECT_EQ(wav[32], 2 * c.bits / 8);         // bytes a frame
        EXPECT_EQ(wav[34], c.bits);
        EXPECT_EQ(std::string(wav.begin() + 20 + c.formatBytes, wav.begin() + 24 + c.formatBytes), "data");
    }
    const std::vector<uint8_t> ogg = SoundWriter_Ogg(pcm, 2, 22050);
    EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
    EXPECT_EQ(SoundWriter_Ogg(pcm, 2, 22050), ogg);
    EXPECT_NE(SoundWriter_Ogg(pcm, 2, 22050, 0.9f), ogg);
}

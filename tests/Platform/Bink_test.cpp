// The movie library stand-in: opening by content, pictures in every copy format, the end of a movie (also a broken
// one), pacing on the test clock, and the sound it sends to the output channel.
#include "BinkTest.h"
#include "MovieWriter.h"
#include "ScratchFolder.h"
#include "SoundWriter.h"
#include "Win32Test.h"

#include <FSoundTest.h>
#include <bink.h>
#include <fsound.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A colour in a 16-bit format: each channel's top bits.
uint32_t To16(uint32_t c, int redBits, int greenBits, int blueBits)
{
    const uint32_t r = ((c >> 16) & 0xFF) >> (8 - redBits), g = ((c >> 8) & 0xFF) >> (8 - greenBits),
                   b = (c & 0xFF) >> (8 - blueBits);
    return (r << (greenBits + blueBits)) | (g << blueBits) | b;
}

struct CopyCase
{
    unsigned int flags;
    int bytes;
    uint32_t (*expected)(uint32_t colour);
};
const CopyCase COPY_CASES[] = {
    {BINKCOPY_X8R8G8B8 | BINKCOPY_ALL, 4, [](uint32_t c) { return c & 0xFFFFFFu; }},
    {BINKCOPY_R8G8B8 | BINKCOPY_ALL, 3, [](uint32_t c) { return c & 0xFFFFFFu; }},
    {BINKCOPY_R5G6B5 | BINKCOPY_ALL, 2, [](uint32_t c) { return To16(c, 5, 6, 5); }},
    {BINKCOPY_X1R5G5B5 | BINKCOPY_ALL, 2, [](uint32_t c) { return To16(c, 5, 5, 5); }},
    {BINKCOPY_X4R4G4B4 | BINKCOPY_ALL, 2, [](uint32_t c) { return To16(c, 4, 4, 4); }},
};

uint32_t Pixel(const std::vector<uint8_t>& buffer, size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; i++)
        value |= (uint32_t)buffer[at + i] << (8 * i);
    return value;
}

class BinkTest : public ::testing::Test
{
  protected:
    ScratchFolder scratch;
    MovieClip clip;
    HBINK bink = NULL;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Ok());
        Win32Test_Reset();
        BinkTest_Reset();
        FSoundTest_Reset();
        clip = MovieWriter_SmallClip();
    }
    void TearDown() override
    {
        BinkClose(bink);
        EXPECT_EQ(BinkTest_GetLiveMovieCount(), 0);
        FSOUND_Close();
        BinkTest_Reset();
        FSoundTest_Reset();
        Win32Test_Reset();
    }
    std::vector<uint8_t> Write(const std::string& name)
    {
        const std::vector<uint8_t> bytes = MovieWriter_Clip(clip);
        scratch.Write(name, bytes);
        return bytes;
    }
    // Frames shown until FrameNum falls (at most `most`).
    int FramesUntilTheWrap(int most)
    {
        int frames = 1;
        while (frames <= most)
        {
            const unsigned int before = bink->FrameNum;
            BinkDoFrame(bink);
            BinkNextFrame(bink);
            if (bink->FrameNum < before)
                return frames;
            frames++;
        }
        return frames;
    }
    // The frame's picture matches the clip's frame (from 0) at every pixel, read as 32-bit.
    ::testing::AssertionResult PictureIs(int frame)
    {
        std::vector<uint8_t> buffer((size_t)clip.width * clip.height * 4);
        BinkCopyToBuffer(bink, buffer.data(), clip.width * 4, clip.height, 0, 0, BINKCOPY_X8R8G8B8);
        for (int y = 0; y < clip.height; y++)
            for (int x = 0; x < clip.width; x++)
            {
                const uint32_t got = Pixel(buffer, ((size_t)y * clip.width + x) * 4, 4);
                if (got != MovieWriter_Colour(clip, frame, x, y))
                    return ::testing::AssertionFailure()
                           << "pixel " << x << ", " << y << " of frame " << frame << " is " << std::hex << got;
            }
        return ::testing::AssertionSuccess();
    }
};
} // namespace

TEST_F(BinkTest, OpensMoviesByContentWhateverTheNameAndCase)
{
    Write("Movies/Intro.BIK");
    scratch.Write("notes.bik", std::string("not a movie at all\n"));
    scratch.Write("empty.bik", std::string());
    SoundTone tone;
    scratch.Write("tone.bik", SoundWriter_Wav(SoundWriter_Tone(tone), 1, tone.rate));
    const std::vector<uint8_t> movie = MovieWriter_Clip(clip);
    scratch.Write("header.bik", std::vector<uint8_t>(movie.begin(), movie.begin() + 200));
    // A playlist naming the good movie: what a movie names is never opened.
    scratch.Write("list.bik", std::string("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nMovies/Intro.BIK\n"
                                          "#EXT-X-ENDLIST\n"));
    const struct
    {
        const char* name;
        bool bOpens;
    } cases[] = {
        {"Movies/Intro.BIK", true}, {"movies\\intro.bik", true},
        {"MOVIES/intro.Bik", true}, {"movies/other.bik", false},
        {"notes.bik", false},       {"empty.bik", false},
        {"tone.bik", false},        {"header.bik", false},
        {"list.bik", false},        {"", false},
    };
    for (const auto& c : cases)
    {
        HBINK opened = BinkOpen(c.name, 0);
        EXPECT_EQ(opened != NULL, c.bOpens) << c.name;
        if (opened)
        {
            EXPECT_EQ(opened->Width, (unsigned int)clip.width);
            EXPECT_EQ(opened->Height, (unsigned int)clip.height);
            EXPECT_EQ(opened->FrameNum, 1u);
            EXPECT_EQ(opened->FrameRate / opened->FrameRateDiv, (unsigned int)clip.frameRate);
            BinkClose(opened);
        }
        else
            EXPECT_STRNE(BinkGetError(), "") << c.name;
    }
}

TEST_F(BinkTest, FramesCopyExactlyInEveryFormatAtTheirPlaceAndNowhereElse)
{
    Write("clip.bik");
    bink = BinkOpen("clip.bik", 0);
    ASSERT_NE(bink, (HBINK)NULL);
    const unsigned int destX = 5, destY = 3;
    for (int frame = 0; frame < 3; frame++)
    {
        BinkDoFrame(bink);
        for (const CopyCase& c : COPY_CASES)
        {
            // A larger buffer, rows padded past the picture; the last picture row falls on the last buffer row.
            const int pitch = (int)(destX + clip.width + 7) * c.bytes;
            const unsigned int rows = destY + clip.height;
            std::vector<uint8_t> buffer((size_t)pitch * rows, 0xA5);
            ASSERT_EQ(BinkCopyToBuffer(bink, buffer.data(), pitch, rows, destX, destY, c.flags), 0);
            for (unsigned int y = 0; y < rows; y++)
                for (int x = 0; x < pitch / c.bytes; x++)
                {
                    const uint32_t got = Pixel(buffer, (size_t)y * pitch + (size_t)x * c.bytes, c.bytes);
                    const bool bInside = y >= destY && x >= (int)destX && x < (int)destX + clip.width;
                    const uint32_t want =
                        bInside ? c.expected(MovieWriter_Colour(clip, frame, x - (int)destX, (int)(y - destY)))
                                : Pixel(std::vector<uint8_t>(4, 0xA5), 0, c.bytes);
                    ASSERT_EQ(got, want) << "flags " << std::hex << c.flags << std::dec << " frame " << frame << " at "
                                         << x << ", " << y;
                }
        }
        BinkNextFrame(bink);
    }
    // Clipped to the rows the buffer has; formats it does not know, and no buffer, copy nothing.
    std::vector<uint8_t> small((size_t)clip.width * 4 * 2, 0);
    EXPECT_EQ(BinkCopyToBuffer(bink, small.data(), clip.width * 4, 2, 0, 0, BINKCOPY_X8R8G8B8), 0);
    std::vector<uint8_t> untouched(16, 0x5A);
    EXPECT_EQ(BinkCopyToBuffer(bink, untouched.data(), 4, 4, 0, 0, 0x5), 1);
    EXPECT_EQ(BinkCopyToBuffer(bink, NULL, 4, 4, 0, 0, BINKCOPY_X8R8G8B8), 1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 0x5A));
}

TEST_F(BinkTest, FrameNumRunsToTheLastFrameThenBackToOneAndTheMovieAgain)
{
    clip.nmbrOfFrames = 5;
    Write("clip.bik");
    bink = BinkOpen("clip.bik", 0);
    ASSERT_NE(bink, (HBINK)NULL);
    for (int loop = 0; loop < 2; loop++)
        for (int frame = 0; frame < clip.nmbrOfFrames; frame++)
        {
            EXPECT_EQ(bink->FrameNum, (unsigned int)frame + 1);
            BinkDoFrame(bink);
            EXPECT_TRUE(PictureIs(frame));
            BinkNextFrame(bink);
        }
    EXPECT_EQ(bink->FrameNum, 1u);
}

TEST_F(BinkTest, ABrokenMovieEndsAtItsLastGoodFrame)
{
    clip.bSound = false; // every byte past the header is a picture's
    const std::vector<uint8_t> movie = Write("clip.bik");
    // Cut at a share of the file, or a run of bytes overwritten there.
    const struct
    {
        double at;
        bool bCut;
    } cases[] = {{0.95, true}, {0.5, true}, {0.3, true}, {0.5, false}, {0.8, false}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> broken = movie;
        const size_t at = (size_t)(movie.size() * c.at);
        if (c.bCut)
            broken.resize(at);
        else
            std::memset(broken.data() + at, 0x55, 64);
        scratch.Write("broken.bik", broken);
        bink = BinkOpen("broken.bik", 0);
        ASSERT_NE(bink, (HBINK)NULL) << c.at;
        const int frames = FramesUntilTheWrap(clip.nmbrOfFrames * 3);
        EXPECT_LT(frames, clip.nmbrOfFrames) << c.at << (c.bCut ? " cut" : " overwritten");
        EXPECT_GE(frames, 1) << c.at;
        // The second time round ends at the same place, from the first frame's picture.
        BinkDoFrame(bink);
        EXPECT_TRUE(PictureIs(0)) << c.at;
        BinkNextFrame(bink);
        EXPECT_EQ(FramesUntilTheWrap(clip.nmbrOfFrames * 3) + 1, frames) << c.at;
        BinkClose(bink);
        bink = NULL;
    }
}

TEST_F(BinkTest, WaitPacesFramesAtTheMovieRateFromTheFirstWait)
{
    Write("clip.bik");
    bink = BinkOpen("clip.bik", 0);
    ASSERT_NE(bink, (HBINK)NULL);
    Win32Test_UseTestClock(true);
    Win32Test_SetClock(5000);
    // 25 frames a second: frame n (from 1) is due 40 ms after frame n - 1. Each step: the clock, then whether the
    // frame must still wait, then (when it need not) the frame is shown and the next one becomes current.
    const struct
    {
        DWORD clock;
        int wait;
    } steps[] = {
        {5000, 0}, // the first wait starts the clock
        {5001, 1}, {5039, 1}, {5040, 0},
        {5079, 1}, {5081, 0}, {5125, 0}, // late, but less than a quarter second: the next frame is still due at 5160
        {5159, 1}, {5160, 0}, {6000, 0}, // far behind (a paused window): the clock starts again from here
        {6001, 1}, {6040, 0},
    };
    for (const auto& step : steps)
    {
        Win32Test_SetClock(step.clock);
        EXPECT_EQ(BinkWait(bink), step.wait) << step.clock;
        if (step.wait == 0)
        {
            BinkDoFrame(bink);
            BinkNextFrame(bink);
        }
    }
}

TEST_F(BinkTest, ARateOutsideOneTo240FramesASecondIsHeldToIt)
{
    clip.bSound = false;
    clip.nmbrOfFrames = 3;
    const struct
    {
        int rate, rateDiv;
        DWORD frameMs; // when the second frame is due
    } cases[] = {{1, 100, 1000}, {1000, 1, 4}, {30000, 1001, 33}};
    Win32Test_UseTestClock(true);
    for (const auto& c : cases)
    {
        clip.frameRate = c.rate;
        clip.frameRateDiv = c.rateDiv;
        Write("clip.bik");
        bink = BinkOpen("clip.bik", 0);
        ASSERT_NE(bink, (HBINK)NULL) << c.rate;
        Win32Test_SetClock(1000);
        EXPECT_EQ(BinkWait(bink), 0);
        BinkNextFrame(bink);
        Win32Test_SetClock(1000 + c.frameMs - 1);
        EXPECT_EQ(BinkWait(bink), 1) << c.rate << "/" << c.rateDiv;
        Win32Test_SetClock(1000 + c.frameMs);
        EXPECT_EQ(BinkWait(bink), 0) << c.rate << "/" << c.rateDiv;
        BinkClose(bink);
        bink = NULL;
    }
}

TEST_F(BinkTest, SoundGoesToTheOutputAsFramesAreMadeAtTheVolume)
{
    clip.nmbrOfFrames = 25;
    clip.toneFrequency = 0.0; // a steady level: half of full scale
    Write("clip.bik");
    FSoundTest_UseManualMixer(true);
    ASSERT_TRUE(FSOUND_Init(44100, 65, 0));
    void* pOutput = FSOUND_GetOutputHandle();
    EXPECT_EQ(BinkSetSoundSystem(BinkOpenDirectSound, pOutput), 1);
    const int perFrame = 44100 / 25;
    const struct
    {
        int volume;
        int level; // of each output sample
    } cases[] = {{32768, 16384}, {16384, 8192}, {0, 0}, {65536, 32767}};
    for (const auto& c : cases)
    {
        bink = BinkOpen("clip.bik", 0);
        ASSERT_NE(bink, (HBINK)NULL);
        BinkSetVolume(bink, c.volume);
        EXPECT_EQ(FSOUND_Output_GetQueued(pOutput), 0) << "nothing before the first frame";
        BinkDoFrame(bink);
        // The frame's own display time and a tenth of a second ahead.
        const int first = FSOUND_Output_GetQueued(pOutput);
        EXPECT_NEAR(first, perFrame + 4410, 2) << c.volume;
        BinkNextFrame(bink);
        BinkDoFrame(bink);
        EXPECT_NEAR(FSOUND_Output_GetQueued(pOutput) - first, perFrame, 2) << c.volume;
        std::vector<int16_t> mix(2000 * 2);
        FSoundTest_Mix(mix.data(), 2000);
        // Past the resampler's start: every sample at the level.
        for (size_t i = 400; i < mix.size(); i++)
            ASSERT_NEAR(mix[i], c.level, 2 + c.level / 200) << c.volume << " sample " << i;
        EXPECT_GT(BinkTest_GetSoundFramesSent(bink), 0);
        BinkClose(bink);
        bink = NULL;
        EXPECT_EQ(FSOUND_Output_GetQueued(pOutput), 0) << "closing stops the sound";
    }
    // Without a sound system a movie is silent.
    BinkSetSoundSystem(BinkOpenDirectSound, NULL);
    bink = BinkOpen("clip.bik", 0);
    BinkDoFrame(bink);
    EXPECT_EQ(FSOUND_Output_GetQueued(pOutput), 0);
    EXPECT_EQ(BinkTest_GetSoundFramesSent(bink), 0);
}

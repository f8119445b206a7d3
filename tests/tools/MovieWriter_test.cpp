/*
 * Checks that the movie writer repeats itself byte for byte, that its picture moves evenly, and
 * that the sample movie opens and steps through Bink. The first two tests need only the writer;
 * the last needs the sample data folder named by the environment, and a default clip that still
 * matches the movie made from it.
 */
#include "MovieWriter.h"

#include <BinkTest.h>
#include <bink.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(MovieWriter, TheSameClipGivesTheSameBytesAndAnotherClipOthers)
{
    const MovieClip clip = MovieWriter_SmallClip();
    const std::vector<uint8_t> movie = MovieWriter_Clip(clip);
    ASSERT_FALSE(movie.empty());
    EXPECT_EQ(MovieWriter_Clip(clip), movie);
    MovieClip other = clip;
    other.toneFrequency = 300.0;
    EXPECT_NE(MovieWriter_Clip(other), movie);
    other = clip;
    other.bSound = false;
    EXPECT_LT(MovieWriter_Clip(other).size(), movie.size());
}

TEST(MovieWriter, TheBlocksMoveOneBlockAFrame)
{
    const MovieClip clip = MovieWriter_SmallClip();
    for (int frame = 1; frame < 4; frame++)
        for (int y = 0; y < clip.height; y += 7)
            for (int x = clip.block; x < clip.width; x += 5)
            {
                EXPECT_EQ(MovieWriter_Colour(clip, frame, x, y),
                          MovieWriter_Colour(clip, frame - 1, x - clip.block, y));
                // Within a block one colour.
                EXPECT_EQ(MovieWriter_Colour(clip, frame, x, y),
                          MovieWriter_Colour(clip, frame, x - x % clip.block, y - y % clip.block));
            }
}

TEST(MovieWriter, TheSampleDataMoviePlaysItsFramesToTheEnd)
{
    const char* pData = std::getenv("SOLVIE_SAMPLE_DATA");
    ASSERT_NE(pData, nullptr);
    const MovieClip clip;
    HBINK bink = BinkOpen((std::string(pData) + "/" + MOVIE_SAMPLE_NAME).c_str(), 0);
    ASSERT_NE(bink, (HBINK)NULL) << BinkGetError();
    EXPECT_EQ(bink->Width, (unsigned int)clip.width);
    EXPECT_EQ(bink->Height, (unsigned int)clip.height);
    // Bink keeps the rate as a fraction, so the divisor is multiplied across instead of dividing.
    EXPECT_EQ(bink->FrameRate, (unsigned int)clip.frameRate * bink->FrameRateDiv);
    int frames = 1;
    // Both counters start at 1 and must rise together. Stepping past the last frame wraps FrameNum
    // to 1, and the frame limit ends the loop there.
    for (; bink->FrameNum == (unsigned int)frames && frames <= clip.nmbrOfFrames; frames++)
        BinkNextFrame(bink);
    EXPECT_EQ(frames - 1, clip.nmbrOfFrames);
    EXPECT_EQ(bink->FrameNum, 1u);
    BinkClose(bink);
}

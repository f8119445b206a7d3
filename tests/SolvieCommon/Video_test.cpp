// The video module: the movie centred in the back buffer in every copy format, the end by the wrap, pacing on the
// test clock, the volume, the fatal checks, the sound reaching the mixer, and the picture on the GL device.
#include "Video.h"

#include "MovieWriter.h"
#include "../Platform/PlatformTest.h"
#include "ScratchFolder.h"
#include "System.h"
#include "VNSound_FMod.h"

#include <BinkTest.h>
#include <FSoundTest.h>
#include <fsound.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A colour as a back buffer of the format keeps it: 16-bit formats keep each channel's top bits and read back
// with those bits repeated below.
DWORD Kept(D3DFORMAT format, DWORD colour)
{
    int bits[3] = {8, 8, 8};
    if (format == D3DFMT_R5G6B5)
        bits[0] = 5, bits[1] = 6, bits[2] = 5;
    else if (format == D3DFMT_X1R5G5B5)
        bits[0] = bits[1] = bits[2] = 5;
    else if (format == D3DFMT_X4R4G4B4)
        bits[0] = bits[1] = bits[2] = 4;
    DWORD kept = 0xFF000000u;
    for (int channel = 0; channel < 3; channel++)
    {
        const int shift = 16 - 8 * channel, n = bits[channel];
        const DWORD top = ((colour >> shift) & 0xFF) >> (8 - n);
        const DWORD wide = n == 8 ? top : (top << (8 - n)) | (top >> (2 * n - 8));
        kept |= wide << shift;
    }
    return kept;
}

class VideoTest : public ::testing::Test
{
  protected:
    ScratchFolder scratch;
    MovieClip clip;
    HWND hWnd = NULL;
    IDirect3D8* pD3D = NULL;
    IDirect3DDevice8* pDevice = NULL;
    Video* pVideo = NULL;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Ok());
        Win32Test_Reset();
        D3D8Test_Reset();
        BinkTest_Reset();
        FSoundTest_Reset();
        clip = MovieWriter_SmallClip();
    }
    void TearDown() override
    {
        Video_Destroy(pVideo);
        EXPECT_EQ(BinkTest_GetLiveMovieCount(), 0);
        pd3dDevice = NULL;
        Sound_Deinit();
        BinkTest_Reset();
        FSoundTest_Reset();
        PlatformTest_End(pDevice, pD3D);
    }
    // A windowed device with a back buffer of that size and format: the null device, or the GL one.
    void Device(int width, int height, D3DFORMAT format, bool bNull = true)
    {
        if (pDevice)
            pDevice->Release();
        pDevice = NULL;
        D3D8Test_UseNullDevice(bNull);
        if (!hWnd)
            hWnd = PlatformTest_CreateWindow(bNull ? WS_POPUP : WS_POPUP | WS_VISIBLE);
        if (!pD3D)
            pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(hWnd);
        pp.BackBufferWidth = (UINT)width;
        pp.BackBufferHeight = (UINT)height;
        pp.BackBufferFormat = format;
        ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice),
                  D3D_OK);
        pd3dDevice = pDevice;
    }
    void Movie(const char* pName = "fmv/Solvie_IceIntro.bik")
    {
        scratch.Write(pName, MovieWriter_Clip(clip));
        Video_Destroy(pVideo);
        pVideo = Video_Create(pName);
    }
    void Draw()
    {
        pDevice->BeginScene();
        Video_Draw(pVideo, 0);
        pDevice->EndScene();
    }
    // Every pixel: the clip's frame inside the centred rectangle (as the format keeps it), the cleared colour
    // around it. read(x, y) gives a pixel as 0xAARRGGBB.
    template <class Read>
    ::testing::AssertionResult ShowsFrame(int frame, int width, int height, D3DFORMAT format, DWORD cleared, Read read)
    {
        const int left = (width - clip.width) / 2, top = (height - clip.height) / 2;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
            {
                const bool bInside = x >= left && x < left + clip.width && y >= top && y < top + clip.height;
                const DWORD want = bInside ? Kept(format, MovieWriter_Colour(clip, frame, x - left, y - top)) : cleared;
                const DWORD got = read(x, y);
                if (got != want)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << ", " << y << " is " << std::hex << got << ", not " << want;
            }
        return ::testing::AssertionSuccess();
    }
};

const D3DFORMAT FORMATS[] = {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4};
} // namespace

TEST_F(VideoTest, EachFrameIsCentredInTheBackBufferAndTheRestKeepsWhatWasDrawn)
{
    const DWORD cleared = 0xFF336699;
    // A smaller movie, an equal one, and a smaller one of odd sides (centred by whole-number division).
    const struct
    {
        int width, height; // of the back buffer
        int movieWidth, movieHeight;
    } sizes[] = {{640, 480, 64, 48}, {64, 48, 64, 48}, {200, 101, 63, 47}};
    for (const auto& size : sizes)
        for (D3DFORMAT format : FORMATS)
        {
            clip.width = size.movieWidth;
            clip.height = size.movieHeight;
            Device(size.width, size.height, format);
            Movie();
            for (int frame = 0; frame < 2; frame++)
            {
                pDevice->Clear(0, NULL, D3DCLEAR_TARGET, cleared, 1.0f, 0);
                Draw();
                EXPECT_TRUE(ShowsFrame(frame, size.width, size.height, format, cleared, D3D8Test_ReadPixel))
                    << size.width << " x " << size.height << " format " << format << " frame " << frame;
            }
        }
}

TEST_F(VideoTest, AMovieLargerThanTheBackBufferOrAnUnhandledFormatIsFatal)
{
    clip.width = 66;
    Device(64, 48, D3DFMT_X8R8G8B8);
    Movie();
    EXPECT_EXIT(Draw(), ::testing::ExitedWithCode(1), "Video_draw");
    clip.width = 64;
    Device(64, 48, D3DFMT_A8R8G8B8);
    Movie();
    EXPECT_EXIT(Draw(), ::testing::ExitedWithCode(1), "Video_Draw - Unhandled backbuffer format 21");
}

TEST_F(VideoTest, IsPlayingUntilTheMovieWrapsAndFalseOnceAfter)
{
    clip.nmbrOfFrames = 5;
    Device(64, 48, D3DFMT_X8R8G8B8);
    Movie();
    // As the introduction runs it: asked each update, drawn each frame.
    std::vector<bool> answers;
    for (int i = 0; i < 12; i++)
    {
        answers.push_back(Video_IsPlaying(pVideo));
        Draw();
    }
    // Frames 1 to 5, the wrap seen, then 2 to 5 (the false answer saw frame 1), the wrap again.
    const std::vector<bool> expected = {true, true, true, true, true, false, true, true, true, true, false, true};
    EXPECT_EQ(answers, expected);
}

TEST_F(VideoTest, ABrokenMovieEndsPlayback)
{
    clip.bSound = false;
    clip.nmbrOfFrames = 20;
    Device(64, 48, D3DFMT_X8R8G8B8);
    const std::vector<uint8_t> movie = MovieWriter_Clip(clip);
    scratch.Write("cut.bik", std::vector<uint8_t>(movie.begin(), movie.begin() + (ptrdiff_t)movie.size() / 2));
    pVideo = Video_Create("cut.bik");
    int draws = 0;
    while (Video_IsPlaying(pVideo) && draws < 3 * clip.nmbrOfFrames)
    {
        Draw();
        draws++;
    }
    EXPECT_GT(draws, 1);
    EXPECT_LT(draws, clip.nmbrOfFrames);
}

TEST_F(VideoTest, DrawWaitsForEachFrameAtTheMovieRate)
{
    Device(64, 48, D3DFMT_X8R8G8B8);
    Movie();
    // The clock moves 1 ms a read: a draw comes back once its frame is due, 40 ms after the one before (25 frames
    // a second), however fast it is called.
    Win32Test_UseTestClock(true);
    Win32Test_SetClock(10000);
    Win32Test_SetClockStepPerRead(1);
    for (int draw = 0; draw < 8; draw++)
    {
        Draw();
        const DWORD now = timeGetTime();
        EXPECT_GE(now - 10000, (DWORD)draw * 40) << draw;
        EXPECT_LE(now - 10000, (DWORD)draw * 40 + 3) << draw;
        EXPECT_EQ(pVideo->bink->FrameNum, (uint32)draw + 2);
    }
}

TEST_F(VideoTest, MovieVolumeIsTheMusicVolumeScaledTo32768)
{
    Device(64, 48, D3DFMT_X8R8G8B8);
    const struct
    {
        int32 music, movie;
    } cases[] = {{255, 32768}, {254, 32639}, {128, 16448}, {50, 6425}, {1, 128}, {0, 0}};
    for (const auto& c : cases)
    {
        Sound_SetStreamVolume(c.music);
        Movie();
        EXPECT_EQ(BinkTest_GetVolume(pVideo->bink), c.movie) << c.music;
    }
    Sound_SetStreamVolume(255);
}

TEST_F(VideoTest, AMovieThatCannotBeOpenedIsFatal)
{
    scratch.Write("fmv/notes.bik", std::string("no movie\n"));
    const char* const names[] = {"fmv/missing.bik", "fmv/notes.bik"};
    for (const char* pName : names)
        EXPECT_EXIT(Video_Create(pName), ::testing::ExitedWithCode(1), "Video_Create: Could not create bink video")
            << pName;
}

TEST_F(VideoTest, TheSoundReachesTheMixerOnlyOnceDrawingStarts)
{
    FSoundTest_UseManualMixer(true);
    Sound_Init();
    // The game routes movie sound twice (its own start-up and the introduction's): no harm.
    Video_Init();
    Video_Init();
    EXPECT_EQ(BinkTest_GetSoundOutput(), FSOUND_GetOutputHandle());
    Device(64, 48, D3DFMT_X8R8G8B8);
    Movie();
    auto loudest = []
    {
        std::vector<int16_t> mix(2 * 2205);
        FSoundTest_Mix(mix.data(), 2205);
        int most = 0;
        for (int16_t v : mix)
            most = std::max(most, std::abs((int)v));
        return most;
    };
    EXPECT_EQ(loudest(), 0) << "opened, not drawn";
    Draw();
    EXPECT_GT(loudest(), 8000) << "drawn: the tone at half of full scale";
    // It pauses with the window's sound.
    Sound_PauseAll();
    EXPECT_EQ(loudest(), 0) << "paused";
    Sound_ResumeAll();
    EXPECT_GT(loudest(), 8000) << "resumed";
    // One frame's sound and a tenth of a second ahead were sent: with no more drawing it runs out.
    loudest();
    EXPECT_EQ(loudest(), 0) << "drawing stopped";
}

TEST_F(VideoTest, PicturesOfTheSampleClipReachTheWindowExactly)
{
    if (!Win32Test_HaveDisplay())
        GTEST_SKIP() << "no display";
    clip = MovieClip(); // the sample data's clip
    // Drawn in the window itself at 32 and 16 bits, and in a back buffer of the movie's size (drawn offscreen).
    const struct
    {
        int width, height;
        D3DFORMAT format;
    } cases[] = {{640, 480, D3DFMT_X8R8G8B8}, {640, 480, D3DFMT_R5G6B5}, {320, 240, D3DFMT_X8R8G8B8}};
    const DWORD cleared = 0xFF102030;
    for (const auto& c : cases)
    {
        Device(c.width, c.height, c.format, false);
        Movie();
        D3D8Test_CaptureWindow(true);
        for (int frame = 0; frame < 3; frame++)
        {
            pDevice->Clear(0, NULL, D3DCLEAR_TARGET, cleared, 1.0f, 0);
            Draw();
            pDevice->Present(NULL, NULL, NULL, NULL);
            EXPECT_TRUE(ShowsFrame(frame, c.width, c.height, c.format, cleared, D3D8Test_ReadWindowPixel))
                << c.width << " x " << c.height << " format " << c.format << " frame " << frame;
        }
        D3D8Test_CaptureWindow(false);
    }
}

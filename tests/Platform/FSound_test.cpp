// The sound library stand-in, heard through its mixed output: the mixer run by hand, and SDL's disk driver.
#include "FSoundTest.h"
#include "fsound.h"

#include "ScratchFolder.h"
#include "SoundWriter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Output rate handed to FSOUND_Init. The expected frame counts follow from it: a sound at 22050
// steps half a source frame per output frame and so lasts twice its own frame count.
const int RATE = 44100;
// A constant level: interpolation keeps it exact, so levels can be compared to the sample.
const int16_t LEVEL = 16384;

// A frequency of 0 gives the flat level. The amplitude is a fraction of 32767, chosen so that the
// 16-bit samples come out at LEVEL itself and the tests can compare with EXPECT_EQ.
SoundTone Constant(int frames, int rate, int channels = 1)
{
    SoundTone tone;
    tone.frequency = 0.0;
    tone.frames = frames;
    tone.rate = rate;
    tone.channels = channels;
    tone.amplitude = LEVEL / 32767.0;
    return tone;
}

// With FSOUND_LOADMEMORY the pointer is the file's bytes, not a path, and the last argument is
// their length. The result is null when the bytes do not decode. Many tests never free the sample
// and leave that to FSOUND_Close in TearDown.
FSOUND_SAMPLE* Load(const std::vector<uint8_t>& file, bool bLoop = false)
{
    return FSOUND_Sample_Load(FSOUND_FREE, (const char*)file.data(),
                              FSOUND_LOADMEMORY | FSOUND_2D | (bLoop ? FSOUND_LOOP_NORMAL : 0), (int)file.size());
}

FSOUND_SAMPLE* LoadConstant(int frames, int rate, bool bLoop = false)
{
    return Load(SoundWriter_Wav(SoundWriter_Tone(Constant(frames, rate)), 1, rate), bLoop);
}

// Interleaved stereo frames of the mix.
std::vector<int16_t> Mix(int frames)
{
    // Two values per frame: frame n has its left side at 2 * n and its right side at 2 * n + 1.
    // The tests index the result this way throughout.
    std::vector<int16_t> out((size_t)frames * 2, 0);
    FSoundTest_Mix(out.data(), frames);
    return out;
}

// Frames from the first in which either side sounds to the last that does.
int SoundingFrames(const std::vector<int16_t>& mix, int* pFirst = nullptr)
{
    // Both stay -1 when nothing sounds, which gives a length of 0 and a *pFirst of -1. Silence
    // between the two ends is counted: if only frames 2 and 5 sound, the result is 4.
    int first = -1, last = -1;
    for (size_t i = 0; i < mix.size() / 2; i++)
        if (mix[2 * i] != 0 || mix[2 * i + 1] != 0)
        {
            if (first < 0)
                first = (int)i;
            last = (int)i;
        }
    if (pFirst)
        *pFirst = first;
    return first < 0 ? 0 : last - first + 1;
}

bool AllSilent(const std::vector<int16_t>& mix)
{
    for (int16_t v : mix)
        if (v != 0)
            return false;
    return true;
}

// Runs each test on a freshly reset library with 65 channels and the mixer driven by hand. Time
// passes only when a test calls Mix, so playing positions and frame counts are exact and need no
// waiting.
class FSound : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FSoundTest_Reset();
        // Chosen before FSOUND_Init, so that the library starts with the manual mixer.
        FSoundTest_UseManualMixer(true);
        ASSERT_TRUE(FSOUND_Init(RATE, 65, 0));
    }
    void TearDown() override
    {
        // Close comes before the counts: it has to release the samples that the tests left loaded,
        // and the counts then show that nothing outlived it. The last reset keeps the settings
        // from reaching the next test.
        FSOUND_Close();
        EXPECT_EQ(FSoundTest_GetLiveSampleCount(), 0);
        EXPECT_EQ(FSoundTest_GetLiveStreamCount(), 0);
        FSoundTest_Reset();
    }
};
} // namespace

TEST_F(FSound, SampleAtHalfTheRatePlaysTwiceItsFramesAtItsLevelThenStops)
{
    FSOUND_SAMPLE* pSample = LoadConstant(1000, 22050);
    ASSERT_NE(pSample, nullptr);
    const int channel = FSOUND_PlaySound(FSOUND_FREE, pSample);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    // 1000 frames at 22050 last 2000 output frames. The further 1000 leave room to see the sound
    // end and the channel free itself.
    const std::vector<int16_t> mix = Mix(3000);
    int first = -1;
    EXPECT_EQ(SoundingFrames(mix, &first), 2000);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(mix[0], LEVEL);
    EXPECT_EQ(mix[1], LEVEL);
    // Left side of the last sounding frame. It is still at the full level, so the end is not
    // blended into the silence after it.
    EXPECT_EQ(mix[2 * 1999], LEVEL);
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
}

TEST_F(FSound, OtherRatesPlayForTheirLengthInOutputFrames)
{
    const struct
    {
        // The expected count is frames * 44100 / rate: 480 * 44100 / 48000 = 441 and 100 * 44100 /
        // 11025 = 400.
        int rate, frames, expect;
    } cases[] = {{44100, 500, 500}, {11025, 100, 400}, {48000, 480, 441}, {32000, 320, 441}};
    for (const auto& c : cases)
    {
        FSOUND_SAMPLE* pSample = LoadConstant(c.frames, c.rate);
        ASSERT_NE(pSample, nullptr);
        FSOUND_PlaySound(FSOUND_FREE, pSample);
        // Rounding of the step may add or drop one frame.
        EXPECT_NEAR(SoundingFrames(Mix(c.expect * 2)), c.expect, 1) << c.rate;
        FSOUND_Sample_Free(pSample);
    }
}

TEST_F(FSound, VolumeAndPanFollowTheBalanceLaw)
{
    const struct
    {
        // Volume scales by volume / 255. Pan 127 is the centre with both sides full; moving away
        // from it lowers only the far side, by (255 - pan) / 128 on the left or pan / 127 on the
        // right. Pan 191 gives 16384 * 64 / 128 = 8192, and pan 63 gives 16384 * 63 / 127 = 8127.
        // Fractions are dropped: volume 51 gives 3276.8, heard as 3276.
        int volume, pan;
        int16_t left, right;
    } cases[] = {
        {255, 127, LEVEL, LEVEL}, {255, 0, LEVEL, 0},     {255, 255, 0, LEVEL}, {255, 191, 8192, LEVEL},
        {255, 63, LEVEL, 8127},   {128, 127, 8224, 8224}, {0, 127, 0, 0},       {51, 255, 0, 3276},
    };
    // Looped, so that the one channel keeps sounding through all the cases.
    FSOUND_SAMPLE* pSample = LoadConstant(100000, RATE, true);
    const int channel = FSOUND_PlaySound(FSOUND_FREE, pSample);
    for (const auto& c : cases)
    {
        ASSERT_TRUE(FSOUND_SetVolume(channel, c.volume));
        ASSERT_TRUE(FSOUND_SetPan(channel, c.pan));
        EXPECT_EQ(FSOUND_GetVolume(channel), c.volume);
        EXPECT_EQ(FSOUND_GetPan(channel), c.pan);
        const std::vector<int16_t> mix = Mix(4);
        // Values 6 and 7 are the left and right of the fourth and last frame mixed since the
        // change.
        EXPECT_EQ(mix[6], c.left) << c.volume << "/" << c.pan;
        EXPECT_EQ(mix[7], c.right) << c.volume << "/" << c.pan;
    }
    // The master volume scales every channel.
    FSOUND_SetVolume(channel, 255);
    FSOUND_SetPan(channel, 127);
    FSOUND_SetSFXMasterVolume(0);
    EXPECT_TRUE(AllSilent(Mix(16)));
}

TEST_F(FSound, LoopOutlivesItsLengthAndStopEndsIt)
{
    FSOUND_SAMPLE* pSample = LoadConstant(300, 22050, true);
    const int channel = FSOUND_PlaySound(FSOUND_FREE, pSample);
    // One pass is 600 output frames, so this covers ten of them.
    const std::vector<int16_t> mix = Mix(6000);
    EXPECT_EQ(SoundingFrames(mix), 6000);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_TRUE(FSOUND_StopSound(channel));
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    EXPECT_TRUE(AllSilent(Mix(100)));
}

TEST_F(FSound, PauseGivesSilenceAndResumeGoesOnWhereItStopped)
{
    FSOUND_SAMPLE* pSample = LoadConstant(1000, 22050);
    const int channel = FSOUND_PlaySound(FSOUND_FREE, pSample);
    EXPECT_EQ(SoundingFrames(Mix(500)), 500);
    const struct
    {
        // The first round pauses the channel by its handle, the second pauses everything at once.
        // Both must hold the position in the same way.
        int channel;
    } pauses[] = {{channel}, {FSOUND_ALL}};
    int heard = 500;
    for (const auto& p : pauses)
    {
        ASSERT_TRUE(FSOUND_SetPaused(p.channel, true));
        EXPECT_TRUE(FSOUND_GetPaused(channel));
        // Longer than what is left of the sound, so a position that moved on during the pause
        // would run out here and fail the checks below.
        EXPECT_TRUE(AllSilent(Mix(2000)));
        EXPECT_TRUE(FSOUND_IsPlaying(channel)); // paused, still playing
        ASSERT_TRUE(FSOUND_SetPaused(p.channel, false));
        EXPECT_EQ(SoundingFrames(Mix(500)), 500);
        heard += 500;
    }
    // The rest: 2000 frames in all.
    EXPECT_EQ(SoundingFrames(Mix(2000)), 2000 - heard);
    // The counters take in only the FSOUND_ALL calls; the pause by handle does not add to them.
    EXPECT_EQ(FSoundTest_GetCounters().pauseAll, 1);
    EXPECT_EQ(FSoundTest_GetCounters().resumeAll, 1);
}

TEST_F(FSound, SamplesDecodeToTheirSourcesLengthInEveryFormat)
{
    // The frame counts are no multiple of a power of two. Vorbis codes in blocks of such sizes, so
    // the Ogg cases come out exact only if the end position stored in the stream is respected.
    const std::vector<int16_t> mono = SoundWriter_Tone({440.0, 5000, 22050, 1, 0.5, 0});
    const std::vector<int16_t> stereo = SoundWriter_Tone({440.0, 7000, 44100, 2, 0.5, 0});
    const struct
    {
        const char* name;
        std::vector<uint8_t> file;
        int frames, channels, rate;
    } cases[] = {
        {"ogg mono", SoundWriter_Ogg(mono, 1, 22050), 5000, 1, 22050},
        {"ogg stereo", SoundWriter_Ogg(stereo, 2, 44100), 7000, 2, 44100},
        {"wav 16", SoundWriter_Wav(mono, 1, 22050), 5000, 1, 22050},
        {"wav 8 stereo", SoundWriter_Wav(stereo, 2, 44100, 8), 7000, 2, 44100},
        {"wav float", SoundWriter_Wav(mono, 1, 22050, 32, true), 5000, 1, 22050},
    };
    for (const auto& c : cases)
    {
        FSOUND_SAMPLE* pSample = Load(c.file);
        ASSERT_NE(pSample, nullptr) << c.name;
        int frames = 0, channels = 0, rate = 0;
        ASSERT_TRUE(FSoundTest_GetSampleFormat(pSample, &frames, &channels, &rate));
        EXPECT_EQ(frames, c.frames) << c.name;
        EXPECT_EQ(channels, c.channels) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
    }
    // One load for each case above.
    EXPECT_EQ(FSoundTest_GetCounters().sampleLoads, 5);
}

TEST_F(FSound, DataThatIsNoSoundLoadsNoSample)
{
    const std::vector<uint8_t> wav = SoundWriter_Wav(SoundWriter_Tone(Constant(400, 22050)), 1, 22050);
    const std::vector<uint8_t> ogg = SoundWriter_Ogg(SoundWriter_Tone({440.0, 4000, 22050, 1, 0.5, 0}), 1, 22050);
    // A fixed formula instead of random numbers, so every run sees the same bytes. The first is 0,
    // so the noise starts with neither a RIFF nor an Ogg mark.
    std::vector<uint8_t> noise(3000);
    for (size_t i = 0; i < noise.size(); i++)
        noise[i] = (uint8_t)(i * 7919 % 251);
    // Four bytes are the "OggS" mark that opens a page. The data passes a look at its start and
    // has to be refused further in.
    std::vector<uint8_t> oggWithNoise(ogg.begin(), ogg.begin() + 4);
    oggWithNoise.insert(oggWithNoise.end(), noise.begin(), noise.end());
    // Twelve bytes are "RIFF", the size and "WAVE". What follows is noise in place of a format
    // chunk.
    std::vector<uint8_t> wavNoFormat(wav.begin(), wav.begin() + 12);
    wavNoFormat.insert(wavNoFormat.end(), noise.begin(), noise.end());
    const struct
    {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}},
        {"noise", noise},
        {"wav header only", std::vector<uint8_t>(wav.begin(), wav.begin() + 12)},
        {"wav cut in its format", std::vector<uint8_t>(wav.begin(), wav.begin() + 30)},
        {"wav without a format", wavNoFormat},
        {"ogg cut in its headers", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40)},
        {"ogg magic then noise", oggWithNoise},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(c.data), nullptr) << c.name;
    // Without FSOUND_LOADMEMORY the same good WAV bytes must be refused.
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, (const char*)wav.data(), FSOUND_2D, (int)wav.size()), nullptr)
        << "only data in memory is read";
    // A file cut in its sound keeps what is there.
    FSOUND_SAMPLE* pCut = Load(std::vector<uint8_t>(ogg.begin(), ogg.begin() + (ogg.size() * 2) / 3));
    // A refusal is accepted here as well. If a sample does come back, it must be shorter than the
    // 4000 frames of the source.
    if (pCut)
    {
        int frames = 0, channels = 0, rate = 0;
        FSoundTest_GetSampleFormat(pCut, &frames, &channels, &rate);
        EXPECT_LT(frames, 4000);
    }
    // Nothing plays a sample that is not there.
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
}

TEST_F(FSound, HandlesCarryAGenerationSoAReusedChannelIgnoresTheOldOne)
{
    FSOUND_SAMPLE* pSample = LoadConstant(100000, RATE, true);
    std::vector<int> channels;
    // Takes every channel that FSOUND_Init was given. The looped sample keeps them all busy.
    for (int i = 0; i < 65; i++)
        channels.push_back(FSOUND_PlaySound(FSOUND_FREE, pSample));
    for (int channel : channels)
        ASSERT_GE(channel, 0);
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 65);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, pSample), -1); // all busy

    const int old = channels[10];
    FSOUND_StopSound(old);
    // The other 64 channels are still busy, so this play can only land on the one just stopped.
    // The handle must differ all the same, or a caller that kept the old one would control a sound
    // it did not start.
    const int reused = FSOUND_PlaySound(FSOUND_FREE, pSample);
    ASSERT_GE(reused, 0);
    EXPECT_NE(reused, old);
    EXPECT_FALSE(FSOUND_IsPlaying(old));
    EXPECT_FALSE(FSOUND_SetVolume(old, 10));
    EXPECT_FALSE(FSOUND_StopSound(old));
    EXPECT_TRUE(FSOUND_IsPlaying(reused));
    // Still at full volume, so the 10 set through the old handle did not reach the new sound.
    EXPECT_EQ(FSOUND_GetVolume(reused), 255);
    // Freeing the sample stops every channel that plays it.
    FSOUND_Sample_Free(pSample);
    EXPECT_EQ(FSOUND_GetChannelsPlaying(), 0);
    // -1 is what a failed FSOUND_PlaySound returns, so a caller may pass it on unchecked.
    EXPECT_FALSE(FSOUND_IsPlaying(-1));
}

TEST_F(FSound, StreamsPlayLoopAndStopWhileDecodedAsTheyPlay)
{
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.Ok());
    const int frames = 30000;
    const std::vector<int16_t> pcm = SoundWriter_Tone(Constant(frames, 22050, 2));
    scratch.Write("music/track.wav", SoundWriter_Wav(pcm, 2, 22050));
    scratch.Write("music/track.ogg", SoundWriter_Ogg(pcm, 2, 22050));
    const struct
    {
        // One path uses a backslash, as Windows callers write it, and must find the same folder.
        // Both are relative, so they have to resolve inside the scratch folder.
        const char* path;
    } files[] = {{"music\\track.wav"}, {"music/track.ogg"}};
    for (const auto& f : files)
    {
        FSOUND_STREAM* pStream = FSOUND_Stream_OpenFile(f.path, FSOUND_2D, 0);
        ASSERT_NE(pStream, nullptr) << f.path;
        const int channel = FSOUND_Stream_Play(FSOUND_FREE, pStream);
        ASSERT_GE(channel, 0);
        // 1000 output frames use up 500 source frames, far below the limit of 30000 / 4 = 7500. A
        // stream decoded whole on opening would exceed it.
        Mix(1000);
        // Only what has been heard, and a block ahead, is decoded.
        EXPECT_LT(FSoundTest_GetStreamDecodedFrames(pStream), frames / 4) << f.path;
        // The whole track lasts 60000 output frames and 1000 are already gone, which leaves 59000.
        // The extra 1000 let the end be reached.
        EXPECT_EQ(SoundingFrames(Mix(2 * frames + 1000)), 2 * frames - 1000) << f.path;
        EXPECT_FALSE(FSOUND_IsPlaying(channel)) << f.path;
        FSOUND_Stream_Close(pStream);

        pStream = FSOUND_Stream_OpenFile(f.path, FSOUND_2D | FSOUND_LOOP_NORMAL, 0);
        ASSERT_NE(pStream, nullptr);
        const int loop = FSOUND_Stream_Play(FSOUND_FREE, pStream);
        // 150000 output frames are two and a half passes of the track, so the stream has wrapped
        // round twice.
        Mix(5 * frames);
        EXPECT_TRUE(FSOUND_IsPlaying(loop)) << f.path;
        EXPECT_FALSE(AllSilent(Mix(100))) << f.path;
        EXPECT_TRUE(FSOUND_Stream_Stop(pStream));
        EXPECT_FALSE(FSOUND_IsPlaying(loop));
        EXPECT_TRUE(AllSilent(Mix(100)));
        EXPECT_TRUE(FSOUND_Stream_Close(pStream));
    }
    EXPECT_EQ(FSOUND_Stream_OpenFile("music/missing.ogg", FSOUND_2D, 0), nullptr);
}

TEST_F(FSound, StreamsReadEveryWavFormatAndStartWhereTheyAreSet)
{
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.Ok());
    // A ramp, so that a position shows in the first value heard.
    std::vector<int16_t> ramp(4000);
    // The largest value is 3999 * 8 = 31992, which still fits 16 bits.
    for (size_t i = 0; i < ramp.size(); i++)
        ramp[i] = (int16_t)(i * 8);
    const struct
    {
        const char* name;
        int bits;
        bool bFloat, bExtensible;
    } formats[] = {{"pcm8.wav", 8, false, false},
                   {"pcm16.wav", 16, false, false},
                   {"pcm24.wav", 24, false, false},
                   {"float.wav", 32, true, false},
                   {"ext16.wav", 16, false, true}};
    for (const auto& f : formats)
    {
        scratch.Write(f.name, SoundWriter_Wav(ramp, 1, RATE, f.bits, f.bFloat, f.bExtensible));
        FSOUND_STREAM* pStream = FSOUND_Stream_OpenFile(f.name, FSOUND_2D, 0);
        ASSERT_NE(pStream, nullptr) << f.name;
        // Set before playing, so the first frame heard is frame 1000, with the value 8000. The
        // file is at the output rate, so one output frame is one source frame, and 3000 frames
        // later the stream has ended.
        ASSERT_TRUE(FSOUND_Stream_SetPosition(pStream, 1000));
        FSOUND_Stream_Play(FSOUND_FREE, pStream);
        const std::vector<int16_t> mix = Mix(4000);
        // Eight bits keep only the top byte of each value.
        const int tolerance = f.bits == 8 ? 256 : 1;
        EXPECT_NEAR(mix[0], ramp[1000], tolerance) << f.name;
        EXPECT_NEAR(mix[2 * 2000], ramp[3000], tolerance) << f.name;
        EXPECT_EQ(mix[2 * 3000], 0) << f.name; // past its end
        // Beyond the 4000 frames of the file, so the position is refused.
        EXPECT_FALSE(FSOUND_Stream_SetPosition(pStream, 5000)) << f.name;
        FSOUND_Stream_Close(pStream);
    }
    // A data chunk that claims more than the file holds plays what is there.
    std::vector<uint8_t> lying = SoundWriter_Wav(ramp, 1, RATE);
    // Bytes 40 to 43 of this header hold the data chunk's size, low byte first. With the top one
    // left at 0 the size reads 0x00FFFFFF, far more than the 8000 bytes that are there.
    lying[40] = 0xFF;
    lying[41] = 0xFF;
    lying[42] = 0xFF;
    scratch.Write("lying.wav", lying);
    FSOUND_STREAM* pStream = FSOUND_Stream_OpenFile("lying.wav", FSOUND_2D, 0);
    ASSERT_NE(pStream, nullptr);
    FSOUND_Stream_Play(FSOUND_FREE, pStream);
    EXPECT_EQ(SoundingFrames(Mix(8000)), 3999); // the ramp's first value is 0
    FSOUND_Stream_Close(pStream);
    // From byte 44 on there are only bare samples, with no header, so the name alone must not make
    // it an Ogg stream.
    scratch.Write("noise.ogg", std::vector<uint8_t>(lying.begin() + 44, lying.end()));
    EXPECT_EQ(FSOUND_Stream_OpenFile("noise.ogg", FSOUND_2D, 0), nullptr);
}

TEST_F(FSound, OutputHandleTakesPushedPcmThatIsHeardAndPausesWithEverything)
{
    void* pOutput = FSOUND_GetOutputHandle();
    ASSERT_NE(pOutput, nullptr);
    const std::vector<int16_t> pcm = SoundWriter_Tone(Constant(2000, 22050, 2));
    // Lengths are in frames, not in values: 2000 frames here are 4000 values. The result is the
    // number of frames taken.
    EXPECT_EQ(FSOUND_Output_Push(pOutput, pcm.data(), 2000, 2, 22050), 2000);
    EXPECT_EQ(FSOUND_Output_GetQueued(pOutput), 2000);
    std::vector<int16_t> mix = Mix(1000);
    EXPECT_EQ(SoundingFrames(mix), 1000);
    EXPECT_EQ(mix[0], LEVEL);
    // The queue drains at its own rate (the mixer reads a frame ahead).
    const int queued = FSOUND_Output_GetQueued(pOutput);
    EXPECT_NEAR(queued, 1500, 2);

    FSOUND_SetPaused(FSOUND_ALL, true);
    EXPECT_TRUE(AllSilent(Mix(1000)));
    // The queue must not drain while everything is paused, or pushed sound would be lost unheard.
    EXPECT_EQ(FSOUND_Output_GetQueued(pOutput), queued);
    FSOUND_SetPaused(FSOUND_ALL, false);
    // What is left plays out, then it waits, silent, for more.
    EXPECT_EQ(SoundingFrames(Mix(4000)), 3000);
    // Volume 0 silences frames that are queued, so this silence is not that of an empty queue.
    FSOUND_Output_SetVolume(pOutput, 0);
    FSOUND_Output_Push(pOutput, pcm.data(), 2000, 2, 22050);
    EXPECT_TRUE(AllSilent(Mix(1000)));
    FSOUND_Output_SetVolume(pOutput, 255);
    // Drops what the silent mix left in the queue, so the next push starts from an empty one.
    FSOUND_Output_Flush(pOutput);
    EXPECT_EQ(FSOUND_Output_GetQueued(pOutput), 0);
    // A full queue takes only what fits.
    std::vector<int16_t> lots((size_t)200000 * 2, 1);
    EXPECT_LT(FSOUND_Output_Push(pOutput, lots.data(), 200000, 2, 44100), 200000);
    EXPECT_EQ(FSOUND_Output_Push(pOutput, lots.data(), 10, 3, 44100), 0);
}

// Uses no fixture, so the mixer is not run by hand and the library opens an SDL driver. A driver
// name that SDL does not know must not make FSOUND_Init fail: the game's calls go on working, only
// without sound.
TEST(FSoundDevice, WithNoWorkingDriverItRunsSilentOnTheDummyOne)
{
    FSoundTest_Reset();
    const char* pBefore = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned. After that pBefore
    // serves only to tell an unset variable from an empty one, so that the right state is put
    // back.
    const std::string before = pBefore ? pBefore : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_TRUE(FSOUND_Init(RATE, 65, 0));
    EXPECT_STREQ(FSoundTest_GetDriver(), "dummy");
    EXPECT_NE(FSOUND_GetOutputHandle(), nullptr);
    FSOUND_Close();
    EXPECT_EQ(FSOUND_GetOutputHandle(), nullptr);
    if (pBefore)
        setenv("SDL_AUDIODRIVER", before.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST(FSoundDevice, DiskDriverWritesTheMixedSample)
{
    FSoundTest_Reset();
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.Ok());
    const std::string output = scratch.Dir() + "/mix.raw";
    const char* pBefore = std::getenv("SDL_AUDIODRIVER");
    const std::string before = pBefore ? pBefore : "";
    // Both variables have to be set before FSOUND_Init, which is when the driver is chosen and
    // opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    ASSERT_TRUE(FSOUND_Init(RATE, 65, 0));
    EXPECT_STREQ(FSoundTest_GetDriver(), "disk");
    // A quarter of a second of sound: 5512 frames give 11024 output frames.
    FSOUND_SAMPLE* pSample = LoadConstant(5512, 22050);
    ASSERT_NE(pSample, nullptr);
    const int channel = FSOUND_PlaySound(FSOUND_FREE, pSample);
    FSOUND_SetPan(channel, 255);
    // Here the driver pulls the mix in its own time, so the test waits for the end, for about two
    // seconds at most.
    for (int i = 0; i < 100 && FSOUND_IsPlaying(channel); i++)
        Sleep(20);
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    // Closed before the file is read, so that the driver has finished writing it.
    FSOUND_Close();
    if (pBefore)
        setenv("SDL_AUDIODRIVER", before.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> mix(bytes.size() / 2);
    std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
    int first = -1;
    // The file may start with silence mixed before the sound began, so the frames are counted from
    // the first that sounds.
    EXPECT_EQ(SoundingFrames(mix, &first), 11024);
    ASSERT_GE(first, 0);
    EXPECT_EQ(mix[2 * first], 0); // panned right
    EXPECT_EQ(mix[2 * first + 1], LEVEL);
}

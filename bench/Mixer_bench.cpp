// The sound mixer's cost for one second of output (44,100 stereo frames in the device's 1,024-frame blocks) with
// 64 voices of a looping 22,050 Hz sample and the music stream (Ogg Vorbis, decoded as it plays). The counter
// "share_of_real_time" is the time taken per second of sound.
#include "FSoundTest.h"
#include "ScratchFolder.h"
#include "SoundWriter.h"
#include "fsound.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_MixerSecondOfOutput(benchmark::State& state)
{
    ScratchFolder folder;
    const std::vector<int16_t> music = SoundWriter_Tone({220.0, 44100 * 4, 44100, 2, 0.3, 0});
    folder.Write("music.ogg", SoundWriter_Ogg(music, 2, 44100));
    FSoundTest_Reset();
    FSoundTest_UseManualMixer(true);
    FSOUND_Init(44100, 65, 0);
    const std::vector<uint8_t> wav = SoundWriter_Wav(SoundWriter_Tone({440.0, 22050, 22050, 1, 0.2, 0}), 1, 22050);
    FSOUND_SAMPLE* pSample = FSOUND_Sample_Load(FSOUND_FREE, (const char*)wav.data(),
                                                FSOUND_LOADMEMORY | FSOUND_2D | FSOUND_LOOP_NORMAL, (int)wav.size());
    const int voices = (int)state.range(0);
    for (int i = 0; i < voices; i++)
    {
        const int channel = FSOUND_PlaySound(FSOUND_FREE, pSample);
        FSOUND_SetVolume(channel, 4);
        FSOUND_SetPan(channel, i * 4);
    }
    FSOUND_STREAM* pStream = FSOUND_Stream_OpenFile("music.ogg", FSOUND_2D | FSOUND_LOOP_NORMAL, 0);
    FSOUND_Stream_Play(FSOUND_FREE, pStream);
    std::vector<short> block(1024 * 2);
    for (auto _ : state)
    {
        for (int done = 0; done < 44100; done += 1024)
            FSoundTest_Mix(block.data(), 44100 - done < 1024 ? 44100 - done : 1024);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["share_of_real_time"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    FSOUND_Close();
    FSoundTest_Reset();
}
BENCHMARK(BM_MixerSecondOfOutput)->Arg(64)->Arg(0)->Unit(benchmark::kMillisecond);

// Test controls of the sound library stand-in: a mixer run by hand, what it was asked to do, and what it decoded.
// Only tests and benchmarks call these.
#pragma once

#include "fsound.h"

// Back to defaults: counters zero, the hand-run mixer off. Call while the library is closed.
void FSoundTest_Reset();

// While on, FSOUND_Init opens no audio device: the mix advances only through FSoundTest_Mix.
void FSoundTest_UseManualMixer(bool bOn);
// Runs the mixer as the device's callback would: `frames` interleaved stereo frames into pOut.
void FSoundTest_Mix(short* pOut, int frames);
// The SDL audio driver the library opened its device on ("" for none: closed, or the hand-run mixer).
const char* FSoundTest_GetDriver();

struct FSoundTestCounters
{
    int init;
    int close;
    int pauseAll;
    int resumeAll;
    int sampleLoads; // successful ones
    int playSound;
    int streamOpens; // successful ones
};
const FSoundTestCounters& FSoundTest_GetCounters();

// What a sample decoded to: frames, channels (1 or 2) and rate. False for an unknown sample.
bool FSoundTest_GetSampleFormat(FSOUND_SAMPLE* pSample, int* pFrames, int* pChannels, int* pRate);
// Frames a stream has decoded since it was opened (seeks and loops included).
long long FSoundTest_GetStreamDecodedFrames(FSOUND_STREAM* pStream);
int FSoundTest_GetLiveSampleCount();
int FSoundTest_GetLiveStreamCount();

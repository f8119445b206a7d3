// What the sound library stand-in's files share: decoded samples, stream decoders, the channels and the mixer.
#pragma once

#include "fsound.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Decoded PCM: interleaved 16-bit frames of one or two channels at the source's rate.
struct FSOUND_SAMPLE
{
    std::vector<int16_t> pcm;
    int frames = 0;
    int channels = 1;
    int rate = 44100;
    bool bLoop = false;
    int defaultVolume = 255;
    int defaultPan = 127;
};

// Decodes a whole WAV (through SDL) or Ogg Vorbis file held in memory; false when it is neither or is damaged.
bool FSound_DecodeMemory(const uint8_t* pData, size_t length, FSOUND_SAMPLE* pSample);

// A file decoded a block at a time.
struct FSoundDecoder
{
    enum Kind
    {
        NONE,
        WAV,
        OGG
    };
    Kind kind = NONE;
    FILE* pFile = nullptr;
    int channels = 1; // as decoded: 1 or 2
    int rate = 44100;
    long long decodedFrames = 0;
    // WAV: the data chunk and its sample format.
    int sourceChannels = 0;
    int bitsPerSample = 0;
    bool bFloat = false;
    long dataStart = 0;
    uint32_t dataBytes = 0;
    uint32_t dataPosition = 0;
    // Ogg Vorbis: OggVorbis_File, kept opaque here.
    void* pVorbis = nullptr;
};

// Opens a file (a path of this system) and reads its header; false when it does not decode.
bool FSoundDecoder_Open(FSoundDecoder* pDecoder, const char* pPath);
// Up to `frames` frames into pOut (decoded channels interleaved); 0 at the end or on damage.
int FSoundDecoder_Read(FSoundDecoder* pDecoder, int16_t* pOut, int frames);
bool FSoundDecoder_Seek(FSoundDecoder* pDecoder, long long frame);
void FSoundDecoder_Close(FSoundDecoder* pDecoder);

#define FSOUND_STREAM_BLOCK 2048

struct FSOUND_STREAM
{
    FSoundDecoder decoder;
    bool bLoop = false;
    int16_t block[FSOUND_STREAM_BLOCK * 2];
    int blockFrames = 0;
    int blockPosition = 0;
    int channel = -1; // the handle it plays on
};

// One software channel, or the output channel. Positions step through the source in 32.32 fixed point.
struct FSoundChannel
{
    unsigned generation = 0;
    bool bPlaying = false;
    bool bPaused = false;
    int volume = 255;
    int pan = 127;
    FSOUND_SAMPLE* pSample = nullptr;
    FSOUND_STREAM* pStream = nullptr;
    int samplePosition = 0;
    bool bLoop = false;
    uint64_t step = 0;
    uint64_t fraction = 0;
    float current[2] = {0, 0};
    float next[2] = {0, 0};
    bool bHaveNext = false;
};

// The output channel's queue: stereo frames at the pushed rate.
#define FSOUND_OUTPUT_QUEUE 96000
struct FSoundOutput
{
    FSoundChannel channel;
    int rate = 0;
    std::vector<int16_t> queue; // FSOUND_OUTPUT_QUEUE stereo frames, a ring
    int readFrame = 0;
    int queuedFrames = 0;
    bool bStarved = true;
};

struct FSoundState
{
    bool bInit = false;
    int mixRate = 44100;
    int masterVolume = 255;
    std::vector<FSoundChannel> channels;
    FSoundOutput output;
    std::vector<FSOUND_SAMPLE*> samples;
    std::vector<FSOUND_STREAM*> streams;
};
extern FSoundState gFSound;

void FSound_StopChannel(FSoundChannel* pChannel);
// Points the channel at its source's first frames; false when the source has none.
bool FSound_StartChannel(FSoundChannel* pChannel, int sourceRate);
// Mixes `frames` stereo frames of every playing channel into pOut. Runs under the audio lock.
void FSound_Mix(int16_t* pOut, int frames);

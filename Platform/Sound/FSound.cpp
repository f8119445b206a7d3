// The library's calls: the device on SDL's audio callback (with the dummy driver when no other opens), channels and
// their handles, samples, streams and the output channel.
#include "FSoundLocal.h"
#include "FSoundTest.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

// Plays samples and streams on a table of channels, which SDL's audio callback mixes from this one
// shared state. FSOUND_Init must come first: it sizes the table and the output queue, then starts
// the device. Starting a sound takes a channel, ties it to its sample or stream and returns a
// handle, which later calls resolve back to the channel or reject as outdated. PCM pushed by the
// caller goes into a ring queue of its own, beside the channels. Changes to playing sounds are
// made under the audio lock, and FSOUND_Close stops the device before it frees anything.
FSoundState gFSound;

namespace
{
// A handle is the channel's index below bit 12 and its generation above, kept below bit 31 so handles stay positive.
const int INDEX_BITS = 12;
// 19 bits on top of the 12 index bits fill bits 0 to 30, so widening one field means narrowing the
// other.
const unsigned GENERATION_MASK = (1u << 19) - 1;
// Must not exceed the 4096 indices that INDEX_BITS can express.
const int MAX_CHANNELS = 256;
const int DEVICE_FRAMES = 1024;

SDL_AudioDeviceID gDevice = 0;
// True while an SDL_InitSubSystem from OpenDevice is still to be balanced; FSOUND_Close pays it
// back once.
bool gbAudioInit = false;
// Read only by FSOUND_Init, so a change has no effect on a device that is already open.
bool gbManualMixer = false;
std::string gDriver;
FSoundTestCounters gCounters = {};

// The audio lock: the callback runs holding it, so a change made under it is never half seen.
struct Lock
{
    // Without a device there is no callback to keep out, so nothing is locked. The destructor
    // tests gDevice again, so gDevice must not change while a Lock is alive.
    Lock()
    {
        if (gDevice)
            SDL_LockAudioDevice(gDevice);
    }
    ~Lock()
    {
        if (gDevice)
            SDL_UnlockAudioDevice(gDevice);
    }
};

// SDL gives the length in bytes; a frame is two 16-bit values, 4 bytes, so 4096 bytes ask for 1024
// frames.
void SDLCALL AudioCallback(void*, Uint8* pStream, int length)
{
    FSound_Mix((int16_t*)pStream, length / 4);
}

int Clamp255(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// Splits the handle again: 4099 is index 3 with generation 1. Once TakeChannel has given the
// channel to another sound the generations differ, and the old handle finds nothing instead of
// steering the new sound.
FSoundChannel* FindChannel(int handle)
{
    if (!gFSound.bInit || handle < 0)
        return nullptr;
    const int index = handle & ((1 << INDEX_BITS) - 1);
    if (index >= (int)gFSound.channels.size())
        return nullptr;
    FSoundChannel* pChannel = &gFSound.channels[(size_t)index];
    return pChannel->generation == ((unsigned)handle >> INDEX_BITS) ? pChannel : nullptr;
}

// Compares addresses without following the pointer, so null or a pointer no longer in the list is
// refused before anything reads through it.
bool IsSample(FSOUND_SAMPLE* pSample)
{
    return pSample && std::find(gFSound.samples.begin(), gFSound.samples.end(), pSample) != gFSound.samples.end();
}

bool IsStream(FSOUND_STREAM* pStream)
{
    return pStream && std::find(gFSound.streams.begin(), gFSound.streams.end(), pStream) != gFSound.streams.end();
}

// The channel a new sound starts on (FSOUND_FREE: the first that plays nothing), given a new generation; -1 when
// none.
int TakeChannel(int channel)
{
    int index = -1;
    if (channel == FSOUND_FREE)
    {
        for (size_t i = 0; i < gFSound.channels.size() && index < 0; i++)
            if (!gFSound.channels[i].bPlaying)
                index = (int)i;
    }
    else if (channel >= 0 && channel < (int)gFSound.channels.size())
        index = channel;
    // Either no channel is free or the number is out of range. A specific channel is asked for by
    // its plain index; a handle such as 4099 is beyond the table and fails here.
    if (index < 0)
        return -1;
    FSoundChannel* pChannel = &gFSound.channels[(size_t)index];
    // A channel asked for by index may still be playing; its old sound is cut off here.
    FSound_StopChannel(pChannel);
    pChannel->generation = (pChannel->generation + 1) & GENERATION_MASK;
    // Generation 0 is skipped when the count wraps from 524287, so a bare index never passes for
    // the handle of a taken channel.
    if (pChannel->generation == 0)
        pChannel->generation = 1;
    // A new sound starts unpaused, even if FSOUND_SetPaused had paused the channel.
    pChannel->bPaused = false;
    // Index 3 with generation 2 gives 3 + 2 * 4096 = 8195.
    return index | (int)(pChannel->generation << INDEX_BITS);
}

SDL_AudioDeviceID OpenDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want = {};
    want.freq = gFSound.mixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = DEVICE_FRAMES;
    want.callback = AudioCallback;
    SDL_AudioSpec have;
    // The final 0 allows no deviation from the wanted format, so SDL converts where the hardware
    // differs and the callback can count on 16-bit stereo at mixRate.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Balances the init above on failure; on success the subsystem stays up until FSOUND_Close.
    if (!device)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

void StartDevice()
{
    // Drivers that announce themselves (the disk driver does, critically) say nothing on the game's error output.
    const SDL_LogPriority logPriority = SDL_LogGetPriority(SDL_LOG_CATEGORY_AUDIO);
    // This value lies above the highest real priority, so it mutes the category for both attempts;
    // the old priority is put back afterwards.
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    gDevice = OpenDevice();
    if (!gDevice)
    {
        // No sound card (or no driver that works): run silent on the dummy driver rather than fail.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        gDevice = OpenDevice();
        // Without this the dummy driver would also be forced on the next FSOUND_Init, even if a
        // real device works by then.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, logPriority);
    gbAudioInit = gDevice != 0;
    if (gDevice)
    {
        const char* pDriver = SDL_GetCurrentAudioDriver();
        gDriver = pDriver ? pDriver : "";
        // SDL opens a device paused. From here on the callback may run on its own thread, so the
        // state it mixes from has to be complete.
        SDL_PauseAudioDevice(gDevice, 0);
    }
}

void ResetOutput()
{
    FSoundOutput& output = gFSound.output;
    output.channel = FSoundChannel();
    // The output's channel isn't in the table and never goes through TakeChannel, so it is marked
    // as playing here.
    output.channel.bPlaying = true;
    // No accepted push has rate 0, so the first one always counts as a rate change and sets the
    // real rate.
    output.rate = 0;
    output.readFrame = 0;
    output.queuedFrames = 0;
    output.bStarved = true;
}

// There is a single output and its address is the handle; after FSOUND_Close the same pointer is
// refused.
FSoundOutput* FindOutput(void* pOutput)
{
    return gFSound.bInit && pOutput == &gFSound.output ? &gFSound.output : nullptr;
}
} // namespace

signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags)
{
    (void)flags;
    if (gFSound.bInit || maxSoftwareChannels < 1 || maxSoftwareChannels > MAX_CHANNELS)
        return 0;
    gCounters.init++;
    gFSound.mixRate = mixRate > 0 ? mixRate : 44100;
    gFSound.masterVolume = 255;
    gFSound.channels.assign((size_t)maxSoftwareChannels, FSoundChannel());
    // Two values for each frame, left and right.
    gFSound.output.queue.assign((size_t)FSOUND_OUTPUT_QUEUE * 2, 0);
    ResetOutput();
    // Set before StartDevice, so the callback can't run against a state that still counts as
    // closed.
    gFSound.bInit = true;
    gDriver.clear();
    if (!gbManualMixer)
        StartDevice();
    return 1;
}

void FSOUND_Close()
{
    if (!gFSound.bInit)
        return;
    gCounters.close++;
    if (gDevice)
    {
        // Must come before the deletes below: once the device is closed, no callback can still be
        // reading a sample or stream.
        SDL_CloseAudioDevice(gDevice);
        gDevice = 0;
    }
    if (gbAudioInit)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gbAudioInit = false;
    gDriver.clear();
    // Streams and samples the caller didn't free are freed here, so pointers to them must not be
    // used after closing.
    for (FSOUND_STREAM* pStream : gFSound.streams)
    {
        FSoundDecoder_Close(&pStream->decoder);
        delete pStream;
    }
    for (FSOUND_SAMPLE* pSample : gFSound.samples)
        delete pSample;
    gFSound.streams.clear();
    gFSound.samples.clear();
    gFSound.channels.clear();
    gFSound.output.queue.clear();
    gFSound.bInit = false;
}

void FSOUND_SetSFXMasterVolume(int volume)
{
    Lock lock;
    gFSound.masterVolume = Clamp255(volume);
}

signed char FSOUND_SetPaused(int channel, signed char paused)
{
    if (!gFSound.bInit)
        return 0;
    Lock lock;
    if (channel == FSOUND_ALL)
    {
        if (paused)
            gCounters.pauseAll++;
        else
            gCounters.resumeAll++;
        // Reaches only what exists now: a sound started later begins unpaused, because TakeChannel
        // clears the flag.
        for (FSoundChannel& each : gFSound.channels)
            each.bPaused = paused != 0;
        gFSound.output.channel.bPaused = paused != 0;
        return 1;
    }
    FSoundChannel* pChannel = FindChannel(channel);
    if (!pChannel)
        return 0;
    pChannel->bPaused = paused != 0;
    return 1;
}

signed char FSOUND_GetPaused(int channel)
{
    // The output's flag answers for all, since the FSOUND_ALL call sets it; single channels may
    // have been paused or resumed since.
    if (channel == FSOUND_ALL)
        return gFSound.bInit && gFSound.output.channel.bPaused;
    const FSoundChannel* pChannel = FindChannel(channel);
    return pChannel && pChannel->bPaused;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* pData, unsigned int mode, int length)
{
    (void)index;
    if (!gFSound.bInit || !(mode & FSOUND_LOADMEMORY) || !pData || length <= 0)
        return nullptr;
    FSOUND_SAMPLE* pSample = new FSOUND_SAMPLE();
    if (!FSound_DecodeMemory((const uint8_t*)pData, (size_t)length, pSample))
    {
        delete pSample;
        return nullptr;
    }
    // Kept on the sample and copied to the channel at each FSOUND_PlaySound.
    pSample->bLoop = (mode & FSOUND_LOOP_NORMAL) != 0;
    gCounters.sampleLoads++;
    gFSound.samples.push_back(pSample);
    return pSample;
}

signed char FSOUND_Sample_SetDefaults(FSOUND_SAMPLE* pSample, int frequency, int volume, int pan, int priority)
{
    (void)priority;
    if (!IsSample(pSample))
        return 0;
    Lock lock;
    // Zero or less keeps the current rate, and a negative volume or pan keeps its value. Volume
    // and pan are copied when a sound starts, so sounds already playing don't change.
    if (frequency > 0)
        pSample->rate = frequency;
    if (volume >= 0)
        pSample->defaultVolume = Clamp255(volume);
    if (pan >= 0)
        pSample->defaultPan = Clamp255(pan);
    return 1;
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* pSample)
{
    if (!IsSample(pSample))
        return;
    {
        // Channels let go of the sample and the list forgets it in one locked step, so the delete
        // after it can't pull data from under the callback.
        Lock lock;
        for (FSoundChannel& channel : gFSound.channels)
            if (channel.pSample == pSample)
                FSound_StopChannel(&channel);
        gFSound.samples.erase(std::find(gFSound.samples.begin(), gFSound.samples.end(), pSample));
    }
    delete pSample;
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* pSample)
{
    if (!IsSample(pSample))
        return -1;
    Lock lock;
    const int handle = TakeChannel(channel);
    if (handle < 0)
        return -1;
    gCounters.playSound++;
    // Can't be null: the handle was made just above, under the same lock.
    FSoundChannel* pChannel = FindChannel(handle);
    pChannel->pSample = pSample;
    pChannel->samplePosition = 0;
    pChannel->bLoop = pSample->bLoop;
    pChannel->volume = pSample->defaultVolume;
    pChannel->pan = pSample->defaultPan;
    // The handle is returned even if the start fails; FSOUND_IsPlaying then reports 0.
    pChannel->bPlaying = FSound_StartChannel(pChannel, pSample->rate);
    return handle;
}

signed char FSOUND_StopSound(int channel)
{
    Lock lock;
    FSoundChannel* pChannel = FindChannel(channel);
    if (!pChannel)
        return 0;
    FSound_StopChannel(pChannel);
    return 1;
}

signed char FSOUND_IsPlaying(int channel)
{
    Lock lock;
    const FSoundChannel* pChannel = FindChannel(channel);
    return pChannel && pChannel->bPlaying;
}

// Volume and pan, 0..255: set (false for an unknown handle) and read (0 for one).
static signed char SetLevel(int channel, int FSoundChannel::*level, int value)
{
    Lock lock;
    FSoundChannel* pChannel = FindChannel(channel);
    if (!pChannel)
        return 0;
    // The member pointer selects volume or pan, so both share one lookup and one clamp: 300
    // becomes 255, -5 becomes 0.
    pChannel->*level = Clamp255(value);
    return 1;
}

static int GetLevel(int channel, int FSoundChannel::*level)
{
    Lock lock;
    const FSoundChannel* pChannel = FindChannel(channel);
    return pChannel ? pChannel->*level : 0;
}

signed char FSOUND_SetVolume(int channel, int volume)
{
    return SetLevel(channel, &FSoundChannel::volume, volume);
}

signed char FSOUND_SetPan(int channel, int pan)
{
    return SetLevel(channel, &FSoundChannel::pan, pan);
}

int FSOUND_GetVolume(int channel)
{
    return GetLevel(channel, &FSoundChannel::volume);
}

int FSOUND_GetPan(int channel)
{
    return GetLevel(channel, &FSoundChannel::pan);
}

int FSOUND_GetChannelsPlaying()
{
    Lock lock;
    int count = 0;
    // Paused channels count too, as pausing leaves bPlaying alone. The output's channel is not in
    // this table and is not counted.
    for (const FSoundChannel& channel : gFSound.channels)
        count += channel.bPlaying ? 1 : 0;
    return count;
}

FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* pPath, unsigned int mode, int length)
{
    (void)length;
    if (!gFSound.bInit || !pPath)
        return nullptr;
    std::string path = pPath;
    // Paths written with backslashes then open on systems that separate folders with slashes.
    std::replace(path.begin(), path.end(), '\\', '/');
    FSOUND_STREAM* pStream = new FSOUND_STREAM();
    if (!FSoundDecoder_Open(&pStream->decoder, path.c_str()))
    {
        delete pStream;
        return nullptr;
    }
    pStream->bLoop = (mode & FSOUND_LOOP_NORMAL) != 0;
    gCounters.streamOpens++;
    // Taken only for the list, so opening the file doesn't hold up the callback.
    Lock lock;
    gFSound.streams.push_back(pStream);
    return pStream;
}

signed char FSOUND_Stream_SetPosition(FSOUND_STREAM* pStream, unsigned int position)
{
    Lock lock;
    if (!IsStream(pStream) || !FSoundDecoder_Seek(&pStream->decoder, position))
        return 0;
    // Discards the block decoded before the seek, whose rest belongs to the old position. After a
    // failed seek the block is kept.
    pStream->blockFrames = pStream->blockPosition = 0;
    return 1;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* pStream)
{
    Lock lock;
    if (!IsStream(pStream))
        return -1;
    // One stream plays on one channel at a time.
    FSoundChannel* pOld = FindChannel(pStream->channel);
    if (pOld && pOld->pStream == pStream)
        FSound_StopChannel(pOld);
    const int handle = TakeChannel(channel);
    // Stored even when it is -1, which FindChannel rejects, so the stream then counts as being on
    // no channel. Its old channel has been stopped by then.
    pStream->channel = handle;
    if (handle < 0)
        return -1;
    FSoundChannel* pChannel = FindChannel(handle);
    pChannel->pStream = pStream;
    pChannel->volume = 255;
    pChannel->pan = 127;
    pChannel->bPlaying = FSound_StartChannel(pChannel, pStream->decoder.rate);
    return handle;
}

signed char FSOUND_Stream_Stop(FSOUND_STREAM* pStream)
{
    Lock lock;
    if (!IsStream(pStream))
        return 0;
    FSoundChannel* pChannel = FindChannel(pStream->channel);
    if (pChannel && pChannel->pStream == pStream)
        FSound_StopChannel(pChannel);
    pStream->channel = -1;
    // Rewinds, so the next play starts from the beginning; a stream that wasn't playing is rewound
    // as well.
    FSoundDecoder_Seek(&pStream->decoder, 0);
    pStream->blockFrames = pStream->blockPosition = 0;
    return 1;
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* pStream)
{
    if (!IsStream(pStream))
        return 0;
    {
        // Under the lock the stream leaves its channel and the list; only then can its decoder be
        // closed and the memory freed without the lock.
        Lock lock;
        FSoundChannel* pChannel = FindChannel(pStream->channel);
        if (pChannel && pChannel->pStream == pStream)
            FSound_StopChannel(pChannel);
        gFSound.streams.erase(std::find(gFSound.streams.begin(), gFSound.streams.end(), pStream));
    }
    FSoundDecoder_Close(&pStream->decoder);
    delete pStream;
    return 1;
}

void* FSOUND_GetOutputHandle()
{
    return gFSound.bInit ? &gFSound.output : nullptr;
}

int FSOUND_Output_Push(void* pHandle, const short* pPcm, int frames, int channels, int rate)
{
    FSoundOutput* pOutput = FindOutput(pHandle);
    if (!pOutput || !pPcm || frames <= 0 || (channels != 1 && channels != 2) || rate < 1 || rate > 384000)
        return 0;
    Lock lock;
    // The queue holds frames of one rate only, so a new rate discards what is still waiting.
    if (rate != pOutput->rate)
    {
        pOutput->rate = rate;
        pOutput->readFrame = pOutput->queuedFrames = 0;
        pOutput->bStarved = true;
    }
    int taken = 0;
    // Stops when the queue is full. The return value may be less than frames, and the caller has
    // to offer the rest again later.
    while (taken < frames && pOutput->queuedFrames < FSOUND_OUTPUT_QUEUE)
    {
        // The first free slot of the ring: in a queue of 8 frames, readFrame 6 with 5 queued gives
        // 11 % 8 = 3.
        const int at = (pOutput->readFrame + pOutput->queuedFrames) % FSOUND_OUTPUT_QUEUE;
        const short* pFrom = pPcm + (size_t)taken * channels;
        pOutput->queue[(size_t)at * 2] = pFrom[0];
        // Mono reads index 0 again and so fills both sides; stereo reads index 1.
        pOutput->queue[(size_t)at * 2 + 1] = pFrom[channels - 1];
        pOutput->queuedFrames++;
        taken++;
    }
    return taken;
}

int FSOUND_Output_GetQueued(void* pHandle)
{
    FSoundOutput* pOutput = FindOutput(pHandle);
    if (!pOutput)
        return 0;
    Lock lock;
    return pOutput->queuedFrames;
}

void FSOUND_Output_SetVolume(void* pHandle, int volume)
{
    FSoundOutput* pOutput = FindOutput(pHandle);
    if (!pOutput)
        return;
    Lock lock;
    pOutput->channel.volume = Clamp255(volume);
}

void FSOUND_Output_Flush(void* pHandle)
{
    FSoundOutput* pOutput = FindOutput(pHandle);
    if (!pOutput)
        return;
    Lock lock;
    // Drops the waiting frames only; rate, volume and pause state stay, unlike in ResetOutput.
    pOutput->readFrame = pOutput->queuedFrames = 0;
    pOutput->bStarved = true;
}

void FSoundTest_Reset()
{
    gCounters = FSoundTestCounters();
    gbManualMixer = false;
}

// Call it before FSOUND_Init, which then opens no device and leaves the mixing to FSoundTest_Mix.
void FSoundTest_UseManualMixer(bool bOn)
{
    gbManualMixer = bOn;
}

// Mixes as the callback does, so pOut needs room for two values per frame.
void FSoundTest_Mix(short* pOut, int frames)
{
    if (!gFSound.bInit || frames <= 0)
        return;
    Lock lock;
    FSound_Mix(pOut, frames);
}

// Empty when no device was opened. The pointer is into gDriver, which FSOUND_Init and FSOUND_Close
// change, so copy the text to keep it.
const char* FSoundTest_GetDriver()
{
    return gDriver.c_str();
}

const FSoundTestCounters& FSoundTest_GetCounters()
{
    return gCounters;
}

// On false the three results are left unwritten. The rate is the current one, which
// FSOUND_Sample_SetDefaults may have replaced.
bool FSoundTest_GetSampleFormat(FSOUND_SAMPLE* pSample, int* pFrames, int* pChannels, int* pRate)
{
    if (!IsSample(pSample))
        return false;
    *pFrames = pSample->frames;
    *pChannels = pSample->channels;
    *pRate = pSample->rate;
    return true;
}

long long FSoundTest_GetStreamDecodedFrames(FSOUND_STREAM* pStream)
{
    // Keeps the callback out while the decoder's count is read.
    Lock lock;
    return IsStream(pStream) ? pStream->decoder.decodedFrames : 0;
}

// Drops to 0 at FSOUND_Close, so a check for samples left unfreed has to come before it.
int FSoundTest_GetLiveSampleCount()
{
    return (int)gFSound.samples.size();
}

int FSoundTest_GetLiveStreamCount()
{
    return (int)gFSound.streams.size();
}

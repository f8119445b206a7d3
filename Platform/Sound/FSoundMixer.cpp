// The mixer: every playing channel resampled to the output rate by linear interpolation, scaled by its volume and
// pan, summed in float and saturated to 16 bits. Streams decode their next block here, as they play.
#include "FSoundLocal.h"

#include <cstring>

namespace
{
// One source frame in 32.32 fixed point: the low 32 bits of a step are the fraction. A 22050 Hz
// source mixed at 44100 Hz steps by half of ONE.
const uint64_t ONE = 1ull << 32;
const int MIX_BLOCK = 1024;

// Wrapping waits until the frame after the last is asked for, so a loop blends from the last frame
// into the first. Mono is copied to both sides.
bool ReadSampleFrame(FSoundChannel* pChannel, float* pFrame)
{
    const FSOUND_SAMPLE* pSample = pChannel->pSample;
    if (pChannel->samplePosition >= pSample->frames)
    {
        if (!pChannel->bLoop)
            return false;
        pChannel->samplePosition = 0;
    }
    const int16_t* p = pSample->pcm.data() + (size_t)pChannel->samplePosition * pSample->channels;
    pFrame[0] = p[0];
    pFrame[1] = pSample->channels == 2 ? p[1] : p[0];
    pChannel->samplePosition++;
    return true;
}

// Frames come from the block, which is refilled only once used up. The decoder may therefore be up
// to a block ahead of what is heard.
bool ReadStreamFrame(FSOUND_STREAM* pStream, float* pFrame)
{
    if (pStream->blockPosition >= pStream->blockFrames)
    {
        pStream->blockFrames = FSoundDecoder_Read(&pStream->decoder, pStream->block, FSOUND_STREAM_BLOCK);
        // A looping stream starts again at its end; one that gives nothing even then has ended.
        if (pStream->blockFrames == 0 && pStream->bLoop && FSoundDecoder_Seek(&pStream->decoder, 0))
            pStream->blockFrames = FSoundDecoder_Read(&pStream->decoder, pStream->block, FSOUND_STREAM_BLOCK);
        pStream->blockPosition = 0;
        if (pStream->blockFrames == 0)
            return false;
    }
    const int channels = pStream->decoder.channels;
    const int16_t* p = pStream->block + (size_t)pStream->blockPosition * channels;
    pFrame[0] = p[0];
    pFrame[1] = channels == 2 ? p[1] : p[0];
    pStream->blockPosition++;
    return true;
}

// An empty queue is a pause in supply and not an end; FSound_Mix turns the false into bStarved.
// The read index wraps from 95999 to 0.
bool ReadOutputFrame(FSoundOutput* pOutput, float* pFrame)
{
    if (pOutput->queuedFrames == 0)
        return false;
    const int16_t* p = pOutput->queue.data() + (size_t)pOutput->readFrame * 2;
    pFrame[0] = p[0];
    pFrame[1] = p[1];
    pOutput->readFrame = (pOutput->readFrame + 1) % FSOUND_OUTPUT_QUEUE;
    pOutput->queuedFrames--;
    return true;
}

bool ReadFrame(FSoundChannel* pChannel, float* pFrame)
{
    if (pChannel->pSample)
        return ReadSampleFrame(pChannel, pFrame);
    if (pChannel->pStream)
        return ReadStreamFrame(pChannel->pStream, pFrame);
    // The output channel has neither a sample nor a stream, so it is known by its address.
    if (pChannel == &gFSound.output.channel)
        return ReadOutputFrame(&gFSound.output, pFrame);
    return false;
}

// Adds `frames` frames of the channel to the mix; false when its source ran out on the way.
bool MixChannel(FSoundChannel* pChannel, float* pMix, int frames, float master)
{
    const float volume = pChannel->volume / 255.0f * master;
    const int pan = pChannel->pan;
    // Pan lowers only the far side: 127 leaves both at full gain, 191 halves the left (64 / 128),
    // 255 silences the left and 0 silences the right.
    const float gainLeft = volume * (pan <= 127 ? 1.0f : (255 - pan) / 128.0f);
    const float gainRight = volume * (pan >= 127 ? 1.0f : pan / 127.0f);
    for (int i = 0; i < frames; i++)
    {
        // Keeping the top 24 bits of the fraction lets it fit a float exactly, so t stays below 1.
        const float t = (float)(pChannel->fraction >> 8) / (float)(1u << 24);
        // With no next frame, the last one is held for its remaining time instead of being blended
        // with old data.
        const float* pNext = pChannel->bHaveNext ? pChannel->next : pChannel->current;
        pMix[2 * i] += (pChannel->current[0] + (pNext[0] - pChannel->current[0]) * t) * gainLeft;
        pMix[2 * i + 1] += (pChannel->current[1] + (pNext[1] - pChannel->current[1]) * t) * gainRight;
        pChannel->fraction += pChannel->step;
        // A source faster than the mix passes several frames per output frame: 88200 Hz at 44100
        // Hz takes two each time. None may be skipped, as every source is read in order.
        while (pChannel->fraction >= ONE)
        {
            pChannel->fraction -= ONE;
            // The last frame has now been played out, so the channel is finished. What it added
            // earlier in this block stays in the mix.
            if (!pChannel->bHaveNext)
                return false;
            pChannel->current[0] = pChannel->next[0];
            pChannel->current[1] = pChannel->next[1];
            pChannel->bHaveNext = ReadFrame(pChannel, pChannel->next);
        }
    }
    return true;
}
} // namespace

// Lets go of the source without freeing it.
void FSound_StopChannel(FSoundChannel* pChannel)
{
    pChannel->bPlaying = false;
    pChannel->pSample = nullptr;
    pChannel->pStream = nullptr;
}

bool FSound_StartChannel(FSoundChannel* pChannel, int sourceRate)
{
    pChannel->fraction = 0;
    // A rate of zero or below counts as 1 Hz. gFSound.mixRate must not be zero, and a later change
    // to it does not reach channels already started.
    pChannel->step = ((uint64_t)(sourceRate > 0 ? sourceRate : 1) << 32) / (uint64_t)gFSound.mixRate;
    if (pChannel->step == 0)
        pChannel->step = 1;
    // Reads from where the source stands now; samplePosition is not reset here, so the caller sets
    // it beforehand. A source of a single frame still starts, with bHaveNext false.
    if (!ReadFrame(pChannel, pChannel->current))
        return false;
    pChannel->bHaveNext = ReadFrame(pChannel, pChannel->next);
    return true;
}

void FSound_Mix(int16_t* pOut, int frames)
{
    // Being static, the buffer is shared by all calls, so two mixes must not run at once. Longer
    // requests are worked off in pieces of at most 1024 frames.
    static float mix[MIX_BLOCK * 2];
    const float master = gFSound.masterVolume / 255.0f;
    while (frames > 0)
    {
        const int n = frames < MIX_BLOCK ? frames : MIX_BLOCK;
        std::memset(mix, 0, sizeof(float) * 2 * (size_t)n);
        for (FSoundChannel& channel : gFSound.channels)
        {
            if (channel.bPlaying && !channel.bPaused && !MixChannel(&channel, mix, n, master))
                FSound_StopChannel(&channel);
        }
        // The output channel waits for more when its queue runs dry, and goes on once some is pushed.
        FSoundOutput& output = gFSound.output;
        if (output.channel.bPlaying && !output.channel.bPaused)
        {
            // Coming out of starvation primes current and next afresh from the queue; if nothing
            // has been pushed, the channel stays silent and tries again with the next block.
            if (output.bStarved)
                output.bStarved = !FSound_StartChannel(&output.channel, output.rate);
            // Passes 1.0 as master, so masterVolume does not affect the output channel.
            if (!output.bStarved && !MixChannel(&output.channel, mix, n, 1.0f))
                output.bStarved = true;
        }
        for (int i = 0; i < 2 * n; i++)
        {
            const float value = mix[i];
            // Limits are applied after all channels are summed, so loud channels may cancel each
            // other first. Two at 30000 add up to 60000 and come out as 32767.
            pOut[i] = value >= 32767.0f ? 32767 : value <= -32768.0f ? -32768 : (int16_t)value;
        }
        pOut += 2 * n;
        frames -= n;
    }
}

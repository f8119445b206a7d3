// Decoding: whole WAV files through SDL and Ogg Vorbis files through libvorbisfile for samples; WAV (PCM and float)
// and Ogg Vorbis files a block at a time for streams. Damaged or lying data ends in a failure or an early end,
// never a read outside the data.
#include "FSoundLocal.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

namespace
{
// A sample longer than this (about six minutes at 44.1 kHz) is cut: a small Ogg file can claim hours of silence.
const int MAX_SAMPLE_FRAMES = 1 << 24;
// Vorbis links above two channels keep the front pair: left is channel 0, right is 1, or 2 where the centre
// comes second (three channels, and five or more).
int RightChannelOf(int channels)
{
    return (channels == 3 || channels >= 5) ? 2 : 1;
}

// Scales by 32767, so 1.0 gives 32767 and -1.0 gives -32767; the final cast drops the fraction
// towards zero. Values beyond the range are held at the limits first, since casting an
// out-of-range float to int16_t is undefined.
int16_t FromFloat(float value)
{
    const float scaled = value * 32767.0f;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return (int16_t)scaled;
}

// The length test comes first, so fewer than twelve bytes are not compared at all. Bytes 4 to 7
// hold the RIFF size and are ignored here.
bool IsWav(const uint8_t* p, size_t length)
{
    return length >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0;
}

bool IsOgg(const uint8_t* p, size_t length)
{
    return length >= 4 && std::memcmp(p, "OggS", 4) == 0;
}

// Where libvorbisfile reads from: a block of memory or a file.
struct Source
{
    // pData, length and position serve the memory case; a non-null pFile takes precedence and
    // keeps its own position.
    const uint8_t* pData;
    size_t length;
    size_t position;
    FILE* pFile;
};

// Follows the contract of fread: the result counts whole items, and 0 tells libvorbisfile that the
// data has ended.
size_t SourceRead(void* pBuffer, size_t size, size_t count, void* pUser)
{
    Source* pSource = (Source*)pUser;
    if (pSource->pFile)
        return std::fread(pBuffer, size, count, pSource->pFile);
    if (size == 0)
        return 0;
    // SourceSeek keeps position within length, so the subtraction cannot wrap. With length 10,
    // position 4 and size 4, one item is available and the last two bytes stay unread.
    const size_t available = (pSource->length - pSource->position) / size;
    const size_t n = count < available ? count : available;
    std::memcpy(pBuffer, pSource->pData + pSource->position, n * size);
    pSource->position += n * size;
    return n;
}

int SourceSeek(void* pUser, ogg_int64_t offset, int whence)
{
    Source* pSource = (Source*)pUser;
    if (pSource->pFile)
        return std::fseek(pSource->pFile, (long)offset, whence);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? (ogg_int64_t)pSource->position
                                            : (ogg_int64_t)pSource->length;
    const ogg_int64_t target = base + offset;
    // Landing exactly on length is allowed, because libvorbisfile measures a source by seeking to
    // its end and asking for the position. A refused seek leaves position as it was.
    if (target < 0 || target > (ogg_int64_t)pSource->length)
        return -1;
    pSource->position = (size_t)target;
    return 0;
}

long SourceTell(void* pUser)
{
    Source* pSource = (Source*)pUser;
    return pSource->pFile ? std::ftell(pSource->pFile) : (long)pSource->position;
}

// The close callback is null, so ov_clear leaves the FILE open; FSoundDecoder_Close closes it.
const ov_callbacks sourceCallbacks = {SourceRead, SourceSeek, nullptr, SourceTell};

// libvorbisfile holds the address of source from VorbisOpen until ov_clear, so this object must
// not move while it is open.
struct Vorbis
{
    OggVorbis_File file;
    Source source;
    int channels; // as decoded
};

// The caller fills in source first. After a failure nothing is left to clear: ov_open_callbacks
// cleans up after itself, and a stream refused for its channels or rate is cleared here. After
// success the caller owes an ov_clear.
bool VorbisOpen(Vorbis* pVorbis, int* pRate)
{
    if (ov_open_callbacks(&pVorbis->source, &pVorbis->file, nullptr, 0, sourceCallbacks) != 0)
        return false;
    const vorbis_info* pInfo = ov_info(&pVorbis->file, -1);
    if (!pInfo || pInfo->channels < 1 || pInfo->rate < 1 || pInfo->rate > 384000)
    {
        ov_clear(&pVorbis->file);
        return false;
    }
    // Settled once, at opening. VorbisRead fits later links with another channel count to this
    // one, so the frame size in the output never changes midway.
    pVorbis->channels = pInfo->channels >= 2 ? 2 : 1;
    *pRate = (int)pInfo->rate;
    return true;
}

// Up to `frames` frames; 0 at the end or on damage.
int VorbisRead(Vorbis* pVorbis, int16_t* pOut, int frames)
{
    int done = 0;
    int holes = 0;
    while (done < frames)
    {
        float** ppChannels = nullptr;
        int link = 0;
        // One call may give fewer frames than asked for, hence the loop. The channel pointers
        // belong to libvorbisfile and hold only until the next call, so the frames are converted
        // at once.
        const long got = ov_read_float(&pVorbis->file, &ppChannels, frames - done, &link);
        // A hole is a gap after which decoding can go on. Fifteen are passed over in one call; the
        // sixteenth ends the block with whatever was decoded before it.
        if (got == OV_HOLE && ++holes < 16)
            continue;
        if (got <= 0)
            break;
        const vorbis_info* pInfo = ov_info(&pVorbis->file, link);
        const int linkChannels = pInfo ? pInfo->channels : 1;
        // A mono link inside a stereo decode repeats channel 0 on both sides. The reverse, a
        // stereo link inside a mono decode, keeps channel 0 alone.
        const int right = linkChannels >= 2 ? RightChannelOf(linkChannels) : 0;
        for (long i = 0; i < got; i++)
        {
            int16_t* pFrame = pOut + (size_t)(done + i) * pVorbis->channels;
            pFrame[0] = FromFloat(ppChannels[0][i]);
            if (pVorbis->channels == 2)
                pFrame[1] = FromFloat(ppChannels[right][i]);
        }
        done += (int)got;
    }
    return done;
}

// The rate and channels of pSample are written before any audio is decoded, so after a failure
// they may have changed while pcm and frames have not.
bool DecodeOgg(const uint8_t* pData, size_t length, FSOUND_SAMPLE* pSample)
{
    Vorbis vorbis = {};
    vorbis.source = {pData, length, 0, nullptr};
    if (!VorbisOpen(&vorbis, &pSample->rate))
        return false;
    pSample->channels = vorbis.channels;
    const int BLOCK = 4096;
    std::vector<int16_t> pcm;
    int frames = 0;
    while (frames < MAX_SAMPLE_FRAMES)
    {
        // Makes room for a full block behind the frames so far; a short read leaves unused space
        // at the end, which the next round reuses or the last resize cuts off.
        pcm.resize((size_t)(frames + BLOCK) * vorbis.channels);
        const int got = VorbisRead(&vorbis, pcm.data() + (size_t)frames * vorbis.channels, BLOCK);
        if (got <= 0)
            break;
        frames += got;
    }
    ov_clear(&vorbis.file);
    // A short block puts the count out of step with the limit, so the last block can pass it by up
    // to 4095 frames.
    if (frames > MAX_SAMPLE_FRAMES)
        frames = MAX_SAMPLE_FRAMES;
    if (frames == 0)
        return false;
    pcm.resize((size_t)frames * vorbis.channels);
    pSample->pcm.swap(pcm);
    pSample->frames = frames;
    return true;
}

bool DecodeWav(const uint8_t* pData, size_t length, FSOUND_SAMPLE* pSample)
{
    SDL_AudioSpec spec;
    Uint8* pBuffer = nullptr;
    Uint32 bytes = 0;
    SDL_RWops* pRw = SDL_RWFromConstMem(pData, (int)length);
    // The argument 1 makes SDL free pRw whether or not the load succeeds. On success pBuffer
    // belongs to this function and goes back through SDL_FreeWAV.
    if (!pRw || !SDL_LoadWAV_RW(pRw, 1, &spec, &pBuffer, &bytes))
        return false;
    const int channels = spec.channels >= 2 ? 2 : 1;
    const Uint32 frameBytes = (Uint32)(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    // Drops a partial last frame: with 16-bit stereo, 1003 bytes become 1000.
    if (frameBytes > 0)
        bytes -= bytes % frameBytes;
    SDL_AudioCVT cvt;
    // The rate is the same on both sides, so SDL changes only the sample format and the channel
    // count, mixing more than two channels down to two. The mixer does the resampling.
    bool bOk =
        spec.freq > 0 && spec.freq <= 384000 &&
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, (Uint8)channels, spec.freq) >= 0;
    if (bOk)
    {
        cvt.len = (int)bytes;
        // SDL converts in place and may need len_mult times the input size on the way, so the
        // buffer is sized for the largest stage and not for the result.
        std::vector<Uint8> work((size_t)bytes * (cvt.len_mult > 0 ? cvt.len_mult : 1) + 16);
        std::memcpy(work.data(), pBuffer, bytes);
        cvt.buf = work.data();
        // When the source is already 16-bit with the right channel count, work holds the result as
        // copied and its size is simply bytes.
        bOk = !cvt.needed || SDL_ConvertAudio(&cvt) == 0;
        const int outBytes = cvt.needed ? cvt.len_cvt : (int)bytes;
        int frames = outBytes / (2 * channels);
        if (frames > MAX_SAMPLE_FRAMES)
            frames = MAX_SAMPLE_FRAMES;
        bOk = bOk && frames > 0;
        if (bOk)
        {
            pSample->pcm.resize((size_t)frames * channels);
            std::memcpy(pSample->pcm.data(), work.data(), pSample->pcm.size() * sizeof(int16_t));
            pSample->frames = frames;
            pSample->channels = channels;
            pSample->rate = spec.freq;
        }
    }
    SDL_FreeWAV(pBuffer);
    return bOk;
}

uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint16_t Le16(const uint8_t* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

// Walks the RIFF chunks to the format and the data; the data is held to what the file really has.
bool WavOpen(FSoundDecoder* pDecoder)
{
    FILE* pFile = pDecoder->pFile;
    if (std::fseek(pFile, 0, SEEK_END) != 0)
        return false;
    const long fileSize = std::ftell(pFile);
    uint8_t header[12];
    if (fileSize < 12 || std::fseek(pFile, 0, SEEK_SET) != 0 || std::fread(header, 1, 12, pFile) != 12)
        return false;
    bool bHaveFormat = false;
    int tag = 0, blockAlign = 0;
    long position = 12;
    while (position + 8 <= fileSize)
    {
        uint8_t chunk[8];
        if (std::fseek(pFile, position, SEEK_SET) != 0 || std::fread(chunk, 1, 8, pFile) != 8)
            return false;
        const uint32_t size = Le32(chunk + 4);
        const long body = position + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            uint8_t format[40] = {};
            // Reads at most the 40 bytes the extensible form uses; a longer chunk is skipped by
            // its stated size. The basic form needs 16.
            const size_t want = size < sizeof(format) ? size : sizeof(format);
            if (size < 16 || std::fread(format, 1, want, pFile) != want)
                return false;
            tag = Le16(format);
            if (tag == 0xFFFE && size >= 40)
                tag = Le16(format + 24); // the extensible form's sub-format
            pDecoder->sourceChannels = Le16(format + 2);
            pDecoder->rate = (int)Le32(format + 4);
            blockAlign = Le16(format + 12);
            pDecoder->bitsPerSample = Le16(format + 14);
            bHaveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            // The format has to come before the data, as the walk stops at the data chunk and does
            // not look behind it.
            if (!bHaveFormat)
                return false;
            const long available = fileSize - body;
            pDecoder->dataStart = body;
            // If 500 bytes follow the chunk header but it claims 2000, dataBytes becomes 500.
            pDecoder->dataBytes = (long)size > available ? (uint32_t)available : size;
            break;
        }
        // Chunks are padded to even sizes.
        position = body + (long)size + (long)(size & 1);
    }
    const int bits = pDecoder->bitsPerSample;
    pDecoder->bFloat = tag == 3;
    const bool bFormatOk =
        (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (tag == 3 && bits == 32);
    // blockAlign must match the packed frame size, for example 2 channels * 16 bits / 8 = 4,
    // because WavRead computes its own. A dataStart of 0 means no data chunk was found; a real one
    // lies past the headers. These tests also keep the divisor below from being zero.
    if (!bHaveFormat || !bFormatOk || pDecoder->sourceChannels < 1 || pDecoder->sourceChannels > 8 ||
        pDecoder->rate < 1 || pDecoder->rate > 384000 || blockAlign != pDecoder->sourceChannels * bits / 8 ||
        pDecoder->dataStart == 0)
        return false;
    pDecoder->dataBytes -= pDecoder->dataBytes % (uint32_t)blockAlign;
    pDecoder->channels = pDecoder->sourceChannels >= 2 ? 2 : 1;
    // Leaves the file at the first frame, where WavRead expects it; WavRead reads on without
    // seeking.
    return std::fseek(pFile, pDecoder->dataStart, SEEK_SET) == 0;
}

// Reduces one little-endian sample to 16 bits. Integer samples wider than that keep their top two
// bytes, without rounding.
int16_t WavValue(const FSoundDecoder* pDecoder, const uint8_t* p)
{
    switch (pDecoder->bitsPerSample)
    {
    case 8:
        // Eight-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        return (int16_t)((p[0] - 128) << 8);
    case 16:
        return (int16_t)Le16(p);
    case 24:
        return (int16_t)(p[1] | (p[2] << 8));
    default:
        if (pDecoder->bFloat)
        {
            const uint32_t bits = Le32(p);
            float value;
            std::memcpy(&value, &bits, 4);
            // NaN is the one value unequal to itself; it turns into silence, as it would slip past
            // both limits in FromFloat.
            return value == value ? FromFloat(value) : 0;
        }
        return (int16_t)Le16(p + 2);
    }
}

int WavRead(FSoundDecoder* pDecoder, int16_t* pOut, int frames)
{
    const int bytesPerSample = pDecoder->bitsPerSample / 8;
    const int frameBytes = bytesPerSample * pDecoder->sourceChannels;
    // Counts the whole frames left in the data chunk, so chunks that follow it are not played as
    // sound.
    const uint32_t left = (pDecoder->dataBytes - pDecoder->dataPosition) / (uint32_t)frameBytes;
    if ((uint32_t)frames > left)
        frames = (int)left;
    uint8_t raw[4096];
    int done = 0;
    while (done < frames)
    {
        // Only whole frames go into raw: six 24-bit channels make 18 bytes, so 227 frames fit.
        int n = (int)sizeof(raw) / frameBytes;
        if (n > frames - done)
            n = frames - done;
        const size_t got = std::fread(raw, (size_t)frameBytes, (size_t)n, pDecoder->pFile);
        for (size_t i = 0; i < got; i++)
        {
            const uint8_t* pFrame = raw + i * (size_t)frameBytes;
            int16_t* pTo = pOut + (size_t)(done + (int)i) * pDecoder->channels;
            pTo[0] = WavValue(pDecoder, pFrame);
            // Streams with more than two channels play the first two and drop the rest, unlike
            // DecodeWav, where SDL mixes them down.
            if (pDecoder->channels == 2)
                pTo[1] = WavValue(pDecoder, pFrame + bytesPerSample);
        }
        done += (int)got;
        pDecoder->dataPosition += (uint32_t)(got * (size_t)frameBytes);
        // A short read means the file ended or failed; the frames already converted are still
        // returned.
        if ((int)got < n)
            break;
    }
    return done;
}
} // namespace

bool FSound_DecodeMemory(const uint8_t* pData, size_t length, FSOUND_SAMPLE* pSample)
{
    // The upper limit keeps the length within the int that SDL_RWFromConstMem takes.
    if (!pData || length == 0 || length > 0x7FFFFFFF)
        return false;
    if (IsWav(pData, length))
        return DecodeWav(pData, length, pSample);
    if (IsOgg(pData, length))
        return DecodeOgg(pData, length, pSample);
    return false;
}

bool FSoundDecoder_Open(FSoundDecoder* pDecoder, const char* pPath)
{
    *pDecoder = FSoundDecoder();
    pDecoder->pFile = std::fopen(pPath, "rb");
    if (!pDecoder->pFile)
        return false;
    uint8_t magic[12] = {};
    // got goes to the checks as the length, so a file shorter than a signature is turned away.
    const size_t got = std::fread(magic, 1, sizeof(magic), pDecoder->pFile);
    bool bOk = false;
    if (IsWav(magic, got))
    {
        pDecoder->kind = FSoundDecoder::WAV;
        bOk = WavOpen(pDecoder);
    }
    else if (IsOgg(magic, got) && std::fseek(pDecoder->pFile, 0, SEEK_SET) == 0)
    {
        // Lives on the heap because libvorbisfile keeps a pointer into it. The decoder receives it
        // only after a successful open, so FSoundDecoder_Close does not clear a file that was
        // never opened.
        Vorbis* pVorbis = new Vorbis();
        pVorbis->source = {nullptr, 0, 0, pDecoder->pFile};
        bOk = VorbisOpen(pVorbis, &pDecoder->rate);
        if (bOk)
        {
            pDecoder->kind = FSoundDecoder::OGG;
            pDecoder->channels = pVorbis->channels;
            pDecoder->pVorbis = pVorbis;
        }
        else
            delete pVorbis;
    }
    if (!bOk)
        FSoundDecoder_Close(pDecoder);
    return bOk;
}

int FSoundDecoder_Read(FSoundDecoder* pDecoder, int16_t* pOut, int frames)
{
    int got = 0;
    if (pDecoder->kind == FSoundDecoder::WAV)
        got = WavRead(pDecoder, pOut, frames);
    else if (pDecoder->kind == FSoundDecoder::OGG)
        got = VorbisRead((Vorbis*)pDecoder->pVorbis, pOut, frames);
    // Counts all frames handed out since opening; seeking does not reset it, so it is not the
    // position in the file.
    pDecoder->decodedFrames += got;
    return got;
}

bool FSoundDecoder_Seek(FSoundDecoder* pDecoder, long long frame)
{
    if (frame < 0)
        return false;
    if (pDecoder->kind == FSoundDecoder::WAV)
    {
        const long long frameBytes = (long long)pDecoder->sourceChannels * (pDecoder->bitsPerSample / 8);
        // The exact end is a valid target, and the next read then returns 0. The test also keeps
        // the product within the 32 bits of dataPosition.
        if (frame * frameBytes > (long long)pDecoder->dataBytes)
            return false;
        pDecoder->dataPosition = (uint32_t)(frame * frameBytes);
        return std::fseek(pDecoder->pFile, pDecoder->dataStart + (long)pDecoder->dataPosition, SEEK_SET) == 0;
    }
    if (pDecoder->kind == FSoundDecoder::OGG)
        return ov_pcm_seek(&((Vorbis*)pDecoder->pVorbis)->file, frame) == 0;
    return false;
}

// Also serves a half-opened decoder, since each part is released only if present. The reset at the
// end makes a second call harmless.
void FSoundDecoder_Close(FSoundDecoder* pDecoder)
{
    if (pDecoder->pVorbis)
    {
        ov_clear(&((Vorbis*)pDecoder->pVorbis)->file);
        delete (Vorbis*)pDecoder->pVorbis;
    }
    if (pDecoder->pFile)
        std::fclose(pDecoder->pFile);
    *pDecoder = FSoundDecoder();
}

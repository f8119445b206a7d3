// The movie library's calls on FFmpeg. The file is read through this layer's own I/O over a file it opened, so no
// protocol is ever involved and no other file or URL that a movie's content names is opened. The video is decoded
// one frame ahead (so that the frame after the last is known to be missing before FrameNum moves), pictures are
// converted to BGRA by libswscale, and sound is resampled by libswresample to 44,100 Hz (mono, or stereo) and sent to
// the output channel as frames are made.
#include "BinkTest.h"

#include <fsound.h>
#include <mmsystem.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/rational.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
const int SOUND_RATE = 44100;
// Sound sent ahead of the frame's end, so that the output does not run dry between two frames.
const long long SOUND_LEAD = SOUND_RATE / 10;
// Decoded sound waiting for its frames is kept up to this much; more (a file of sound without pictures) is dropped.
const size_t SOUND_KEPT = (size_t)SOUND_RATE * 10;
const int MAX_SIDE = 4096;
const int MAX_RATE = 240;
const DWORD LATE_RESTART_MS = 250;
const int IO_BUFFER = 32768;
// Pictures read ahead while looking for the sound that goes with the current frame.
const size_t MAX_PENDING = 32;

void* gpSoundOutput = nullptr;
// The movie whose picture is being decoded, for the log callback.
BinkPlayer* gpDecoding = nullptr;
std::string gError;
int gLiveMovies = 0;
} // namespace

struct BinkPlayer
{
    FILE* pFile = nullptr;
    AVIOContext* pIo = nullptr;
    AVFormatContext* pFormat = nullptr;
    AVCodecContext* pVideo = nullptr;
    AVCodecContext* pSound = nullptr;
    int videoStream = -1;
    int soundStream = -1;
    AVPacket* pPacket = nullptr;
    // The current frame's picture as decoded.
    AVFrame* pFrame = nullptr;
    AVFrame* pSoundFrame = nullptr;
    SwsContext* pScale = nullptr;
    SwrContext* pResample = nullptr;
    // What the resampler was made for.
    int resampleFormat = -1;
    int resampleRate = 0;
    int resampleChannels = 0;
    // Pictures' packets read ahead, in order; the file has no more packets.
    std::deque<AVPacket*> pending;
    bool bEndOfPackets = false;
    bool bDraining = false;
    // The video decoder reported an error since the last picture: the picture is not trusted.
    bool bDamaged = false;
    // Nothing decodes after going back to the start: the frames seen go on being counted, on the last picture.
    bool bEnded = false;
    unsigned int lastFrame = 1;

    std::vector<uint32_t> picture;
    // Sound decoded and not yet sent (frames of soundChannels, mono or stereo), and what was sent of this run
    // through the movie.
    int soundChannels = 2;
    std::vector<int16_t> sound;
    std::vector<int16_t> scaled;
    long long soundSent = 0;
    long long soundSentTotal = 0;
    void* pOutput = nullptr;
    int volume = 32768;

    bool bClock = false;
    DWORD clockStart = 0;
    unsigned long long framesOnClock = 0;
};

namespace
{
int ReadFile(void* pOpaque, uint8_t* pBuffer, int size)
{
    const size_t got = std::fread(pBuffer, 1, (size_t)size, ((BinkPlayer*)pOpaque)->pFile);
    return got > 0 ? (int)got : AVERROR_EOF;
}

int64_t SeekFile(void* pOpaque, int64_t offset, int whence)
{
    FILE* pFile = ((BinkPlayer*)pOpaque)->pFile;
    if (whence & AVSEEK_SIZE)
    {
        struct stat info;
        return fstat(fileno(pFile), &info) == 0 ? (int64_t)info.st_size : -1;
    }
    if (fseeko(pFile, (off_t)offset, whence & ~AVSEEK_FORCE) != 0)
        return -1;
    return (int64_t)ftello(pFile);
}

// FFmpeg's messages are not printed; an error from the video decoder of the picture being decoded marks the
// picture damaged (decoders conceal damage they find, as by checksums, rather than fail).
void Log(void* pContext, int level, const char*, va_list)
{
    if (level <= AV_LOG_ERROR && gpDecoding && pContext == gpDecoding->pVideo)
        gpDecoding->bDamaged = true;
}

// A movie's content may name other files or URLs (playlists, references): none is opened.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

bool SameName(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
    {
        const char ca = (*a >= 'A' && *a <= 'Z') ? (char)(*a + 32) : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? (char)(*b + 32) : *b;
        if (ca != cb)
            return false;
    }
    return *a == *b;
}

// The path as it is on disk: "\" read as "/", each part not there as written looked up in its folder without
// regard to case. A part found nowhere is kept as written (and the open fails).
std::string FindPath(const char* pName)
{
    std::string name(pName);
    std::replace(name.begin(), name.end(), '\\', '/');
    struct stat info;
    if (stat(name.c_str(), &info) == 0)
        return name;
    std::string path = name[0] == '/' ? "/" : "";
    size_t start = 0;
    while (start < name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        if (stat((path + part).c_str(), &info) != 0)
            if (DIR* pFolder = opendir(path.empty() ? "." : path.c_str()))
            {
                while (struct dirent* pEntry = readdir(pFolder))
                    if (SameName(pEntry->d_name, part.c_str()))
                    {
                        part = pEntry->d_name;
                        break;
                    }
                closedir(pFolder);
            }
        path += part;
        if (end < name.size())
            path += '/';
    }
    return path;
}

AVCodecContext* OpenDecoder(AVStream* pStream, const AVCodec* pCodec)
{
    AVCodecContext* pContext = avcodec_alloc_context3(pCodec);
    if (!pContext)
        return nullptr;
    pContext->thread_count = 1;
    // A damaged frame is an error, not a concealed picture: the movie ends at the frame before it.
    pContext->err_recognition |= AV_EF_CRCCHECK | AV_EF_EXPLODE;
    if (avcodec_parameters_to_context(pContext, pStream->codecpar) < 0 || avcodec_open2(pContext, pCodec, NULL) < 0)
        avcodec_free_context(&pContext);
    return pContext;
}

void DropPending(BinkPlayer* p)
{
    for (AVPacket* pPacket : p->pending)
        av_packet_free(&pPacket);
    p->pending.clear();
}

void FreePlayer(BinkPlayer* p)
{
    DropPending(p);
    avcodec_free_context(&p->pVideo);
    avcodec_free_context(&p->pSound);
    avformat_close_input(&p->pFormat);
    if (p->pIo)
        av_freep(&p->pIo->buffer);
    avio_context_free(&p->pIo);
    if (p->pFile)
        std::fclose(p->pFile);
    av_packet_free(&p->pPacket);
    av_frame_free(&p->pFrame);
    av_frame_free(&p->pSoundFrame);
    sws_freeContext(p->pScale);
    swr_free(&p->pResample);
    delete p;
}

HBINK Fail(BinkPlayer* p, const std::string& error)
{
    gError = error;
    FreePlayer(p);
    return NULL;
}

bool MakeResampler(BinkPlayer* p, const AVFrame* pIn)
{
    AVChannelLayout inLayout;
    if (av_channel_layout_copy(&inLayout, &pIn->ch_layout) < 0)
        return false;
    if (inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
    {
        const int channels = inLayout.nb_channels;
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_default(&inLayout, channels);
    }
    // Mono stays mono (the output channel plays it on both sides at full level); more channels are mixed to two.
    const int channels = inLayout.nb_channels == 1 ? 1 : 2;
    if (channels != p->soundChannels)
        p->sound.clear();
    p->soundChannels = channels;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    swr_free(&p->pResample);
    const bool bOk = swr_alloc_set_opts2(&p->pResample, &outLayout, AV_SAMPLE_FMT_S16, SOUND_RATE, &inLayout,
                                         (AVSampleFormat)pIn->format, pIn->sample_rate, 0, NULL) == 0 &&
                     swr_init(p->pResample) == 0;
    av_channel_layout_uninit(&inLayout);
    if (!bOk)
        swr_free(&p->pResample);
    p->resampleFormat = pIn->format;
    p->resampleRate = pIn->sample_rate;
    p->resampleChannels = pIn->ch_layout.nb_channels;
    return bOk;
}

void Resample(BinkPlayer* p, const AVFrame* pIn)
{
    if (pIn->sample_rate <= 0 || pIn->ch_layout.nb_channels <= 0)
        return;
    if (pIn->format != p->resampleFormat || pIn->sample_rate != p->resampleRate ||
        pIn->ch_layout.nb_channels != p->resampleChannels)
        MakeResampler(p, pIn);
    if (!p->pResample)
        return;
    const int most = swr_get_out_samples(p->pResample, pIn->nb_samples);
    if (most <= 0)
        return;
    const size_t channels = (size_t)p->soundChannels;
    const size_t at = p->sound.size();
    p->sound.resize(at + (size_t)most * channels);
    uint8_t* pOut = (uint8_t*)(p->sound.data() + at);
    const int got = swr_convert(p->pResample, &pOut, most, (const uint8_t**)pIn->extended_data, pIn->nb_samples);
    p->sound.resize(at + (size_t)std::max(got, 0) * channels);
    if (p->sound.size() > SOUND_KEPT * channels)
        p->sound.erase(p->sound.begin(), p->sound.end() - (ptrdiff_t)(SOUND_KEPT * channels));
}

void DecodeSound(BinkPlayer* p, const AVPacket* pPacket)
{
    if (!p->pSound || avcodec_send_packet(p->pSound, pPacket) < 0)
        return;
    while (avcodec_receive_frame(p->pSound, p->pSoundFrame) == 0)
    {
        Resample(p, p->pSoundFrame);
        av_frame_unref(p->pSoundFrame);
    }
}

// The next picture's packet into pPacket: one read ahead, else from the file (decoding the sound met on the way).
// False at the end of the packets.
bool NextPicturePacket(BinkPlayer* p)
{
    if (!p->pending.empty())
    {
        AVPacket* pKept = p->pending.front();
        p->pending.pop_front();
        av_packet_move_ref(p->pPacket, pKept);
        av_packet_free(&pKept);
        return true;
    }
    while (!p->bEndOfPackets)
    {
        if (av_read_frame(p->pFormat, p->pPacket) < 0)
        {
            p->bEndOfPackets = true;
            break;
        }
        if (p->pPacket->stream_index == p->videoStream)
            return true;
        if (p->pPacket->stream_index == p->soundStream)
            DecodeSound(p, p->pPacket);
        av_packet_unref(p->pPacket);
    }
    return false;
}

// Reads on, keeping the pictures' packets for later, until `frames` frames of sound wait (a file may store a
// frame's sound after its picture) or the packets end.
void ReadSoundAhead(BinkPlayer* p, long long frames)
{
    while (p->pSound && (long long)(p->sound.size() / (size_t)p->soundChannels) < frames &&
           p->pending.size() < MAX_PENDING && !p->bEndOfPackets)
    {
        if (av_read_frame(p->pFormat, p->pPacket) < 0)
        {
            p->bEndOfPackets = true;
            break;
        }
        if (p->pPacket->stream_index == p->videoStream)
        {
            AVPacket* pKept = av_packet_alloc();
            if (!pKept)
                break;
            av_packet_move_ref(pKept, p->pPacket);
            p->pending.push_back(pKept);
            continue;
        }
        if (p->pPacket->stream_index == p->soundStream)
            DecodeSound(p, p->pPacket);
        av_packet_unref(p->pPacket);
    }
}

// The next picture into pFrame. False at the end of the file and at a frame or packet that is damaged.
bool DecodePictureOf(BinkPlayer* p)
{
    av_frame_unref(p->pFrame);
    p->bDamaged = false;
    for (;;)
    {
        int result = avcodec_receive_frame(p->pVideo, p->pFrame);
        if (result == 0)
            return !p->bDamaged && !(p->pFrame->flags & AV_FRAME_FLAG_CORRUPT) && p->pFrame->decode_error_flags == 0 &&
                   p->pFrame->width > 0 && p->pFrame->height > 0;
        if (result != AVERROR(EAGAIN) || p->bDraining)
            return false;
        if (!NextPicturePacket(p))
        {
            // Out of packets: what the decoder still holds comes out first.
            p->bDraining = true;
            avcodec_send_packet(p->pVideo, NULL);
            continue;
        }
        result = (p->pPacket->flags & AV_PKT_FLAG_CORRUPT) ? AVERROR_INVALIDDATA
                                                           : avcodec_send_packet(p->pVideo, p->pPacket);
        av_packet_unref(p->pPacket);
        if (result < 0)
            return false;
    }
}

bool DecodePicture(BinkPlayer* p)
{
    gpDecoding = p;
    const bool bDecoded = DecodePictureOf(p);
    gpDecoding = nullptr;
    return bDecoded;
}

bool Rewind(BinkPlayer* p)
{
    if (av_seek_frame(p->pFormat, -1, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(p->pFormat, -1, INT64_MIN, 0, 0, 0) < 0)
        return false;
    avcodec_flush_buffers(p->pVideo);
    if (p->pSound)
        avcodec_flush_buffers(p->pSound);
    DropPending(p);
    p->bEndOfPackets = false;
    p->bDraining = false;
    return true;
}

void SendSound(BinkPlayer* p, HBINK bink)
{
    if (!p->pOutput)
        return;
    const long long due = (long long)bink->FrameNum * SOUND_RATE * bink->FrameRateDiv / bink->FrameRate + SOUND_LEAD;
    ReadSoundAhead(p, due - p->soundSent);
    const size_t channels = (size_t)p->soundChannels;
    const long long frames = std::min<long long>(due - p->soundSent, (long long)(p->sound.size() / channels));
    if (frames <= 0)
        return;
    p->scaled.resize((size_t)frames * channels);
    for (size_t i = 0; i < p->scaled.size(); i++)
    {
        const int value = (int)(((long long)p->sound[i] * p->volume) / 32768);
        p->scaled[i] = (int16_t)std::min(32767, std::max(-32768, value));
    }
    const int taken = FSOUND_Output_Push(p->pOutput, p->scaled.data(), (int)frames, (int)channels, SOUND_RATE);
    p->sound.erase(p->sound.begin(), p->sound.begin() + (ptrdiff_t)((size_t)taken * channels));
    p->soundSent += taken;
    p->soundSentTotal += taken;
}

// One row of the picture (0x00RRGGBB) in a copy format, the unused bits 0; 16-bit pixels little-endian.
void CopyX8R8G8B8(const uint32_t* pFrom, uint8_t* pTo, unsigned int width)
{
    for (unsigned int x = 0; x < width; x++, pTo += 4)
    {
        const uint32_t c = pFrom[x] & 0xFFFFFF;
        std::memcpy(pTo, &c, 4);
    }
}

void CopyR8G8B8(const uint32_t* pFrom, uint8_t* pTo, unsigned int width)
{
    for (unsigned int x = 0; x < width; x++, pTo += 3)
    {
        pTo[0] = (uint8_t)pFrom[x];
        pTo[1] = (uint8_t)(pFrom[x] >> 8);
        pTo[2] = (uint8_t)(pFrom[x] >> 16);
    }
}

// Each channel cut to its top bits, placed at its shift.
template <int RED_BITS, int GREEN_BITS, int BLUE_BITS>
void Copy16(const uint32_t* pFrom, uint8_t* pTo, unsigned int width)
{
    for (unsigned int x = 0; x < width; x++, pTo += 2)
    {
        const uint32_t c = pFrom[x];
        const uint32_t r = ((c >> 16) & 0xFF) >> (8 - RED_BITS), g = ((c >> 8) & 0xFF) >> (8 - GREEN_BITS),
                       b = (c & 0xFF) >> (8 - BLUE_BITS);
        const uint32_t value = (r << (GREEN_BITS + BLUE_BITS)) | (g << BLUE_BITS) | b;
        pTo[0] = (uint8_t)value;
        pTo[1] = (uint8_t)(value >> 8);
    }
}

struct CopyFormat
{
    unsigned int flags;
    int bytes;
    void (*copyRow)(const uint32_t* pFrom, uint8_t* pTo, unsigned int width);
};
const CopyFormat COPY_FORMATS[] = {
    {BINKCOPY_X8R8G8B8, 4, CopyX8R8G8B8},    {BINKCOPY_R8G8B8, 3, CopyR8G8B8},
    {BINKCOPY_R5G6B5, 2, Copy16<5, 6, 5>},   {BINKCOPY_X1R5G5B5, 2, Copy16<5, 5, 5>},
    {BINKCOPY_X4R4G4B4, 2, Copy16<4, 4, 4>},
};
} // namespace

int BinkOpenDirectSound(void* pOutput)
{
    gpSoundOutput = pOutput;
    return pOutput ? 1 : 0;
}

int BinkSetSoundSystem(BINKSOUNDSYSTEM open, void* pParam)
{
    if (!open)
    {
        gpSoundOutput = nullptr;
        return 0;
    }
    return open(pParam);
}

const char* BinkGetError()
{
    return gError.c_str();
}

HBINK BinkOpen(const char* pName, unsigned int flags)
{
    (void)flags;
    static const bool bLogSet = []
    {
        av_log_set_callback(Log);
        return true;
    }();
    (void)bLogSet;
    if (!pName || !pName[0])
    {
        gError = "no file name";
        return NULL;
    }
    BinkPlayer* p = new BinkPlayer;
    const std::string path = FindPath(pName);
    p->pFile = std::fopen(path.c_str(), "rb");
    if (!p->pFile)
        return Fail(p, "cannot open " + path);
    uint8_t* pBuffer = (uint8_t*)av_malloc(IO_BUFFER);
    p->pIo = pBuffer ? avio_alloc_context(pBuffer, IO_BUFFER, 0, p, ReadFile, NULL, SeekFile) : nullptr;
    p->pFormat = avformat_alloc_context();
    if (!p->pIo || !p->pFormat)
    {
        if (!p->pIo)
            av_free(pBuffer);
        return Fail(p, "out of memory");
    }
    p->pFormat->pb = p->pIo;
    p->pFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    p->pFormat->io_open = RefuseOpen;
    if (avformat_open_input(&p->pFormat, "", NULL, NULL) < 0)
        return Fail(p, path + " is no movie");
    if (avformat_find_stream_info(p->pFormat, NULL) < 0)
        return Fail(p, path + " is no movie");
    const AVCodec* pVideoCodec = nullptr;
    p->videoStream = av_find_best_stream(p->pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &pVideoCodec, 0);
    if (p->videoStream < 0)
        return Fail(p, path + " has no picture that can be decoded");
    AVStream* pStream = p->pFormat->streams[p->videoStream];
    const int width = pStream->codecpar->width, height = pStream->codecpar->height;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE)
        return Fail(p, path + ": the picture's size is out of range");
    p->pVideo = OpenDecoder(pStream, pVideoCodec);
    if (!p->pVideo)
        return Fail(p, path + " has no picture that can be decoded");
    const AVCodec* pSoundCodec = nullptr;
    p->soundStream = av_find_best_stream(p->pFormat, AVMEDIA_TYPE_AUDIO, -1, p->videoStream, &pSoundCodec, 0);
    if (p->soundStream >= 0)
        p->pSound = OpenDecoder(p->pFormat->streams[p->soundStream], pSoundCodec);
    p->pPacket = av_packet_alloc();
    p->pFrame = av_frame_alloc();
    p->pSoundFrame = av_frame_alloc();
    if (!p->pPacket || !p->pFrame || !p->pSoundFrame)
        return Fail(p, "out of memory");
    if (!DecodePicture(p))
        return Fail(p, path + " has no frame that decodes");

    HBINK bink = new BINK;
    bink->Width = (unsigned int)width;
    bink->Height = (unsigned int)height;
    const int64_t frames = pStream->nb_frames;
    bink->Frames = frames > 0 && frames < 0x7FFFFFFF ? (unsigned int)frames : 0;
    bink->FrameNum = 1;
    // A rate the file does not give is 25 frames a second; one it gives is held to 1 .. 240, so that a lying
    // header cannot make a wait last longer than a second.
    const AVRational given = av_guess_frame_rate(p->pFormat, pStream, NULL);
    int rate = 25, rateDiv = 1;
    if (given.num > 0 && given.den > 0)
        av_reduce(&rate, &rateDiv, given.num, given.den, 1000000);
    if (rate < rateDiv)
        rate = rateDiv = 1;
    else if (rate / rateDiv > MAX_RATE)
        rate = MAX_RATE, rateDiv = 1;
    bink->FrameRate = (unsigned int)rate;
    bink->FrameRateDiv = (unsigned int)rateDiv;
    bink->pPlayer = p;
    p->picture.assign((size_t)width * height, 0);
    p->pOutput = p->pSound ? gpSoundOutput : nullptr;
    gLiveMovies++;
    gError.clear();
    return bink;
}

void BinkClose(HBINK bink)
{
    if (!bink)
        return;
    BinkPlayer* p = bink->pPlayer;
    // What is still queued of the movie's sound stops with it.
    if (p->soundSentTotal > 0)
        FSOUND_Output_Flush(p->pOutput);
    FreePlayer(p);
    delete bink;
    gLiveMovies--;
}

void BinkSetVolume(HBINK bink, int volume)
{
    if (bink)
        bink->pPlayer->volume = std::min(65536, std::max(0, volume));
}

int BinkWait(HBINK bink)
{
    if (!bink)
        return 0;
    BinkPlayer* p = bink->pPlayer;
    const DWORD now = timeGetTime();
    if (!p->bClock)
    {
        p->bClock = true;
        p->clockStart = now;
        p->framesOnClock = 0;
        return 0;
    }
    const unsigned long long due = p->framesOnClock * 1000ull * bink->FrameRateDiv / bink->FrameRate;
    const DWORD elapsed = now - p->clockStart;
    if (elapsed < due)
        return 1;
    if (elapsed > due + LATE_RESTART_MS)
    {
        p->clockStart = now;
        p->framesOnClock = 0;
    }
    return 0;
}

int BinkDoFrame(HBINK bink)
{
    if (!bink)
        return 0;
    BinkPlayer* p = bink->pPlayer;
    if (p->bEnded)
        return 0;
    const AVFrame* pFrame = p->pFrame;
    const AVPixelFormat format = (AVPixelFormat)pFrame->format;
    if ((format == AV_PIX_FMT_BGR0 || format == AV_PIX_FMT_BGRA) && pFrame->width == (int)bink->Width &&
        pFrame->height == (int)bink->Height)
    {
        // Already the picture's layout (the fourth byte is never copied out).
        for (unsigned int y = 0; y < bink->Height; y++)
            std::memcpy(p->picture.data() + (size_t)y * bink->Width,
                        pFrame->data[0] + (ptrdiff_t)y * pFrame->linesize[0], (size_t)bink->Width * 4);
    }
    else
    {
        p->pScale = sws_getCachedContext(p->pScale, pFrame->width, pFrame->height, format, (int)bink->Width,
                                         (int)bink->Height, AV_PIX_FMT_BGRA,
                                         SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, NULL, NULL, NULL);
        if (p->pScale)
        {
            uint8_t* pTo[4] = {(uint8_t*)p->picture.data(), NULL, NULL, NULL};
            const int toPitch[4] = {(int)bink->Width * 4, 0, 0, 0};
            sws_scale(p->pScale, pFrame->data, pFrame->linesize, 0, pFrame->height, pTo, toPitch);
        }
    }
    SendSound(p, bink);
    return 0;
}

void BinkNextFrame(HBINK bink)
{
    if (!bink)
        return;
    BinkPlayer* p = bink->pPlayer;
    p->framesOnClock++;
    if (p->bEnded)
    {
        bink->FrameNum = bink->FrameNum >= p->lastFrame ? 1 : bink->FrameNum + 1;
        return;
    }
    if (DecodePicture(p))
    {
        bink->FrameNum++;
        p->lastFrame = std::max(p->lastFrame, bink->FrameNum);
        return;
    }
    // The end, or a frame that does not decode: back to the first frame.
    bink->FrameNum = 1;
    p->sound.clear();
    p->soundSent = 0;
    if (!Rewind(p) || !DecodePicture(p))
        p->bEnded = true;
}

int BinkCopyToBuffer(HBINK bink, void* pDest, int destPitch, unsigned int destHeight, unsigned int destX,
                     unsigned int destY, unsigned int flags)
{
    const CopyFormat* pFormat = nullptr;
    for (const CopyFormat& format : COPY_FORMATS)
        if (format.flags == (flags & BINKCOPY_FORMAT_MASK))
            pFormat = &format;
    if (!pFormat || !bink || !pDest)
        return 1;
    const BinkPlayer* p = bink->pPlayer;
    const unsigned int rows = destY < destHeight ? std::min(bink->Height, destHeight - destY) : 0;
    for (unsigned int y = 0; y < rows; y++)
        pFormat->copyRow(p->picture.data() + (size_t)y * bink->Width,
                         (uint8_t*)pDest + (ptrdiff_t)(destY + y) * destPitch + (size_t)destX * pFormat->bytes,
                         bink->Width);
    return 0;
}

void BinkTest_Reset()
{
    gpSoundOutput = nullptr;
    gError.clear();
}

void* BinkTest_GetSoundOutput()
{
    return gpSoundOutput;
}

int BinkTest_GetVolume(HBINK bink)
{
    return bink ? bink->pPlayer->volume : -1;
}

int BinkTest_GetLiveMovieCount()
{
    return gLiveMovies;
}

long long BinkTest_GetSoundFramesSent(HBINK bink)
{
    return bink ? bink->pPlayer->soundSentTotal : 0;
}

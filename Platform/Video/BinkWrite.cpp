// The writer of test movies: FFV1 (lossless, RGB) pictures and 16-bit PCM sound in Matroska, made in memory with
// FFmpeg's encoders and muxer, bit-exact so that the same movie gives the same bytes.
#include "BinkTest.h"

// FFmpeg's headers are plain C and declare no linkage themselves; without this block the linker
// would look for C++ names and fail.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace
{
// Owns what FFmpeg allocates for one movie, so an early return from BinkTest_WriteMovie frees it
// all. The streams belong to pFormat and are not freed apart. bOk turns false at the first error
// Encode meets and stays so.
struct Writer
{
    AVFormatContext* pFormat = nullptr;
    AVCodecContext* pVideo = nullptr;
    AVCodecContext* pSound = nullptr;
    AVStream* pVideoStream = nullptr;
    AVStream* pSoundStream = nullptr;
    AVFrame* pFrame = nullptr;
    AVPacket* pPacket = nullptr;
    bool bOk = true;

    ~Writer()
    {
        avcodec_free_context(&pVideo);
        avcodec_free_context(&pSound);
        av_frame_free(&pFrame);
        av_packet_free(&pPacket);
        if (pFormat)
        {
            // Still set only when writing stopped before its end. avformat_free_context leaves the
            // memory buffer alone, so it is closed and freed here.
            if (pFormat->pb)
            {
                uint8_t* pBytes = nullptr;
                avio_close_dyn_buf(pFormat->pb, &pBytes);
                av_free(pBytes);
            }
            avformat_free_context(pFormat);
        }
    }
};

// Opens the named encoder and adds its stream to the file. On failure it returns NULL with
// *ppStream untouched, and a stream already added goes with pFormat. setUp runs before
// avcodec_open2, which reads what it filled in.
AVCodecContext* OpenEncoder(Writer& w, const char* pName, AVStream** ppStream, void (*setUp)(AVCodecContext*, void*),
                            void* pUser)
{
    const AVCodec* pCodec = avcodec_find_encoder_by_name(pName);
    AVCodecContext* pContext = pCodec ? avcodec_alloc_context3(pCodec) : nullptr;
    if (!pContext)
        return nullptr;
    setUp(pContext, pUser);
    pContext->flags |= AV_CODEC_FLAG_BITEXACT;
    pContext->thread_count = 1;
    // Matroska keeps the codec's setup data in the file's header, and the encoder has to know that
    // before it is opened.
    if (w.pFormat->oformat->flags & AVFMT_GLOBALHEADER)
        pContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVStream* pStream = avformat_new_stream(w.pFormat, NULL);
    if (!pStream || avcodec_open2(pContext, pCodec, NULL) < 0 ||
        avcodec_parameters_from_context(pStream->codecpar, pContext) < 0)
    {
        avcodec_free_context(&pContext);
        return nullptr;
    }
    // Only a wish: avformat_write_header may choose another unit, which is why Encode rescales.
    pStream->time_base = pContext->time_base;
    *ppStream = pStream;
    return pContext;
}

// Sends one frame (NULL: the end) and writes every packet that comes out.
void Encode(Writer& w, AVCodecContext* pContext, AVStream* pStream, const AVFrame* pFrame)
{
    if (!w.bOk || avcodec_send_frame(pContext, pFrame) < 0)
    {
        w.bOk = false;
        return;
    }
    // One frame in may give no packet or several, so the encoder is emptied until it has no more
    // to give.
    while (avcodec_receive_packet(pContext, w.pPacket) == 0)
    {
        // Picture 3 at 25 frames a second goes from 3 (in 1/25 s) to 120 in Matroska's
        // milliseconds.
        av_packet_rescale_ts(w.pPacket, pContext->time_base, pStream->time_base);
        w.pPacket->stream_index = pStream->index;
        // The call takes over the packet's data and leaves the packet blank, ready for the next
        // round.
        if (av_interleaved_write_frame(w.pFormat, w.pPacket) < 0)
            w.bOk = false;
    }
}

void SetUpVideo(AVCodecContext* pContext, void* pUser)
{
    const BinkTestMovie& movie = *(const BinkTestMovie*)pUser;
    pContext->width = movie.width;
    pContext->height = movie.height;
    // 0x00RRGGBB words: bytes B, G, R, 0.
    pContext->pix_fmt = AV_PIX_FMT_0RGB32;
    // One tick is one frame, so a picture's pts is simply its number.
    pContext->time_base = {movie.frameRateDiv, movie.frameRate};
    pContext->framerate = {movie.frameRate, movie.frameRateDiv};
    pContext->gop_size = 1;
    // Version 3 checks each slice, so a damaged frame is found.
    pContext->level = 3;
    av_opt_set_int(pContext->priv_data, "slicecrc", 1, 0);
}

void SetUpSound(AVCodecContext* pContext, void* pUser)
{
    const BinkTestMovie& movie = *(const BinkTestMovie*)pUser;
    pContext->sample_fmt = AV_SAMPLE_FMT_S16;
    pContext->sample_rate = movie.rate;
    av_channel_layout_default(&pContext->ch_layout, movie.channels);
    pContext->time_base = {1, movie.rate};
}

// Sends the sound frames from .. to - 1 (one sample for each channel), cut to what pcm holds; a
// range past its end is a success with nothing sent. False means only that the buffer could not be
// had: an encoding error shows in w.bOk.
bool WriteSound(Writer& w, const BinkTestMovie& movie, long long from, long long to)
{
    const long long total = (long long)movie.pcm.size() / movie.channels;
    from = std::min(from, total);
    to = std::min(to, total);
    if (to <= from)
        return true;
    AVFrame* pFrame = av_frame_alloc();
    pFrame->format = AV_SAMPLE_FMT_S16;
    pFrame->sample_rate = movie.rate;
    av_channel_layout_default(&pFrame->ch_layout, movie.channels);
    pFrame->nb_samples = (int)(to - from);
    pFrame->pts = from;
    // The format, layout and count set above decide the buffer's size, so they come first.
    const bool bOk = av_frame_get_buffer(pFrame, 0) == 0;
    if (bOk)
    {
        std::memcpy(pFrame->data[0], movie.pcm.data() + from * movie.channels,
                    (size_t)(to - from) * movie.channels * sizeof(int16_t));
        Encode(w, w.pSound, w.pSoundStream, pFrame);
    }
    av_frame_free(&pFrame);
    return bOk;
}
} // namespace

std::vector<uint8_t> BinkTest_WriteMovie(const BinkTestMovie& movie)
{
    std::vector<uint8_t> bytes;
    if (movie.width <= 0 || movie.height <= 0 || movie.frameRate <= 0 || movie.frameRateDiv <= 0 ||
        movie.nmbrOfFrames <= 0 || !movie.draw || movie.channels < 1 || movie.channels > 2 || movie.rate <= 0)
        return bytes;
    av_log_set_level(AV_LOG_QUIET);
    Writer w;
    if (avformat_alloc_output_context2(&w.pFormat, NULL, "matroska", NULL) < 0)
        return bytes;
    w.pFormat->flags |= AVFMT_FLAG_BITEXACT;
    w.pVideo = OpenEncoder(w, "ffv1", &w.pVideoStream, SetUpVideo, (void*)&movie);
    if (!movie.pcm.empty())
        w.pSound = OpenEncoder(w, "pcm_s16le", &w.pSoundStream, SetUpSound, (void*)&movie);
    w.pFrame = av_frame_alloc();
    w.pPacket = av_packet_alloc();
    // The order matters: both streams must exist and the memory buffer must be open before the
    // header is written into it.
    if (!w.pVideo || (!movie.pcm.empty() && !w.pSound) || !w.pFrame || !w.pPacket ||
        avio_open_dyn_buf(&w.pFormat->pb) < 0 || avformat_write_header(w.pFormat, NULL) < 0)
        return bytes;
    w.pFrame->format = AV_PIX_FMT_0RGB32;
    w.pFrame->width = movie.width;
    w.pFrame->height = movie.height;
    if (av_frame_get_buffer(w.pFrame, 0) < 0)
        return bytes;
    // One buffer serves all frames: pixels that draw leaves alone keep the previous frame's value,
    // 0 at first.
    std::vector<uint32_t> pixels((size_t)movie.width * movie.height);
    // A frame's sound ends where the next one's starts, as both come from the same formula. At
    // 22050 Hz and 30000/1001 frames a second, frame 0 takes 0 to 735 and frame 1 takes 735 to
    // 1471, so rounding neither loses nor repeats any.
    for (int frame = 0; frame < movie.nmbrOfFrames && w.bOk; frame++)
    {
        // Each frame's sound before its picture: a player finds it on the way to the picture.
        if (w.pSound && !WriteSound(w, movie, (long long)frame * movie.rate * movie.frameRateDiv / movie.frameRate,
                                    (long long)(frame + 1) * movie.rate * movie.frameRateDiv / movie.frameRate))
            return bytes;
        movie.draw(frame, pixels.data());
        // The encoder may still hold the last picture's buffer; this gives the frame one of its
        // own before it is overwritten.
        if (av_frame_make_writable(w.pFrame) < 0)
            return bytes;
        // Row by row, since FFmpeg may pad its rows beyond width x 4 bytes.
        for (int y = 0; y < movie.height; y++)
            std::memcpy(w.pFrame->data[0] + (ptrdiff_t)y * w.pFrame->linesize[0], &pixels[(size_t)y * movie.width],
                        (size_t)movie.width * 4);
        w.pFrame->pts = frame;
        Encode(w, w.pVideo, w.pVideoStream, w.pFrame);
    }
    // The sound after the last frame's end, then the encoders' ends.
    if (w.pSound)
    {
        WriteSound(w, movie, (long long)movie.nmbrOfFrames * movie.rate * movie.frameRateDiv / movie.frameRate,
                   (long long)movie.pcm.size() / movie.channels);
        Encode(w, w.pSound, w.pSoundStream, NULL);
    }
    Encode(w, w.pVideo, w.pVideoStream, NULL);
    if (!w.bOk || av_write_trailer(w.pFormat) < 0)
        return bytes;
    uint8_t* pBytes = nullptr;
    const int size = avio_close_dyn_buf(w.pFormat->pb, &pBytes);
    // Keeps Writer's destructor from closing the buffer a second time.
    w.pFormat->pb = nullptr;
    if (size > 0)
        bytes.assign(pBytes, pBytes + size);
    av_free(pBytes);
    return bytes;
}

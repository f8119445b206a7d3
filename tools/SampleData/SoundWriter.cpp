#include "SoundWriter.h"

#include "IniWriter.h"
#include "SampleData.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace
{
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

const char* const SOUND_SAMPLE_BANK = "EN_im_sounds";
const char* const SOUND_SAMPLE_INGAME_BANK = "EN_ig_sounds";
const char* const SOUND_SAMPLE_MUSIC = "SolvieoniceIntro";

std::vector<int16_t> SoundWriter_Tone(const SoundTone& tone)
{
    std::vector<int16_t> pcm((size_t)tone.frames * tone.channels);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < tone.frames; i++)
    {
        double level = tone.amplitude;
        if (tone.fadeFrames > 0)
        {
            const int edge = i < tone.frames - 1 - i ? i : tone.frames - 1 - i;
            if (edge < tone.fadeFrames)
                level *= (double)edge / tone.fadeFrames;
        }
        const double value =
            tone.frequency == 0.0 ? level : level * std::sin(2.0 * pi * tone.frequency * i / tone.rate);
        const int16_t sample = (int16_t)std::lround(value * 32767.0);
        for (int c = 0; c < tone.channels; c++)
            pcm[(size_t)i * tone.channels + c] = sample;
    }
    return pcm;
}

std::vector<uint8_t> SoundWriter_Wav(const std::vector<int16_t>& pcm, int channels, int rate, int bitsPerSample,
                                     bool bFloat, bool bExtensible)
{
    const int bytesPerSample = bitsPerSample / 8;
    const uint32_t dataBytes = (uint32_t)(pcm.size() * bytesPerSample);
    const uint32_t formatBytes = bExtensible ? 40 : 16;
    const uint16_t tag = bFloat ? 3 : 1;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 4 + 8 + formatBytes + 8 + dataBytes + (dataBytes & 1));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, formatBytes);
    Put16(out, bExtensible ? 0xFFFE : tag);
    Put16(out, (uint32_t)channels);
    Put32(out, (uint32_t)rate);
    Put32(out, (uint32_t)(rate * channels * bytesPerSample));
    Put16(out, (uint32_t)(channels * bytesPerSample));
    Put16(out, (uint32_t)bitsPerSample);
    if (bExtensible)
    {
        Put16(out, 22);                      // extra bytes
        Put16(out, (uint32_t)bitsPerSample); // valid bits
        Put32(out, channels == 2 ? 3u : 4u); // speaker mask: front pair, or centre
        Put16(out, tag);                     // sub-format: the tag, then the rest of the standard GUID
        static const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.insert(out.end(), guidTail, guidTail + sizeof(guidTail));
    }
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t sample : pcm)
    {
        if (bFloat)
        {
            const float value = sample / 32767.0f;
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            Put32(out, bits);
        }
        else if (bitsPerSample == 8)
            out.push_back((uint8_t)((sample >> 8) + 128));
        else if (bitsPerSample == 24)
        {
            out.push_back(0);
            Put16(out, (uint16_t)sample);
        }
        else
            Put16(out, (uint16_t)sample);
    }
    if (dataBytes & 1)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> SoundWriter_Ogg(const std::vector<int16_t>& pcm, int channels, int rate, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        std::fprintf(stderr, "SoundWriter_Ogg: the encoder refuses %d channels at %d Hz\n", channels, rate);
        std::exit(1);
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1); // a fixed serial number: the same frames give the same bytes

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    const int frames = channels > 0 ? (int)(pcm.size() / (size_t)channels) : 0;
    const int BLOCK = 1024;
    int done = 0;
    bool bEnd = false;
    while (!bEnd)
    {
        const int n = frames - done < BLOCK ? frames - done : BLOCK;
        if (n > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; i++)
                for (int c = 0; c < channels; c++)
                    buffer[c][i] = pcm[(size_t)(done + i) * channels + c] / 32768.0f;
            done += n;
        }
        vorbis_analysis_wrote(&dsp, n); // 0 frames: the end of the stream
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    AppendPage(out, page);
                    bEnd = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

const std::vector<SoundSampleClip>& SoundWriter_SampleClips()
{
    return SoundWriter_SampleBanks()[0].clips;
}

// The voice lines of a front-end bank: quiet tones of so many seconds, long enough for the highlights timed in
// them, with the click of the buttons and the edit box's glitter after them.
struct SoundSampleLine
{
    const char* name;
    int seconds;
};
static SoundSampleBank SoundWriter_FrontEndBank(const char* pBank, const std::vector<SoundSampleLine>& lines)
{
    // Clip names (the bank's sections) are kept as the bank is: they must outlive it.
    static std::deque<std::string> names;
    SoundSampleBank bank = {pBank, {}};
    for (const SoundSampleLine& line : lines)
    {
        names.push_back(std::string("EN_") + line.name);
        const int rate = 11025;
        bank.clips.push_back(
            {names.back().c_str(), ".wav", {330.0 + 20.0 * line.seconds, rate * line.seconds, rate, 1, 0.3, 500}});
    }
    bank.clips.push_back({"buttonpress", ".wav", {880.0, 2205, 22050, 1, 0.3, 200}});
    bank.clips.push_back({"glitter", ".wav", {1320.0, 2205, 22050, 1, 0.2, 200}});
    return bank;
}

const std::vector<SoundSampleBank>& SoundWriter_SampleBanks()
{
    static const std::vector<SoundSampleBank> banks = {
        // The intro's opening line: long enough to hear out before the screen moves on.
        {SOUND_SAMPLE_BANK, {{"EN_S_IM_Intro_03", ".wav", {330.0, 22050 * 3, 22050, 1, 0.3, 1000}}}},
        SoundWriter_FrontEndBank("EN_si_sounds", {{"S_SI_Intro_00", 2},
                                                  {"S_SI_Intro_01", 6},
                                                  {"S_SI_Intro_02", 5},
                                                  {"S_SI_Intro_03", 9},
                                                  {"S_SI_Idle_00", 3},
                                                  {"S_SI_Idle_01", 2},
                                                  {"S_SI_Hint_00", 1},
                                                  {"S_SI_X_00", 1},
                                                  {"S_EX_Back_00", 1},
                                                  {"S_EX_Exit_00", 1},
                                                  {"S_CM_Exit_00", 1},
                                                  {"S_CM_Continue_00", 1},
                                                  {"S_CM_Skate_00", 1},
                                                  {"S_CM_Help_00", 1},
                                                  {"S_CM_No_00", 1},
                                                  {"S_CM_Yes_00", 1}}),
        SoundWriter_FrontEndBank("EN_mm_sounds", {{"S_MM_Intro_00", 2}, {"S_MM_Intro_01", 4}, {"S_MM_Intro_02", 4},
                                                  {"S_MM_Intro_03", 9}, {"S_MM_Intro_04", 6}, {"S_MM_Intro_05", 6},
                                                  {"S_MM_Intro_06", 6}, {"S_MM_Intro_07", 2}, {"S_MM_Intro_08", 4},
                                                  {"S_MM_Idle_00", 1},  {"S_MM_Idle_01", 1},  {"S_MM_Hint_00", 1},
                                                  {"S_MM_Hint_01", 1},  {"S_MM_Hint_02", 1},  {"S_MM_Hint_03", 1},
                                                  {"S_MM_Hint_04", 1},  {"S_MM_Hint_05", 1},  {"S_MM_Hint_06", 1},
                                                  {"S_CM_Exit_00", 1},  {"S_CM_Help_00", 1},  {"S_CM_Skate_00", 1}}),
        {SOUND_SAMPLE_INGAME_BANK, SoundWriter_IngameClips()},
    };
    return banks;
}

const std::vector<SoundSampleClip>& SoundWriter_IngameClips()
{
    // The skater's effects: blade scrapes, the spin's hiss and the sparkle's chime, which fades in and out.
    static const std::vector<SoundSampleClip> clips = {
        {"skate_01", ".wav", {0.0, 22050 * 3 / 10, 22050, 1, 0.1, 500}},
        {"skate_02", ".wav", {0.0, 22050 * 4 / 10, 22050, 1, 0.1, 500}},
        {"icespin_01", ".wav", {880.0, 22050 * 2, 22050, 1, 0.1, 2000}},
        {"sparkle_02", ".wav", {1320.0, 22050, 22050, 1, 0.2, 1000}},
    };
    return clips;
}

static void SoundWriter_WriteSample(const std::string& dataDir)
{
    for (const SoundSampleBank& sampleBank : SoundWriter_SampleBanks())
    {
        IniWriter bank;
        bank.Comment("Sample data: a screen's sounds; each section names a sample file.");
        for (const SoundSampleClip& clip : sampleBank.clips)
        {
            bank.Section(clip.name);
            const std::vector<int16_t> pcm = SoundWriter_Tone(clip.tone);
            const std::vector<uint8_t> file = std::strcmp(clip.extension, ".ogg") == 0
                                                  ? SoundWriter_Ogg(pcm, clip.tone.channels, clip.tone.rate)
                                                  : SoundWriter_Wav(pcm, clip.tone.channels, clip.tone.rate);
            SampleData_WriteFile(dataDir, std::string("sounds/") + clip.name + clip.extension, file.data(),
                                 file.size());
        }
        SampleData_WriteText(dataDir, std::string("sounds/") + sampleBank.name + ".ini", bank.Text());
    }

    // A few seconds of a two-note figure, looped by the front end.
    SoundTone low = {220.0, 44100 * 2, 44100, 2, 0.2, 2000};
    SoundTone high = low;
    high.frequency = 330.0;
    std::vector<int16_t> music = SoundWriter_Tone(low);
    const std::vector<int16_t> second = SoundWriter_Tone(high);
    music.insert(music.end(), second.begin(), second.end());
    const std::vector<uint8_t> file = SoundWriter_Ogg(music, 2, 44100, 0.0f);
    SampleData_WriteFile(dataDir, std::string("music/") + SOUND_SAMPLE_MUSIC + ".ogg", file.data(), file.size());
}
SAMPLE_DATA_STEP("sounds", SoundWriter_WriteSample);

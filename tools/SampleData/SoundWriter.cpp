/*
 * Turns short tone descriptions into sound files in memory and writes the sample data's banks and
 * music from them. A SoundTone becomes interleaved 16-bit samples in SoundWriter_Tone, which
 * SoundWriter_Wav or SoundWriter_Ogg then wraps into a complete file. SoundWriter_WriteSample
 * walks the banks, writes a file for each clip and an ini for each bank, and encodes the music
 * last. The clip lists are function-level statics built on first use; generated clip names live in
 * static deques beside them, because a clip holds bare pointers.
 */
#include "SoundWriter.h"

#include "GameDataWriter.h"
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
// The low byte goes first, as RIFF wants it, whatever the host's byte order: 0x1234 comes out as
// 34 12. Bits above the low 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

// The low half goes first, so 0x00010002 comes out as 02 00 01 00.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Takes four characters without looking for a terminator, so a tag must have at least that many;
// "fmt " has its trailing space for this.
void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)tag[i]);
}

// The page points into storage that libogg owns and reuses, so its bytes must be copied before the
// stream is asked for another page.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

// A const pointer at namespace scope would be local to this source file; the extern declarations
// in SoundWriter.h give these external linkage.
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
            // The distance to the nearer end serves both fades. With 2205 frames and a fade of
            // 200, frames 100 and 2104 both get half the level, and the first and last frames are
            // 0. A tone shorter than its two fades turns down before it reaches full amplitude.
            const int edge = i < tone.frames - 1 - i ? i : tone.frames - 1 - i;
            if (edge < tone.fadeFrames)
                level *= (double)edge / tone.fadeFrames;
        }
        // At frequency 0 the sine would be 0 in every frame, so the constant level needs its own
        // case. The skate clips use it: amplitude 0.1 holds at 3277 between the fades.
        const double value =
            tone.frequency == 0.0 ? level : level * std::sin(2.0 * pi * tone.frequency * i / tone.rate);
        // An amplitude of at most 1 keeps the result inside int16_t; a peak of 0.5 gives 16383.5,
        // rounded to 16384.
        const int16_t sample = (int16_t)std::lround(value * 32767.0);
        for (int c = 0; c < tone.channels; c++)
            pcm[(size_t)i * tone.channels + c] = sample;
    }
    return pcm;
}

// With bFloat set, bitsPerSample must be 32: the float branch writes four bytes a sample, while
// the sizes in the headers come from bitsPerSample.
std::vector<uint8_t> SoundWriter_Wav(const std::vector<int16_t>& pcm, int channels, int rate, int bitsPerSample,
                                     bool bFloat, bool bExtensible)
{
    const int bytesPerSample = bitsPerSample / 8;
    const uint32_t dataBytes = (uint32_t)(pcm.size() * bytesPerSample);
    // The extensible form adds 24 bytes to the 16 common ones: the 2-byte count below and the 22
    // bytes it announces.
    const uint32_t formatBytes = bExtensible ? 40 : 16;
    const uint16_t tag = bFloat ? 3 : 1;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size counts everything after itself, the pad byte included. For 2205 mono samples
    // of 16 bits in the plain format, the data takes 4410 bytes and this field holds 4446.
    Put32(out, 4 + 8 + formatBytes + 8 + dataBytes + (dataBytes & 1));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, formatBytes);
    // 0xFFFE sends the reader to the sub-format field for the real tag.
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
    // Unlike the RIFF size, the chunk's own size leaves out the pad byte.
    Put32(out, dataBytes);
    for (int16_t sample : pcm)
    {
        // 8-bit WAV samples are unsigned with silence at 128, so the high byte is shifted up:
        // -32768 gives 0, 0 gives 128 and 32767 gives 255.
        if (bFloat)
        {
            const float value = sample / 32767.0f;
            uint32_t bits;
            // memcpy takes over the bit pattern; reading the float through an integer pointer
            // would be undefined behaviour.
            std::memcpy(&bits, &value, 4);
            Put32(out, bits);
        }
        else if (bitsPerSample == 8)
            out.push_back((uint8_t)((sample >> 8) + 128));
        else if (bitsPerSample == 24)
        {
            // The sample fills the upper two of three little-endian bytes, which multiplies it by
            // 256 and keeps its loudness relative to full scale.
            out.push_back(0);
            Put16(out, (uint16_t)sample);
        }
        else
            Put16(out, (uint16_t)sample);
    }
    // RIFF chunks start at even offsets. Three mono samples of 8 bits, for instance, need one byte
    // of padding.
    if (dataBytes & 1)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> SoundWriter_Ogg(const std::vector<int16_t>& pcm, int channels, int rate, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // A refused setup ends the whole program, so callers have no error result to test.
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
    // A decoder needs these three packets before any audio, in this order: identification,
    // comment, codebooks.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces out pages that are not full, so that the first audio packet starts on a
    // fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(out, page);

    const int frames = channels > 0 ? (int)(pcm.size() / (size_t)channels) : 0;
    const int BLOCK = 1024;
    int done = 0;
    bool bEnd = false;
    while (!bEnd)
    {
        // 2205 frames go in as 1024, 1024 and 157, and the next pass has n = 0.
        const int n = frames - done < BLOCK ? frames - done : BLOCK;
        if (n > 0)
        {
            // libvorbis wants one array per channel, so the interleaved frames are taken apart
            // here. The buffer must be filled before vorbis_analysis_wrote reports the frames;
            // dividing by 32768 keeps them from -1 to just below 1.
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; i++)
                for (int c = 0; c < channels; c++)
                    buffer[c][i] = pcm[(size_t)(done + i) * channels + c] / 32768.0f;
            done += n;
        }
        vorbis_analysis_wrote(&dsp, n); // 0 frames: the end of the stream
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is asked for here, because the bitrate layer collects the block and hands
            // out the packets below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    AppendPage(out, page);
                    // The loop ends at the page marked as the stream's last, not when the input
                    // runs out: the encoder still holds audio that comes out after the zero-length
                    // write.
                    bEnd = ogg_page_eos(&page) != 0;
                }
            }
        }
    }
    // The block goes before the dsp state it was set up from, and the info goes last, because the
    // dsp state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

const std::vector<SoundSampleClip>& SoundWriter_SampleClips()
{
    // Relies on the intro screen's bank standing first in the list.
    return SoundWriter_SampleBanks()[0].clips;
}

// The voice lines of a front-end bank: quiet tones of so many seconds, long enough for the highlights timed in
// them, with the click of the buttons and the edit box's glitter after them.
struct SoundSampleLine
{
    // Stands without its leading "EN_", which SoundWriter_FrontEndBank adds.
    const char* name;
    // Sets the pitch as well as the length: 6 seconds give 450 Hz and 66150 frames.
    int seconds;
};
static SoundSampleBank SoundWriter_FrontEndBank(const char* pBank, const std::vector<SoundSampleLine>& lines)
{
    // Clip names (the bank's sections) are kept as the bank is: they must outlive it.
    static std::deque<std::string> names;
    SoundSampleBank bank = {pBank, {}};
    for (const SoundSampleLine& line : lines)
    {
        // push_back on a deque leaves existing elements in place, so earlier c_str() pointers stay
        // valid. A vector could move its strings and leave them dangling.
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

// The commentator's lines of every skater (n counts from 0), the playback, pause and try-again lines and the
// applause, at a low rate: the show needs their names and lengths, not their sound.
static void SoundWriter_AddShowLines(std::vector<SoundSampleClip>& clips)
{
    static std::deque<std::string> names; // the clips point at these
    const int rate = 8000;
    auto add = [&](const std::string& name, float seconds)
    {
        // Stores a copy first, because the caller's text comes from a buffer that is overwritten
        // for the next name.
        names.push_back(name);
        // The size is read after the push, so the first clip gets 225 Hz, the 63rd 535 and the
        // 64th 220; then the cycle repeats.
        const double pitch = 220.0 + 5.0 * (double)(names.size() % 64); // each clip its own pitch
        clips.push_back({names.back().c_str(), ".wav", {pitch, (int)(seconds * rate), rate, 1, 0.2, 200}});
    };
    struct Group
    {
        // Must take the skater's letter first and the line's number second, as the snprintf call
        // below passes them.
        const char* format;
        int count;
    };
    static const Group groups[] = {
        {"EN_%s_IG_Tips_%02d", 20}, {"EN_%s_IG_Compliment_%02d", 10}, {"EN_%s_IG_Missed_%02d", 11},
        {"EN_%s_CS_Show_%02d", 5},  {"EN_%s_CS_ExCongrats_%02d", 4},  {"EN_%s_CS_Practice_%02d", 3},
        {"EN_%s_TA_Show_%02d", 3},  {"EN_%s_TA_Practice_%02d", 3},
    };
    char name[64];
    for (const char* pLetter : {"S", "K", "A"})
    {
        // Long enough for the guide's blink at second 5 of an opening line.
        for (int n = 0; n < 4; n++)
        {
            std::snprintf(name, sizeof(name), "EN_%s_IG_Intro_%02d", pLetter, n);
            add(name, 6.0f);
        }
        for (const Group& group : groups)
            for (int n = 0; n < group.count; n++)
            {
                std::snprintf(name, sizeof(name), group.format, pLetter, n);
                add(name, 0.8f);
            }
    }
    for (const char* pName : {"EN_S_IG_Intro_04", "EN_S_IG_Intro_06", "EN_S_PB_InGame_00", "EN_S_PB_InGame_01",
                              "EN_S_PB_InGame_02", "EN_S_PB_InGame_03", "EN_S_TA_Show_03", "EN_S_TA_Practice_03",
                              "EN_S_CM_No_00", "EN_S_CM_Yes_00", "EN_S_EX_Pause_03", "EN_S_EX_Pause_04",
                              "EN_S_EX_Pause_05", "applause_short", "applause_long_01", "applause_long_02"})
        add(pName, 0.8f);
    // The pause prompt flashes the buttons at its seconds 1, 4 and 7.
    add("EN_S_EX_Pause_00", 8.0f);
}

const std::vector<SoundSampleClip>& SoundWriter_IngameClips()
{
    // The skater's effects: blade scrapes, the spin's hiss and the sparkle's chime, which fades in and out.
    static std::vector<SoundSampleClip> clips = {
        {"skate_01", ".wav", {0.0, 22050 * 3 / 10, 22050, 1, 0.1, 500}},
        {"skate_02", ".wav", {0.0, 22050 * 4 / 10, 22050, 1, 0.1, 500}},
        {"icespin_01", ".wav", {880.0, 22050 * 2, 22050, 1, 0.1, 2000}},
        {"sparkle_02", ".wav", {1320.0, 22050, 22050, 1, 0.2, 1000}, true}, // loops while a trick sparkles
    };
    // True on the first call only, since the added lines make the static list longer. The number
    // must match the entries written above: if they change without it, the show lines are never
    // added.
    if (clips.size() == 4)
        SoundWriter_AddShowLines(clips);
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
            // Clips that do not loop get no key at all.
            if (clip.bLoop)
                bank.Key("loop", 1);
            const std::vector<int16_t> pcm = SoundWriter_Tone(clip.tone);
            // Any extension other than ".ogg" gets WAV bytes, while the file name takes the
            // extension as it stands.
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
    // Copying keeps rate and channels equal, which joining the two sample lists needs. Both notes
    // fade to 0 at their ends, so neither the join nor the loop point clicks.
    SoundTone high = low;
    high.frequency = 330.0;
    std::vector<int16_t> music = SoundWriter_Tone(low);
    const std::vector<int16_t> second = SoundWriter_Tone(high);
    music.insert(music.end(), second.begin(), second.end());
    const std::vector<uint8_t> file = SoundWriter_Ogg(music, 2, 44100, 0.0f);
    SampleData_WriteFile(dataDir, std::string("music/") + SOUND_SAMPLE_MUSIC + ".ogg", file.data(), file.size());

    // The shows' tracks: each level's three and the two practice tracks, each a tone of its own.
    std::vector<std::string> tracks = {"Scene_010305_Practice_01", "Scene_0204_Practice_01"};
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
        for (const std::string& name : GameDataWriter_SampleLevel(level).filenameMusic)
            tracks.push_back(name);
    for (size_t k = 0; k < tracks.size(); k++)
    {
        // The pitch follows the position in the list: 196 Hz for the first track, 218 for the
        // second. A name inserted in front shifts the later ones.
        const SoundTone tone = {196.0 + 22.0 * (double)k, 22050 * 3, 22050, 1, 0.2, 2000};
        const std::vector<uint8_t> track = SoundWriter_Ogg(SoundWriter_Tone(tone), 1, 22050, 0.0f);
        SampleData_WriteFile(dataDir, "music/" + tracks[k] + ".ogg", track.data(), track.size());
    }
}
SAMPLE_DATA_STEP("sounds", SoundWriter_WriteSample);

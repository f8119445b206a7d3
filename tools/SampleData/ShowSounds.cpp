/*
 * Lists the show's clips and writes a tone for each, with one bank file that names them.
 * ShowSounds_Clips builds the static list on its first call; ShowSounds_Write goes through it,
 * giving each clip a section in the bank and a WAV file of the same name. The bank text is saved
 * after the last clip has been added.
 */
#include "ShowSounds.h"

#include "IniWriter.h"
#include "SampleData.h"
#include "SoundWriter.h"

#include <cstdio>

const char* const SHOW_SOUND_BANK = "EN_ig_sounds";

// Also sets the sample count: a line of 0.8 seconds has 6400 samples and an opening of 6 seconds
// 48000.
#define SHOW_SOUND_RATE 8000
#define SHOW_SOUND_OPENING_SECONDS 6.0f // past the guide's blink at second 5
#define SHOW_SOUND_LINE_SECONDS 0.8f

// The format must take a string first and an integer second: "EN_%s_IG_Tips_%02d" with "K" and 7
// gives "EN_K_IG_Tips_07".
static std::string ShowSounds_Name(const char* pFormat, const char* pLetter, int n)
{
    char name[64];
    std::snprintf(name, sizeof(name), pFormat, pLetter, n);
    return name;
}

const std::vector<ShowSoundClip>& ShowSounds_Clips()
{
    static std::vector<ShowSoundClip> clips;
    if (!clips.empty())
        return clips;
    struct Group
    {
        const char* format;
        int count;
    };
    // Each skater's lines; n counts from 0.
    static const Group groups[] = {
        {"EN_%s_IG_Tips_%02d", 20}, {"EN_%s_IG_Compliment_%02d", 10}, {"EN_%s_IG_Missed_%02d", 11},
        {"EN_%s_CS_Show_%02d", 5},  {"EN_%s_CS_ExCongrats_%02d", 4},  {"EN_%s_CS_Practice_%02d", 3},
        {"EN_%s_TA_Show_%02d", 3},  {"EN_%s_TA_Practice_%02d", 3},
    };
    for (const char* pLetter : {"S", "K", "A"})
    {
        // Numbers 00 to 03 of each skater get the opening length.
        for (int n = 0; n < 4; n++)
            clips.push_back({ShowSounds_Name("EN_%s_IG_Intro_%02d", pLetter, n), SHOW_SOUND_OPENING_SECONDS, false});
        for (const Group& group : groups)
            for (int n = 0; n < group.count; n++)
                clips.push_back({ShowSounds_Name(group.format, pLetter, n), SHOW_SOUND_LINE_SECONDS, false});
    }
    // The numbered lines of "S" here lie past the counts used above, such as EN_S_TA_Show_03 after
    // 00 to 02, so no section name occurs twice.
    for (const char* pName :
         {"EN_S_IG_Intro_04", "EN_S_IG_Intro_06", "EN_S_PB_InGame_00", "EN_S_PB_InGame_01", "EN_S_PB_InGame_02",
          "EN_S_PB_InGame_03", "EN_S_TA_Show_03", "EN_S_TA_Practice_03", "EN_S_CM_No_00", "EN_S_CM_Yes_00",
          "EN_S_EX_Pause_03", "EN_S_EX_Pause_04", "EN_S_EX_Pause_05", "skate_01", "skate_02", "icespin_01",
          "applause_short", "applause_long_01", "applause_long_02"})
        clips.push_back({pName, SHOW_SOUND_LINE_SECONDS, false});
    // The pause prompt flashes the buttons at seconds 1, 4 and 7.
    clips.push_back({"EN_S_EX_Pause_00", 8.0f, false});
    // The one clip in the list that loops.
    clips.push_back({"sparkle_02", SHOW_SOUND_LINE_SECONDS, true});
    return clips;
}

static void ShowSounds_Write(const std::string& dataDir)
{
    IniWriter bank;
    bank.Comment("Sample data: the show's sounds; each section names a sample file.");
    // Sets the pitch below: 220 for the first clip, 5 more for each next one up to 535, then from
    // 220 again after 64 clips.
    int k = 0;
    for (const ShowSoundClip& clip : ShowSounds_Clips())
    {
        // Opens the clip's section first, so that a loop key lands in it. The clip's name is also
        // the WAV file's name.
        bank.Section(clip.name);
        if (clip.bLoop)
            bank.Key("loop", 1);
        // A different pitch for each clip, so that a recording tells them apart.
        SoundTone tone = {
            220.0 + 5.0 * (k++ % 64), (int)(clip.seconds * SHOW_SOUND_RATE), SHOW_SOUND_RATE, 1, 0.2, 200};
        const std::vector<uint8_t> file = SoundWriter_Wav(SoundWriter_Tone(tone), 1, SHOW_SOUND_RATE);
        SampleData_WriteFile(dataDir, "sounds/" + clip.name + ".wav", file.data(), file.size());
    }
    SampleData_WriteText(dataDir, std::string("sounds/") + SHOW_SOUND_BANK + ".ini", bank.Text());
}
SAMPLE_DATA_STEP("show sounds", ShowSounds_Write);

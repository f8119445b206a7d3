/*
 * Supplies the selection screen's names and sounds to the sample data. The button, picture, bank
 * and clip lists are function-local statics, filled on the first call and then handed out by
 * reference, so callers share one copy. The sound writer takes both the file names and the bank
 * sections from the clip list, which keeps them in step. The music writer builds its own track
 * list from the sample levels and derives each pitch from a track's place in it.
 */
#include "SelectionArt.h"

#include "GameDataWriter.h"
#include "ImageWriter.h"
#include "IniWriter.h"
#include "SampleData.h"
#include "SoundWriter.h"

#include <cstdio>

// Short state names keep "<button>_<state>" within the 31 characters of a type name.
static const char* const SELECTION_ART_STATES[6] = {"n", "f", "p", "s", "fs", "d"};
static const uint32_t SELECTION_ART_FILLS[6] = {ImageWriter_Rgba(70, 90, 150),   ImageWriter_Rgba(110, 130, 200),
                                                ImageWriter_Rgba(190, 190, 240), ImageWriter_Rgba(70, 150, 90),
                                                ImageWriter_Rgba(110, 200, 130), ImageWriter_Rgba(70, 70, 70)};

// A non-empty list marks it as built, so later calls return the same 46 entries in the same order.
// References to it stay valid because nothing is added after the first call.
const std::vector<SelectionArtButton>& SelectionArt_Buttons()
{
    static std::vector<SelectionArtButton> buttons;
    if (!buttons.empty())
        return buttons;
    for (const char* name : {"back", "forward", "help"})
        buttons.push_back({name, false, 0, 128, 64});
    // Buttons sharing a group number form one radio group, so a new tab belongs in this list with
    // the same group.
    for (const char* name : {"select_skater", "select_costume", "select_difficulty", "select_location",
                             "select_routine", "select_icecolour", "placeprops", "select_music"})
        buttons.push_back({name, true, SELECTION_ART_GROUP_TABS, 96, 48});
    for (const char* name : {"skater_kestine", "skater_solvie", "skater_avrine"})
        buttons.push_back({name, true, SELECTION_ART_GROUP_SKATERS, 64, 96});
    for (int level = 1; level <= 5; level++)
    {
        char name[16];
        // The precision pads to two digits, giving "level_01" to "level_05".
        std::snprintf(name, sizeof(name), "level_%.2d", level);
        buttons.push_back({name, true, SELECTION_ART_GROUP_LEVELS, 48, 96});
    }
    for (const char* name : {"scroll_left", "scroll_right"})
        buttons.push_back({name, false, 0, 32, 48});
    // Colour runs fastest: "costume_01_05" is followed by "costume_02_01", 25 buttons in all.
    for (int style = 1; style <= 5; style++)
        for (int colour = 1; colour <= 5; colour++)
        {
            char name[24];
            std::snprintf(name, sizeof(name), "costume_%.2d_%.2d", style, colour);
            buttons.push_back({name, true, SELECTION_ART_GROUP_COSTUMES, 48, 96});
        }
    return buttons;
}

// The state is used as an index without a check, so it must be 0 to 5. State 4 of "back" gives
// "back_fs"; the longest button name, "select_difficulty", reaches 20 characters with that suffix.
std::string SelectionArt_StatePicture(const std::string& button, int state)
{
    return button + "_" + SELECTION_ART_STATES[state];
}

const std::vector<SelectionArtPicture>& SelectionArt_Pictures()
{
    static const std::vector<SelectionArtPicture> pictures = {
        {"selection_scroll_00", 256, 128}, {"selection_scroll_01", 64, 128}, {"selection_mask", 64, 64}};
    return pictures;
}

const std::vector<std::string>& SelectionArt_Banks()
{
    static const std::vector<std::string> banks = {"EN_ss_sounds", "EN_es_sounds", "EN_ue_sounds", "EN_ps_sounds"};
    return banks;
}

const std::vector<std::string>& SelectionArt_Clips()
{
    // Numbered runs of lines: the pattern with first to last; a name without a number stands alone.
    static const struct
    {
        const char* pattern;
        // Both ends are included: 0 to 15 gives sixteen clips, numbered 00 to 15.
        int first, last;
    } RUNS[] = {
        {"S_SS_Intro_%.2d", 0, 6},
        {"S_PS_Intro_%.2d", 0, 5},
        {"S_ES_Intro_%.2d", 0, 4},
        {"S_UE_Intro_%.2d", 0, 3},
        {"S_PS_Idle_00", 0, 0},
        {"S_SS_Hint_%.2d", 0, 3},
        {"S_PS_Hint_%.2d", 0, 2},
        {"S_ES_Hint_03", 0, 0},
        {"S_CM_Return_00", 0, 0},
        {"S_CM_Help_00", 0, 0},
        {"S_CM_Continue_00", 0, 0},
        {"S_CM_Skate_00", 0, 0},
        {"K_PS_Select_00", 0, 0},
        {"S_PS_Select_00", 0, 0},
        {"A_PS_Select_00", 0, 0},
        {"S_ES_LocationChoice_%.2d", 0, 3},
        {"S_UE_LocationChoice_04", 0, 0},
        {"S_ES_Location_00", 0, 0},
        {"S_PS_Skater_%.2d", 0, 1},
        {"S_SS_Costume_%.2d", 0, 5},
        {"S_SS_CostumeComment_%.2d", 0, 3},
        {"K_SS_CostumeComment_%.2d", 0, 3},
        {"A_SS_CostumeComment_%.2d", 0, 3},
        // The other sections' lines, which the screen's highlights follow.
        {"S_PS_Style_%.2d", 0, 5},
        {"S_ES_Style_%.2d", 0, 2},
        {"S_PS_Routine_%.2d", 0, 15},
        {"S_SS_IceColor_%.2d", 0, 2},
        {"S_SS_Decoration_%.2d", 0, 7},
        {"S_SS_Music_%.2d", 0, 3},
    };
    static std::vector<std::string> clips;
    if (!clips.empty())
        return clips;
    // Expands the runs in table order. A pattern without a number must have equal first and last,
    // or the same name would be added several times.
    for (const auto& run : RUNS)
        for (int n = run.first; n <= run.last; n++)
        {
            std::string name = run.pattern;
            const size_t at = name.find("%.2d");
            // The "%.2d" is found and replaced as plain text, four characters long; the pattern
            // itself is never used as a format. With n = 3, "S_SS_Hint_%.2d" becomes
            // "S_SS_Hint_03".
            if (at != std::string::npos)
            {
                char number[8];
                std::snprintf(number, sizeof(number), "%.2d", n);
                name.replace(at, 4, number);
            }
            clips.push_back(name);
        }
    return clips;
}

static void SelectionArt_Write(const std::string& dataDir)
{
    // A short tone each: the screen's timing comes from the voice clock, which the tests drive.
    const SoundTone tone = {440.0, 11025 / 2, 11025, 1, 0.2, 200};
    // Encoded once, and the same bytes are written for every clip. 11025 / 2 is an integer
    // division, so the tone has 5512 samples, about half a second at 11025 Hz.
    const std::vector<uint8_t> wav = SoundWriter_Wav(SoundWriter_Tone(tone), tone.channels, tone.rate);
    for (const std::string& clip : SelectionArt_Clips())
        SampleData_WriteFile(dataDir, "sounds/EN_" + clip + ".wav", wav.data(), wav.size());
    // Each bank gets the full clip list, so a line is found whichever of the four is loaded. A
    // section name must equal its sample's file name without ".wav", hence the same "EN_" prefix
    // in both loops.
    for (const std::string& bank : SelectionArt_Banks())
    {
        IniWriter ini;
        ini.Comment("Sample data: the selection screen's lines; each section names a sample file.");
        for (const std::string& clip : SelectionArt_Clips())
            ini.Section("EN_" + clip);
        SampleData_WriteText(dataDir, "sounds/" + bank + ".ini", ini.Text());
    }
}
// The tracks the screen previews: each level's three songs and the two practice tracks, two seconds of a tone
// each, its pitch by track.
static void SelectionArt_WriteMusic(const std::string& dataDir)
{
    // The practice tracks take places 0 and 1, and the levels' songs follow from place 2.
    // Inserting a track earlier in the list shifts the pitch of those after it.
    std::vector<std::string> tracks = {"Scene_010305_Practice_01", "Scene_0204_Practice_01"};
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
        for (const std::string& track : GameDataWriter_SampleLevel(level).filenameMusic)
            tracks.push_back(track);
    for (size_t i = 0; i < tracks.size(); i++)
    {
        // Each place adds 22 Hz: the practice tracks sound at 196 and 218 Hz, and the first
        // level's first song at 240 Hz.
        const SoundTone tone = {196.0 + 22.0 * (double)i, 22050 * 2, 22050, 1, 0.2, 1000};
        const std::vector<uint8_t> file = SoundWriter_Ogg(SoundWriter_Tone(tone), tone.channels, tone.rate, 0.0f);
        SampleData_WriteFile(dataDir, "music/" + tracks[i] + ".ogg", file.data(), file.size());
    }
}
SAMPLE_DATA_STEP("selection music", SelectionArt_WriteMusic);

// Named to run after the steps of the sections' own art, so that the banks it writes are the ones kept.
SAMPLE_DATA_STEP("selection sounds", SelectionArt_Write);

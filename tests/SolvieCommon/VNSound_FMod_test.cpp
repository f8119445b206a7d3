/*
 * Runs the sound module's banks, voices and streamed music against FMOD with a mixer that the
 * tests turn by hand. A test writes its sample, bank and track files into the scratch folder,
 * calls Start, then loads, plays and mixes. Playing time passes as Mix asks for frames, so whether
 * a sound has ended depends on frame counts and not on the clock. The samples hold one constant
 * level, which lets a test compare a mixed value with a number worked out from the volume. Fatal
 * checks run in a child process through EXPECT_EXIT and leave the parent's sounds as they were.
 */
#include "VNSound_FMod.h"

#include "FileSys.h"
#include "Heap.h"
#include "IniWriter.h"
#include "SampleDataFolder.h"
#include "ScratchFolder.h"
#include "SoundWriter.h"

#include <FSoundTest.h>
#include <fsound.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// About half of full scale. Expected values are this level scaled by a volume and cut to a whole
// number, as in 16384 x 51 / 255 = 3276.
const int16_t LEVEL = 16384;

// A frequency of 0 makes a flat signal, so a mixed value does not depend on where in the sound it
// was taken.
std::vector<int16_t> Constant(int frames, int rate)
{
    SoundTone tone;
    tone.frequency = 0.0;
    tone.frames = frames;
    tone.rate = rate;
    // The amplitude is a fraction of full scale; dividing by 32767 brings the 16-bit samples back
    // to LEVEL.
    tone.amplitude = LEVEL / 32767.0;
    return SoundWriter_Tone(tone);
}

std::vector<uint8_t> ConstantWav(int frames, int rate = 22050)
{
    return SoundWriter_Wav(Constant(frames, rate), 1, rate);
}

std::vector<uint8_t> ConstantOgg(int frames, int rate = 22050)
{
    return SoundWriter_Ogg(Constant(frames, rate), 1, rate);
}

// Moves playback on by this many frames and returns what was heard. The output is interleaved
// stereo: frame n has its left value at 2n and its right value at 2n + 1.
std::vector<int16_t> Mix(int frames)
{
    std::vector<int16_t> out((size_t)frames * 2, 0);
    FSoundTest_Mix(out.data(), frames);
    return out;
}

// Silence means exactly 0 on both channels; an empty mix counts as silent.
bool AllSilent(const std::vector<int16_t>& mix)
{
    for (int16_t v : mix)
        if (v != 0)
            return false;
    return true;
}

// The count includes the folder's own "." and ".." entries and the descriptor that opendir holds,
// so it is good only for comparing with another count taken the same way. It is 0 if the folder
// cannot be opened.
int OpenFileCount()
{
    int count = 0;
    if (DIR* pFolder = opendir("/proc/self/fd"))
    {
        while (readdir(pFolder))
            count++;
        closedir(pFolder);
    }
    return count;
}

// Holds the scratch folder and the start and end of each test. Start is left to the test body
// because the files have to exist before it.
class SoundTest : public ::testing::Test
{
  protected:
    ScratchFolder scratch;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Ok());
        FSoundTest_Reset();
        FSoundTest_UseManualMixer(true);
    }
    // The sample count is read after the shutdown, which has to free the banks, and before the
    // reset of the FMOD side. A test may have shut the sound down already, so a second
    // Sound_Deinit has to be harmless.
    void TearDown() override
    {
        Sound_Deinit();
        EXPECT_EQ(FSoundTest_GetLiveSampleCount(), 0);
        FSoundTest_Reset();
    }
    // Writes the files first: the loose-file index is built once, as at start-up.
    void Start()
    {
        scratch.Start();
        Sound_Init();
    }
    // A bank file of sections, each "name" or "name:key=value,...", with a sample for each (unless no sample).
    void Bank(const std::string& bank, const std::vector<std::string>& sections, bool bSamples = true)
    {
        IniWriter ini;
        // The loader has to pass over both of these: the stray key must neither make a sound nor
        // take a slot, or the first section would not get id 1.
        ini.Line("// a comment, and a key before any section").Key("loop", 1);
        for (const std::string& section : sections)
        {
            const size_t colon = section.find(':');
            const std::string name = section.substr(0, colon);
            ini.Section(name);
            if (colon != std::string::npos)
            {
                std::string keys = section.substr(colon + 1);
                size_t start = 0;
                // Cuts the keys at the commas. For "loop=0,LoadOnUse=0" the first pair is
                // characters 0 to 5, the next search starts at 7, and the last pair ends at the
                // string's size, 18, which moves start to 19 and ends the loop.
                while (start < keys.size())
                {
                    size_t end = keys.find(',', start);
                    if (end == std::string::npos)
                        end = keys.size();
                    const std::string pair = keys.substr(start, end - start);
                    const size_t equals = pair.find('=');
                    ini.Key(pair.substr(0, equals), pair.substr(equals + 1));
                    start = end + 1;
                }
            }
            // 2000 frames at 22050 Hz last 4000 frames of the 44100 Hz mix, so a test that waits
            // for the end of a sound has to mix more than that.
            if (bSamples)
                scratch.Write("sounds/" + name + ".wav", ConstantWav(2000));
        }
        scratch.Write(bank + ".ini", ini.Text());
    }
    // Names("a", 5) gives a0 to a4, so a name's number is its distance from the bank's first id.
    std::vector<std::string> Names(const char* prefix, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; i++)
            names.push_back(std::string(prefix) + std::to_string(i));
        return names;
    }
};
} // namespace

// A bank's id is the id of its first sound, and ids start at 1 because 0 means "not found". Five
// sounds take 1 to 5 and ten more take 6 to 15, so a3 is 1 + 3 = 4 and b9 is 6 + 9 = 15.
TEST_F(SoundTest, BanksTakeTheNextFreeSlotsAndUnloadingOneFreesTheLaterOnes)
{
    Bank("first", Names("a", 5));
    Bank("second", Names("b", 10));
    Start();
    EXPECT_EQ(Sound_LoadBank("first"), 1);
    EXPECT_EQ(Sound_LoadBank("second"), 6);
    EXPECT_EQ(Sound_FindSound("A3"), 4); // without regard to case
    EXPECT_EQ(Sound_FindSound("b9"), 15);
    EXPECT_EQ(FSoundTest_GetLiveSampleCount(), 15);
    const int32 voice = Sound_Play(Sound_FindSound("b2"));
    ASSERT_NE(voice, SOUND_NO_VOICE);
    // Slots are freed from the bank's first one upwards, so the second bank goes too although only
    // the first is named. Banks therefore have to be unloaded with the latest first if the earlier
    // ones are to stay.
    Sound_UnloadBank(1);
    EXPECT_EQ(Sound_FindSound("a0"), 0);
    EXPECT_EQ(Sound_FindSound("b0"), 0);
    EXPECT_FALSE(Sound_IsVoicePlaying(voice)); // its voice went with the bank
    EXPECT_EQ(Sound_GetVoicesInUse(), 0);
    EXPECT_EQ(FSoundTest_GetLiveSampleCount(), 0);
    // Loading starts again at slot 1, where this bank began at 6 before.
    EXPECT_EQ(Sound_LoadBank("second"), 1);
}

// The banks are loaded into one stack in table order, so each expected id depends on the rows
// above it.
TEST_F(SoundTest, BankFilesAndTheirIds)
{
    Bank("nosamples", Names("gone", 3), false);
    Bank("onuse", {"late:LoadOnUse=1", "later:loadonuse=2"});
    // Key names are matched without regard to case, and a section with an unknown key still takes
    // its slot.
    Bank("keys", {"looped:LOOP=1", "plain:loop=0,LoadOnUse=0", "odd:other=5"});
    // The text starts like a wave file but holds no usable sound, so the file is found and then
    // fails to load, unlike the samples that are missing altogether.
    scratch.Write("sounds/broken.wav", std::string("RIFF....WAVE but no sound at all"));
    scratch.Write("broken.ini", std::string("[broken]\r\n"));
    Start();
    const struct
    {
        const char* bank;
        int32 id;
        int32 slots; // added
    } cases[] = {
        {NULL, -1, 0},
        {"", -1, 0},
        {"missing", -1, 0},
        // Every section's sample missing: nothing added, so no bank (its id would be the next bank's).
        {"nosamples", -1, 0},
        // Sounds loaded on use are real sounds of a real bank.
        {"onuse", 1, 2},
        {"keys", 3, 3},
        // A sample file that is no sound keeps its slot.
        {"broken", 6, 1},
    };
    // The next free slot, starting after the unused slot 0. The three banks that load move it from
    // 1 to 3, then 6, then 7, and each gets the value before its own slots are added.
    int32 slots = 1;
    for (const auto& c : cases)
    {
        EXPECT_EQ(Sound_LoadBank(c.bank), c.id) << (c.bank ? c.bank : "NULL");
        slots += c.slots;
    }
    EXPECT_EQ(slots, 7);
    // Load-on-use sounds and sounds without a sample start nothing.
    EXPECT_EQ(Sound_Play(Sound_FindSound("late")), SOUND_NO_VOICE);
    EXPECT_EQ(Sound_Play(Sound_FindSound("broken")), SOUND_NO_VOICE);
    EXPECT_EQ(Sound_GetVoicesInUse(), 0);
    // "loop" above 0 loops; 0 does not.
    const int32 looped = Sound_Play(Sound_FindSound("looped"));
    const int32 plain = Sound_Play(Sound_FindSound("plain"));
    // Five times the 4000 mixed frames that a sample lasts, so a sound that does not loop is over
    // by now.
    Mix(20000);
    EXPECT_TRUE(Sound_IsVoicePlaying(looped));
    EXPECT_FALSE(Sound_IsVoicePlaying(plain));
    // Unloading 0 or a negative id (a screen whose bank was missing) does nothing.
    Sound_UnloadBank(-1);
    Sound_UnloadBank(0);
    EXPECT_TRUE(Sound_IsVoicePlaying(looped));
    EXPECT_EQ(Sound_FindSound("late"), 1);
    // Bank 3 and the broken one above it go, while the load-on-use bank in slots 1 and 2 stays.
    Sound_UnloadBank(3);
    EXPECT_EQ(Sound_FindSound("looped"), 0);
    EXPECT_EQ(Sound_FindSound("later"), 2);
}

namespace
{
// The file system holds no names this long: hooks in front of the loose files give the sample as the cut name
// with its extension.
const char* const LONG_SAMPLE = "abcdefghijklmnopqrstuvwxyz0123456.wav";
// The hooks that were in place before the test's own. They answer for the other names while the
// test's hooks are set, and are put back afterwards.
FileSysExistsHook pLooseExists = NULL;
FileSysLoadHook pLooseLoad = NULL;

// The comparison is exact: the name has to arrive already cut to 33 characters, with the extension
// on and no folder in front. Other names go on to the loose files.
bool LongNameExists(const char* pName, int32* pLength, int32* pFlag)
{
    if (std::strcmp(pName, LONG_SAMPLE) != 0)
        return pLooseExists(pName, pLength, pFlag);
    // The length is optional here, and has to agree with what LongNameLoad returns, so both build
    // the same 100-frame sample.
    if (pLength)
        *pLength = (int32)ConstantWav(100).size();
    return true;
}

// Hands back a new block from the program's heap, which passes to the caller; nothing here frees
// it.
void* LongNameLoad(const char* pName, int32* pLength, void* pBuffer, int32 space, int32* pFlag)
{
    if (std::strcmp(pName, LONG_SAMPLE) != 0)
        return pLooseLoad(pName, pLength, pBuffer, space, pFlag);
    const std::vector<uint8_t> wav = ConstantWav(100);
    void* p = Heap_MemAlloc(wav.size());
    std::memcpy(p, wav.data(), wav.size());
    *pLength = (int32)wav.size();
    return p;
}
} // namespace

// The section name has 40 characters and 33 are kept, so the sample is also looked for under the
// cut name.
TEST_F(SoundTest, SectionNamesLongerThanTheFieldAreCut)
{
    scratch.Write("long.ini", std::string("[abcdefghijklmnopqrstuvwxyz0123456789ABCD]\r\n"));
    Start();
    // Set after Start, so that the loose-file hooks are the ones saved here and passed on to.
    pLooseExists = FileSys_SetExistsHook(LongNameExists);
    pLooseLoad = FileSys_SetLoadHook(LongNameLoad);
    EXPECT_EQ(Sound_LoadBank("long"), 1);
    // The sample is in memory once the bank is loaded, so the play below works without the hooks.
    FileSys_SetExistsHook(pLooseExists);
    FileSys_SetLoadHook(pLooseLoad);
    EXPECT_EQ(Sound_FindSound("abcdefghijklmnopqrstuvwxyz0123456"), 1);
    // A name being looked up is not cut, so the full 40 characters match nothing.
    EXPECT_EQ(Sound_FindSound("abcdefghijklmnopqrstuvwxyz0123456789ABCD"), 0);
    EXPECT_NE(Sound_Play(1), SOUND_NO_VOICE);
}

// The sequence goes up by 512 with each play and the voice number is added: 512 + 0, 1024 + 1,
// then 1536 + 0 once voice 0 is free again. A code kept from an earlier sound therefore differs
// from the new one on the same voice.
TEST_F(SoundTest, VoiceCodesAreSequencePlusVoiceAndGoStale)
{
    Bank("bank", {"long:loop=1"});
    Start();
    ASSERT_EQ(Sound_LoadBank("bank"), 1);
    const int32 first = Sound_Play(1);
    const int32 second = Sound_Play(1);
    EXPECT_EQ(first, 512);
    EXPECT_EQ(second, 1024 + 1);
    Sound_Stop(first);
    EXPECT_FALSE(Sound_IsVoicePlaying(first));
    const int32 reused = Sound_Play(1); // voice 0 again, under a new code
    EXPECT_EQ(reused, 1536);
    // The old code names voice 0 but is stale: ignored by every call.
    Sound_SetVolume(first, 0, 0);
    Sound_Stop(first);
    // Values that no volume set here would give, so an untouched output can be told from a written
    // one.
    uint8 left = 77, right = 77;
    Sound_GetVolume(first, &left, &right);
    EXPECT_EQ(left, 77);
    EXPECT_TRUE(Sound_IsVoicePlaying(reused));
    Sound_GetVolume(reused, &left, &right);
    // Still full volume, so the silence asked for through the stale code did not reach the new
    // sound.
    EXPECT_EQ(left, 255);
    // Nor does 0, "no handle", match a free voice; nor 256, nor a negative code.
    Sound_Stop(reused);
    // Voice 0 is free again here, which is the state in which a code of 0 could be taken for it.
    const int32 inUse = Sound_GetVoicesInUse();
    for (int32 code : {0, 256, -5})
    {
        Sound_Stop(code);
        EXPECT_FALSE(Sound_IsVoicePlaying(code)) << code;
        Sound_SetVolume(code, 1, 1);
    }
    EXPECT_EQ(Sound_GetVoicesInUse(), inUse);
    // Updates look only at voices in use: the count does not drift.
    for (int i = 0; i < 5; i++)
        Sound_Update();
    EXPECT_EQ(Sound_GetVoicesInUse(), inUse);
}

TEST_F(SoundTest, SixtyFifthSoundIsSkippedAndEndedVoicesAreFreed)
{
    Bank("bank", {"long:loop=1", "short"});
    Start();
    Sound_LoadBank("bank");
    std::vector<int32> codes;
    // The sound loops, so no voice comes free while the 64 are being filled.
    for (int i = 0; i < 64; i++)
        codes.push_back(Sound_Play(1));
    EXPECT_EQ(Sound_GetVoicesInUse(), 64);
    EXPECT_EQ(Sound_Play(1), SOUND_NO_VOICE);
    EXPECT_FALSE(Sound_IsVoicePlaying(SOUND_NO_VOICE));
    Sound_StopAll();
    EXPECT_EQ(Sound_GetVoicesInUse(), 0);
    for (int32 code : codes)
        EXPECT_FALSE(Sound_IsVoicePlaying(code));
    // A sound that has ended frees its voice at the next update.
    const int32 code = Sound_Play(2);
    // More than the 4000 mixed frames that the short sound lasts.
    Mix(5000);
    EXPECT_FALSE(Sound_IsVoicePlaying(code));
    EXPECT_EQ(Sound_GetVoicesInUse(), 1);
    Sound_Update();
    EXPECT_EQ(Sound_GetVoicesInUse(), 0);
}

// Left and right do not come back as set. For 100 and 50 the mean is 75: the louder side reads 75
// and the quieter one 60. Means are cut to whole numbers, so 255 and 0 give 127.
TEST_F(SoundTest, VolumeAndPanArithmetic)
{
    Bank("bank", {"long:loop=1"});
    Start();
    Sound_LoadBank("bank");
    const int32 code = Sound_Play(1);
    // Set as left and right, kept as a volume (their mean) and a pan, read back through the balance.
    const struct
    {
        int32 left, right;
        uint8 readLeft, readRight;
    } cases[] = {
        {255, 255, 255, 255}, {255, 0, 127, 0}, {0, 255, 0, 127}, {100, 50, 75, 60},
        {50, 100, 60, 75},    {0, 0, 0, 0},     {63, 63, 63, 63}, {255, 254, 254, 254},
    };
    for (const auto& c : cases)
    {
        Sound_SetVolume(code, c.left, c.right);
        uint8 left = 0, right = 0;
        Sound_GetVolume(code, &left, &right);
        EXPECT_EQ(left, c.readLeft) << c.left << "," << c.right;
        EXPECT_EQ(right, c.readRight) << c.left << "," << c.right;
        // Either side can be asked for alone, here with NULL for the left.
        Sound_GetVolume(code, NULL, &right);
    }
    // What is heard: all left at half the volume.
    Sound_SetVolume(code, 255, 0);
    const std::vector<int16_t> mix = Mix(8);
    // Entries 14 and 15 are the left and right of the eighth frame; 16384 x 127 / 255 is cut to
    // 8159.
    EXPECT_EQ(mix[14], (int16_t)(LEVEL * 127 / 255));
    EXPECT_EQ(mix[15], 0);
}

// Of the three calls to pause and the three to resume, only the pair made while the sound is
// running may reach FMOD, hence counts of 1.
TEST_F(SoundTest, PausingBeforeStartAndAfterShutdownDoesNothing)
{
    Sound_PauseAll();
    Sound_ResumeAll();
    Start();
    Sound_PauseAll();
    EXPECT_TRUE(FSOUND_GetPaused(FSOUND_ALL));
    Sound_ResumeAll();
    Sound_Deinit();
    Sound_PauseAll();
    Sound_ResumeAll();
    EXPECT_EQ(FSoundTest_GetCounters().pauseAll, 1);
    EXPECT_EQ(FSoundTest_GetCounters().resumeAll, 1);
    EXPECT_FALSE(Sound_IsInitialised());
}

// Folders whose names start with a dot and folders behind links are not entered, and names match
// without regard to case. The answer is the folder with its closing backslash, without the file
// name.
TEST_F(SoundTest, MusicIsSearchedBelowTheWorkingFolder)
{
    scratch.Write("a/b/c/Deep.OGG", ConstantOgg(4000));
    scratch.Write(".hidden/secret.ogg", ConstantOgg(4000));
    scratch.Write("x/y/both.wav", ConstantWav(1000));
    scratch.Write("both.ogg", ConstantOgg(40000));
    scratch.Write(".store/linked.ogg", ConstantOgg(4000));
    Start();
    // The link leads from a back to the top folder, so a search that followed links would go round
    // through a/up/a/up.
    ASSERT_EQ(symlink("..", "a/up"), 0); // a loop
    ASSERT_EQ(symlink("../.store", "x/link"), 0);
    char found[SOUND_PATH_SIZE];
    const struct
    {
        const char* name;
        const char* folder; // NULL: not found
    } cases[] = {
        {"deep.ogg", ".\\a\\b\\c\\"}, {"secret.ogg", NULL}, {"both.wav", ".\\x\\y\\"},
        {"BOTH.ogg", ".\\"},          {"linked.ogg", NULL}, // only behind a link
        {"nothere.ogg", NULL},
    };
    // Taken before the searches, so that a folder or file left open by one of them shows as a
    // difference.
    const int files = OpenFileCount();
    for (const auto& c : cases)
    {
        EXPECT_EQ(Sound_FindFile(".\\", c.name, found), c.folder != NULL) << c.name;
        if (c.folder)
        {
            EXPECT_STREQ(found, c.folder) << c.name;
        }
    }
    EXPECT_EQ(OpenFileCount(), files); // every probe was closed
    // A result is kept for the run: a track is looked for once.
    scratch.Write("nothere.ogg", ConstantOgg(100));
    EXPECT_FALSE(Sound_FindFile(".\\", "nothere.ogg", found));

    // ".wav" is looked for everywhere before ".ogg": the short deep wav plays, not the long ogg beside us.
    Sound_PlayStream("both", false, 0);
    EXPECT_TRUE(Sound_IsStreamPlaying());
    // The wav lasts 2000 mixed frames and the ogg 80000, so having stopped after 3000 shows which
    // one was played.
    Mix(3000);
    EXPECT_FALSE(Sound_IsStreamPlaying());
    Sound_PlayStream("DEEP", true, 0);
    EXPECT_TRUE(Sound_IsStreamPlaying());
    // The track lasts 8000 mixed frames, so this goes past its end twice.
    Mix(20000);
    EXPECT_TRUE(Sound_IsStreamPlaying()); // looping
}

TEST_F(SoundTest, MissingOrUnsafeTracksStopTheMusicAndLeaveSilence)
{
    scratch.Write("music/track.wav", ConstantWav(40000));
    scratch.Write("music/other.ogg", ConstantOgg(40000));
    Start();
    // The track does exist under music, yet a name with a folder in it starts nothing: tracks are
    // asked for by bare name.
    const char* const missing[] = {"nothere", "music/track", "music\\track", "..\\music\\track", "tr..ack", "", NULL};
    for (const char* pName : missing)
    {
        // A track has to be playing first, or the check that the bad name stopped it would pass
        // without any work done.
        Sound_PlayStream("track", true, 0);
        ASSERT_TRUE(Sound_IsStreamPlaying());
        Sound_SetStreamVolume(0); // a fade-out brought it down to change tracks
        Sound_PlayStream(pName, true, 0);
        EXPECT_FALSE(Sound_IsStreamPlaying()) << (pName ? pName : "NULL");
        // At volume 0 a track still running would be silent too; full volume makes the silence
        // below prove that it is gone.
        Sound_SetStreamVolume(255); // the fade-in finds nothing to bring back
        EXPECT_TRUE(AllSilent(Mix(500))) << (pName ? pName : "NULL");
    }
    // A failed request also closes the old stream, where Sound_StopStream leaves it open.
    EXPECT_EQ(FSoundTest_GetLiveStreamCount(), 0);
}

TEST_F(SoundTest, StreamVolumeStartPositionAndStop)
{
    // Written at the mixer's own rate, so one frame of the file is one frame of the mix.
    scratch.Write("track.wav", ConstantWav(4000, 44100));
    Start();
    EXPECT_EQ(Sound_GetStreamVolume(), 255);
    Sound_SetStreamVolume(51);
    EXPECT_EQ(Sound_GetStreamVolume(), 51);
    // The volume set before the track starts has to carry over to it.
    Sound_PlayStream("track", false, 3000);
    std::vector<int16_t> mix = Mix(2000);
    EXPECT_EQ(mix[0], (int16_t)(LEVEL * 51 / 255));
    EXPECT_EQ(mix[2 * 999], mix[0]);
    EXPECT_EQ(mix[2 * 1000], 0); // a thousand frames were left after the start position
    Sound_PlayStream("track", true, 0);
    Sound_SetStreamVolume(255);
    EXPECT_EQ(Mix(4)[0], LEVEL);
    Sound_StopStream();
    EXPECT_FALSE(Sound_IsStreamPlaying());
    EXPECT_TRUE(AllSilent(Mix(100)));
    EXPECT_EQ(FSoundTest_GetLiveStreamCount(), 1); // stopped, still open until the next track
}

TEST_F(SoundTest, SampleDataBankAndMusicLoadAndPlay)
{
    // Comes before Start, so that the index is built with the sample data in place.
    TestData_EnterSampleDataCopy();
    Start();
    // The introduction's bank and the show's.
    const struct
    {
        const char* bank;
        const std::vector<SoundSampleClip>& clips;
    } banks[] = {{SOUND_SAMPLE_BANK, SoundWriter_SampleClips()}, {SOUND_SAMPLE_INGAME_BANK, SoundWriter_IngameClips()}};
    for (const auto& b : banks)
    {
        ASSERT_GT(Sound_LoadBank(b.bank), 0) << b.bank;
        for (const SoundSampleClip& clip : b.clips)
        {
            const int32 code = Sound_Play(Sound_FindSound(clip.name));
            EXPECT_NE(code, SOUND_NO_VOICE) << clip.name;
            // Stopping each clip gives its voice back, so the number of clips is not limited by
            // the 64 voices.
            Sound_Stop(code);
        }
    }
    Sound_PlayStream(SOUND_SAMPLE_MUSIC, true, 0);
    EXPECT_TRUE(Sound_IsStreamPlaying());
    EXPECT_FALSE(AllSilent(Mix(44100)));
    ASSERT_EQ(chdir(scratch.Dir().c_str()), 0);
}

// Two sounds take ids 1 and 2, so 3 is the first id out of range. Sound 2 exists but is not the
// first of its bank, so it fails a different check as a bank id.
TEST_F(SoundTest, ChecksNameTheirConditionAndMessage)
{
    Bank("bank", {"one", "two"});
    Start();
    Sound_LoadBank("bank");
    EXPECT_EXIT(Sound_PlayV(3, 255, 255), ::testing::ExitedWithCode(1),
                "\\(soundId >= 1\\) && \\(soundId < nAllocatedSounds\\).*Sound_PlayV\\(\\) - soundId 3 is invalid");
    EXPECT_EXIT(Sound_PlayV(0, 255, 255), ::testing::ExitedWithCode(1), "soundId 0 is invalid");
    EXPECT_EXIT(Sound_UnloadBank(3), ::testing::ExitedWithCode(1),
                "bankId < nAllocatedSounds.*bankId=3 nAllocatedSounds=3");
    EXPECT_EXIT(Sound_UnloadBank(2), ::testing::ExitedWithCode(1),
                "soundStack\\[bankId\\].bIsBankFirstSound.*not a valid bank ID");
    const struct
    {
        void (*call)(int32);
        const char* message;
    } codes[] = {
        {[](int32 code) { Sound_Stop(code); }, "Sound_Stop\\(\\) - invalid voiceCode"},
        {[](int32 code) { Sound_IsVoicePlaying(code); }, "Sound_IsVoicePlaying\\(\\) - invalid voiceCode"},
        {[](int32 code) { Sound_SetVolume(code, 1, 1); }, "Sound_SetVolume\\(\\) - invalid voiceCode"},
        {[](int32 code) { Sound_GetVolume(code, NULL, NULL); }, "Sound_SetVolume\\(\\) - invalid voiceCode"},
    };
    // Sequence 512 with voice 64, one past the last voice, 63.
    for (const auto& c : codes)
        EXPECT_EXIT(c.call(512 + 64), ::testing::ExitedWithCode(1), std::string("voice < MAX_VOICES.*") + c.message);
    EXPECT_EXIT(Sound_Init(), ::testing::ExitedWithCode(1), "already initialised");
}

// Slot 0 is never given out, so 255 sounds fill the 256 slots and a single further sound is fatal.
TEST_F(SoundTest, FullStackOfSoundsIsFatal)
{
    std::vector<std::string> names = Names("s", 255);
    Bank("full", names);
    Bank("more", {"extra"});
    Start();
    EXPECT_EQ(Sound_LoadBank("full"), 1);
    EXPECT_EQ(Sound_FindSound("s254"), 255);
    EXPECT_EXIT(Sound_LoadBank("more"), ::testing::ExitedWithCode(1),
                "nAllocatedSounds < MAX_SOUNDS.*Maximum sounds \\(256\\) already allocated!");
}

/*
 * Drives the replay store through its static calls and checks what it keeps in memory and what it
 * writes to disk. A test records input steps into the temporary replay, copies it into a slot of a
 * section, saves and loads the slot files, then copies a slot back and plays it step by step. The
 * store's state is shared by all these calls, so the order matters: a section is chosen before its
 * relative slots are used, and playback is rewound after recording. Files made by a separate
 * writer serve as a second opinion on the byte layout, and calls that end the process run as death
 * tests.
 */
#include "Replay.h"

#include "Assert.h"
#include "GameData.h"
#include "GameDataScratch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// The scratch folder is a member, so it exists before SetUp runs and outlasts the test body. Death
// tests run their statement in a child process, so whatever they change in the store's memory is
// gone afterwards, while files they touch in the folder stay changed.
class ReplayStore : public ::testing::Test
{
  protected:
    GameDataScratch scratch;

    void SetUp() override
    {
        // Must come before Init, which reads the replay files. A failed ASSERT here also keeps the
        // test body from running.
        ASSERT_TRUE(scratch.Ok());
        Replay::Init();
    }

    // Records one input byte per update step into the temporary replay.
    static void Record(const std::vector<uint8_t>& inputs)
    {
        for (uint8_t input : inputs)
        {
            // The count of 0 does not matter, as the store counts the steps itself.
            ReplayPacket packet = {input, {0, 0, 0}, 0};
            Replay::SetNextPacket(&packet);
        }
    }
    // Plays steps update steps back; the caller's packet persists between steps, as the skater's does.
    static std::vector<uint8_t> Play(int steps)
    {
        std::vector<uint8_t> inputs;
        // 0xEE is a marker that no recording here uses. If GetNextPacket left the packet untouched
        // past the end of a recording, 0xEE or the last input would show up instead of the
        // expected 0.
        ReplayPacket packet = {0xEE, {0, 0, 0}, 0};
        for (int i = 0; i < steps; i++)
        {
            Replay::GetNextPacket(&packet);
            inputs.push_back(packet.input);
        }
        return inputs;
    }
    // A slot counts as used when its name is not empty, so writing a name is enough to occupy it.
    // The copy has no length check: pName must fit the header's name field with its terminator.
    static void Use(int32 section, int32 slot, const char* pName)
    {
        std::strcpy(Replay::GetSlotHeader(section, slot)->name, pName);
    }
};

TEST_F(ReplayStore, RecordingPacksRunsOfOneInput)
{
    // Six steps become three runs: 5 for three steps, 0 for two, 5 for one. The second run of 5 is
    // not merged with the first, and the packet index stays on the last run written, 2.
    Record({5, 5, 5, 0, 0, 5});
    const ReplayPacket* pPackets = Replay::GetTemporaryPackets();
    EXPECT_EQ(2, Replay::GetPacketIndex());
    const uint32 expected[3][2] = {{5, 3}, {0, 2}, {5, 1}};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(expected[i][0], pPackets[i].input) << i;
        EXPECT_EQ(expected[i][1], pPackets[i].count) << i;
    }
    // A count of 0 marks the end of the recording, so the packet after the last run must still be
    // empty.
    EXPECT_EQ(0u, pPackets[3].count);

    Replay::ResetPlayback();
    std::vector<uint8_t> played = Play(20);
    std::vector<uint8_t> expectedPlay = {5, 5, 5, 0, 0, 5};
    expectedPlay.resize(20, 0);
    EXPECT_EQ(expectedPlay, played) << "then 0 for every later step";
}

// The second packet differs in its reserved bytes but has the same input, so it only lengthens the
// run. The reserved bytes come from the packet that opened the run, while its count of 99 is
// replaced by the store's own, which ends at 2.
TEST_F(ReplayStore, OnlyTheInputByteStartsANewRunAndTheWholePacketIsKept)
{
    ReplayPacket first = {3, {7, 7, 7}, 99};
    Replay::SetNextPacket(&first);
    ReplayPacket same = {3, {1, 1, 1}, 0};
    Replay::SetNextPacket(&same);
    const ReplayPacket* pPackets = Replay::GetTemporaryPackets();
    EXPECT_EQ(0, Replay::GetPacketIndex());
    EXPECT_EQ(2u, pPackets[0].count);
    EXPECT_EQ(7, pPackets[0].reserved[0]);
}

TEST_F(ReplayStore, EmptyRecordingPlaysBackAsInputZero)
{
    // No ResetPlayback is needed here, because Init in SetUp leaves the playback at the start.
    EXPECT_EQ(std::vector<uint8_t>(5, 0), Play(5));
}

TEST_F(ReplayStore, FullRecordingGrowsItsLastRunAndPlaysZeroAfterIt)
{
    std::vector<uint8_t> inputs;
    // The inputs alternate 1, 2, 1, 2, so each step opens a new run until the packets are used up.
    // The last packet is opened by step MAX_REPLAY_PACKETS - 1 and then absorbs the 50 steps after
    // it, whatever their input, which gives its count of 51.
    for (int i = 0; i < MAX_REPLAY_PACKETS + 50; i++)
        inputs.push_back((uint8_t)(i % 2 + 1));
    Record(inputs); // every step changes the input: more runs than packets
    const ReplayPacket* pPackets = Replay::GetTemporaryPackets();
    EXPECT_EQ(MAX_REPLAY_PACKETS - 1, Replay::GetPacketIndex());
    EXPECT_EQ(1u, pPackets[MAX_REPLAY_PACKETS - 2].count);
    EXPECT_EQ(51u, pPackets[MAX_REPLAY_PACKETS - 1].count) << "the last run takes every later step";

    Replay::ResetPlayback();
    std::vector<uint8_t> played = Play(MAX_REPLAY_PACKETS + 50 + 10);
    for (int i = 0; i < MAX_REPLAY_PACKETS - 1; i++)
        ASSERT_EQ(inputs[i], played[i]) << i;
    // The absorbed steps play back as the input that opened the last run, so a recording that is
    // too long loses its changes of input at the end but keeps its length.
    for (int i = MAX_REPLAY_PACKETS - 1; i < MAX_REPLAY_PACKETS + 50; i++)
        ASSERT_EQ(inputs[MAX_REPLAY_PACKETS - 1], played[i]) << i;
    for (int i = MAX_REPLAY_PACKETS + 50; i < (int)played.size(); i++)
        ASSERT_EQ(0, played[i]) << i;
}

TEST_F(ReplayStore, NullPacketPointersAreFatal)
{
    EXPECT_EXIT(Replay::SetNextPacket(NULL), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(pPacket\\)\nReplay::SetNextPacket was passed a NULL packet pointer");
    EXPECT_EXIT(Replay::GetNextPacket(NULL), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(pPacket\\)\nReplay::GetNextPacket was passed a NULL packet pointer");
}

// A relative slot is a position among the used slots of the current section; an absolute slot is
// the real index. With slots 1, 4 and 7 used, relative 0, 1 and 2 stand for absolute 1, 4 and 7.
// The replay in section 3 must not be counted.
TEST_F(ReplayStore, RelativeSlotsCountUsedSlotsFromSlotZero)
{
    Replay::SetCurrentSection(4);
    Use(4, 1, "One");
    Use(4, 4, "Four");
    Use(4, 7, "Seven");
    Use(3, 0, "OtherSection");
    EXPECT_EQ(3, Replay::CountUsedSlots());
    EXPECT_EQ(7, Replay::GetAbsoluteSlot(2));
    EXPECT_EQ(Replay::GetSlotHeader(4, 7), Replay::GetHeader(2));
    EXPECT_STREQ("One", Replay::GetHeader(0)->name);
    // GetHeader answers an out-of-range relative slot with NULL, whereas SetCurrentSlot and
    // GetAbsoluteSlot end the process for one.
    EXPECT_EQ(NULL, Replay::GetHeader(3));
    EXPECT_EQ(NULL, Replay::GetHeader(-1));
    Replay::SetCurrentSlot(1);
    EXPECT_EQ(4, Replay::GetCurrentAbsoluteSlot());
    EXPECT_EQ(1, Replay::GetCurrentRelativeSlot());

    EXPECT_EXIT(Replay::SetCurrentSlot(3), ::testing::ExitedWithCode(1),
                "The function calling Replay::SetCurrentSlot\\(\\)\nrequested an invalid relative replay slot");
    EXPECT_EXIT(Replay::GetAbsoluteSlot(5), ::testing::ExitedWithCode(1),
                "The function calling Replay::GetAbsoluteSlot\\(\\)\nrequested an invalid relative replay slot");
    // An absolute slot may be selected while it is empty, but it then has no relative position:
    // slot 5 is unused here, so asking for one is fatal.
    Replay::SetCurrentAbsoluteSlot(5);
    EXPECT_EXIT(Replay::GetCurrentRelativeSlot(), ::testing::ExitedWithCode(1),
                "The function calling Replay::GetCurrentRelativeSlot\\(\\)\nrequested an invalid relative replay slot");
}

TEST_F(ReplayStore, StoreTemporaryTakesTheFirstFreeSlot)
{
    Replay::SetCurrentSection(2);
    Use(2, 0, "Zero");
    Use(2, 1, "One");
    // Packs into two runs, 9 for two steps and 1 for one, which are the packets looked for in the
    // slot below.
    Record({9, 9, 1});
    std::strcpy(Replay::GetTemporaryHeader()->name, "Temp");
    EXPECT_EQ(2, Replay::StoreTemporary());
    EXPECT_EQ(2, Replay::GetCurrentAbsoluteSlot());
    // The temporary replay's name does not end up in the slot. The name's first byte is set to 1
    // instead, which makes the slot count as used until the caller writes a real name.
    EXPECT_EQ(1, Replay::GetSlotHeader(2, 2)->name[0]) << "marked used, for the caller to name";
    EXPECT_EQ(2u, Replay::GetSlotPackets(2, 2)[0].count);
    EXPECT_EQ(1, Replay::GetSlotPackets(2, 2)[1].input);

    Replay::SetCurrentAbsoluteSlot(0);
    Replay::DeleteCurrentSlot();
    EXPECT_EQ(0, Replay::StoreTemporary()) << "the deleted slot is free again";

    for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
        Use(2, slot, "Full");
    // With the section full, storing returns -1 and must leave the selection alone. Slot 6 is
    // selected so that a change to 0 or -1 would be noticed.
    Replay::SetCurrentAbsoluteSlot(6);
    EXPECT_EQ(-1, Replay::StoreTemporary());
    EXPECT_EQ(6, Replay::GetCurrentAbsoluteSlot());
}

TEST_F(ReplayStore, RecordedShowStoredSavedAndLoadedPlaysTheSameInput)
{
    std::vector<uint8_t> inputs;
    // Gives runs of uneven length, some without input. Steps 0 to 6 are 0, steps 7 to 12 are 1, 13
    // to 25 are 2, 26 to 34 are 4, and step 35 starts the next stretch of 0.
    for (int i = 0; i < 3000; i++)
        inputs.push_back((uint8_t)((i / 7) % 5 == 0 ? 0 : 1 << ((i / 13) % 8)));
    Replay::SetCurrentSection(6);
    // Occupies slot 0, so that the show goes to slot 1 and is relative slot 1 as well.
    Use(6, 0, "Earlier");
    Replay::ClearTemporary();
    Record(inputs);
    EXPECT_EQ(1, Replay::StoreTemporary());
    std::strcpy(Replay::GetHeader(1)->name, "Gala");
    PlayerData_InitNew(&Replay::GetHeader(1)->player, "Skater", 6);
    Replay::SaveAll();
    // Both the slots and the temporary replay are emptied, so that what is played below can only
    // come from the files. The current section stays 6 throughout, as the count after loading
    // relies on it.
    Replay::ClearAll();
    Replay::ClearTemporary();
    Replay::LoadAll();

    ASSERT_EQ(2, Replay::CountUsedSlots());
    Replay::SetCurrentSlot(1);
    Replay::LoadCurrentSlot();
    Replay::ResetPlayback();
    EXPECT_STREQ("Gala", Replay::GetTemporaryHeader()->name);
    std::vector<uint8_t> played = Play((int)inputs.size() + 3);
    inputs.resize(inputs.size() + 3, 0);
    EXPECT_EQ(inputs, played);
}

// After loading, memory is what counts: a changed file has no effect on LoadCurrentSlot, and
// copying a deleted slot empties the temporary replay even though a file for that slot is still on
// disk.
TEST_F(ReplayStore, WatchingCopiesTheSlotFromMemoryWithoutReadingTheFiles)
{
    Replay::SetCurrentSection(1);
    Use(1, 3, "Kept");
    Replay::GetSlotPackets(1, 3)[0] = {4, {0, 0, 0}, 2};
    Replay::SaveAll();
    // A different recording on disk, and the slot deleted in memory afterwards.
    GameDataWriterProfile profile;
    scratch.Write(Replay::GetFileName(1, 3), GameDataWriter_Replay("OnDisk", profile, {{8, 8}}));
    Replay::SetCurrentAbsoluteSlot(3);
    Replay::LoadCurrentSlot();
    EXPECT_STREQ("Kept", Replay::GetTemporaryHeader()->name);
    EXPECT_EQ(4, Replay::GetTemporaryPackets()[0].input);

    Replay::DeleteCurrentSlot();
    Replay::LoadCurrentSlot();
    EXPECT_EQ(0, Replay::GetTemporaryHeader()->name[0]);
    EXPECT_EQ(0, Replay::CountUsedSlots()) << "a deleted replay does not come back";
}

TEST_F(ReplayStore, AllHundredFilesRoundTrip)
{
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
    {
        for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
        {
            ReplayHeader* pHeader = Replay::GetSlotHeader(section, slot);
            std::snprintf(pHeader->name, REPLAY_NAME_SIZE, "Show %d-%d", section, slot);
            PlayerData_InitNew(&pHeader->player, "Skater", section);
            pHeader->player.skater = slot % 3;
            ReplayPacket* pPackets = Replay::GetSlotPackets(section, slot);
            for (int32 i = 0; i <= slot; i++)
                pPackets[i] = {(uint8)(section * 16 + i), {0, 0, 0}, (uint32)(100 * section + slot + i + 1)};
            // The last packet is filled although the ones before it are empty. A save or load that
            // stopped at the first count of 0 would lose it.
            pPackets[MAX_REPLAY_PACKETS - 1] = {0x7F, {0, 0, 0}, 5};
        }
    }
    Replay::SaveAll();
    // 37116 bytes are a header of 4348 and 4096 packets of 8, so a file has the same size however
    // short its recording is.
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
        for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
            ASSERT_EQ(37116u, scratch.Read(Replay::GetFileName(section, slot)).size());
    EXPECT_EQ(100, (int)std::distance(std::filesystem::directory_iterator(scratch.Dir() + "/Replays"),
                                      std::filesystem::directory_iterator()))
        << "no temporary file left";

    // One file against the writer's bytes.
    GameDataWriterProfile profile;
    profile.name = "Skater";
    profile.replaySection = 6;
    profile.skater = 2;
    std::vector<GameDataWriterRun> runs;
    for (int i = 0; i <= 5; i++)
        runs.push_back({(uint8_t)(6 * 16 + i), (uint32_t)(600 + 5 + i + 1)});
    // For section 6, slot 5 the runs are inputs 96 to 101 with counts 606 to 611, and the skater
    // is 5 % 3 = 2. The writer places runs one after another, so the lone last packet is patched
    // in by hand: input at its first byte, count four bytes later.
    std::vector<uint8_t> expected = GameDataWriter_Replay("Show 6-5", profile, runs);
    expected[4348 + 8 * 4095] = 0x7F;
    expected[4348 + 8 * 4095 + 4] = 5;
    EXPECT_EQ(expected, scratch.Read("Replays/REPLAY06_05.DAT"));

    std::vector<ReplayHeader> headers;
    std::vector<std::vector<ReplayPacket>> packets;
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
        for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
        {
            // Copies by value, because ClearAll empties the store's own headers and packets in
            // place.
            headers.push_back(*Replay::GetSlotHeader(section, slot));
            ReplayPacket* p = Replay::GetSlotPackets(section, slot);
            packets.emplace_back(p, p + MAX_REPLAY_PACKETS);
        }
    Replay::ClearAll();
    ASSERT_EQ(0, Replay::GetSlotHeader(9, 9)->name[0]);
    Replay::LoadAll();
    int n = 0;
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
        for (int32 slot = 0; slot < REPLAY_SLOTS; slot++, n++)
        {
            ASSERT_EQ(0, std::memcmp(&headers[n], Replay::GetSlotHeader(section, slot), sizeof(ReplayHeader))) << n;
            ASSERT_EQ(0, std::memcmp(packets[n].data(), Replay::GetSlotPackets(section, slot),
                                     sizeof(ReplayPacket) * MAX_REPLAY_PACKETS))
                << n;
        }
}

TEST_F(ReplayStore, WriterMadeReplayLoadsAndPlays)
{
    GameDataWriterProfile profile;
    profile.name = std::string(32, 'N');
    profile.skater = 1;
    profile.mode = 1;
    profile.replaySection = 5;
    scratch.Write("Replays/REPLAY05_02.DAT", GameDataWriter_Replay("Gala", profile, {{1, 3}, {0, 1}, {16, 2}}));
    Replay::LoadAll();
    Replay::SetCurrentSection(5);
    ASSERT_EQ(1, Replay::CountUsedSlots());
    ReplayHeader* pHeader = Replay::GetHeader(0);
    EXPECT_STREQ("Gala", pHeader->name);
    EXPECT_EQ(std::string(32, 'N'), pHeader->player.name);
    EXPECT_EQ(1, pHeader->player.skater);
    EXPECT_EQ(1, pHeader->player.mode);
    Replay::SetCurrentSlot(0);
    Replay::LoadCurrentSlot();
    Replay::ResetPlayback();
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 0, 16, 16, 0, 0}), Play(8));
}

// Values out of range are replaced on load: the skater and the ice colour set by 0, the prop by
// -1. Fields that are not used from a replay's copy of the profile, such as its section of 42,
// pass through unchanged, so saving does not alter them on disk.
TEST_F(ReplayStore, ProfileInAReplayHeaderIsRepairedAndItsUnusedFieldsWrittenBackAsRead)
{
    GameDataWriterProfile profile;
    profile.name = "Odd";
    profile.skater = 7;
    profile.iceColourSet = 99;
    profile.props[1][2][3] = 1000;
    profile.props[2][4][19] = 1000; // the block nothing reads
    profile.replaySection = 42;     // a copy's section is never read
    profile.heardPrompts = 5;
    std::vector<uint8_t> file = GameDataWriter_Replay("Odd", profile, {{1, 1}});
    scratch.Write("Replays/REPLAY08_00.DAT", file);
    Replay::LoadAll();
    const PlayerData& player = Replay::GetSlotHeader(8, 0)->player;
    EXPECT_EQ(0, player.skater);
    EXPECT_EQ(0, player.iceColourSet);
    EXPECT_EQ(-1, player.props[1][2][3]);
    EXPECT_EQ(1000, player.props[2][4][19]);
    EXPECT_EQ(42, player.replaySection);
    EXPECT_EQ(5u, player.heardPrompts);
    EXPECT_STREQ("Odd", Replay::GetSlotHeader(8, 0)->name);

    // Changes the name in memory to "Edd", which shows that the file read below was written by
    // this save.
    Replay::GetSlotHeader(8, 0)->name[0] = 'E';
    Replay::SaveAll();
    GameDataWriterProfile repaired = profile;
    repaired.skater = 0;
    repaired.iceColourSet = 0;
    repaired.props[1][2][3] = -1;
    EXPECT_EQ(GameDataWriter_Replay("Edd", repaired, {{1, 1}}), scratch.Read("Replays/REPLAY08_00.DAT"));
}

TEST_F(ReplayStore, ReplayNameOf32CharactersIsTerminatedInMemoryAndKeptOnDisk)
{
    std::vector<uint8_t> file = GameDataWriter_Replay(std::string(32, 'R'), GameDataWriterProfile(), {{1, 1}});
    scratch.Write("Replays/REPLAY00_00.DAT", file);
    Replay::LoadAll();
    EXPECT_EQ(std::string(32, 'R'), Replay::GetSlotHeader(0, 0)->name);
    Replay::SaveAll();
    EXPECT_EQ(file, scratch.Read("Replays/REPLAY00_00.DAT"));
}

// The version is checked before the header size, and slot files and the temporary replay have
// messages of their own. The expected texts are regular expressions, hence the escaped brackets
// and dots.
TEST_F(ReplayStore, WrongVersionOrHeaderSizeKeepTheirFatalMessages)
{
    GameDataWriterProfile profile;
    scratch.Write("Replays/REPLAY03_04.DAT", GameDataWriter_Replay("Old", profile, {{1, 1}}, 3));
    EXPECT_EXIT(Replay::LoadAll(), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(header\\[section\\]\\[slot\\]\\.version == REPLAY_VERSION\\)\n"
                "Error: Replay file is too old, or corrupt\\.");
    scratch.Write("Replays/REPLAY03_04.DAT", GameDataWriter_Replay("Wide", profile, {{1, 1}}, 4, 4352));
    EXPECT_EXIT(Replay::LoadAll(), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(header\\[section\\]\\[slot\\]\\.size == REPLAYHEADERSIZE\\)\n"
                "Error: Replay header size has changed since this replay was recorded\n"
                "This replay needs to be re-recorded\\.");
    // A short file with an old header still names the old version.
    std::vector<uint8_t> shortOld = GameDataWriter_Replay("Old", profile, {{1, 1}}, 3);
    // 5000 bytes hold the whole header but few packets. The version check must come first, or the
    // file would be accepted as one merely cut short.
    shortOld.resize(5000);
    scratch.Write("Replays/REPLAY03_04.DAT", shortOld);
    EXPECT_EXIT(Replay::LoadAll(), ::testing::ExitedWithCode(1), "Error: Replay file is too old, or corrupt\\.");

    scratch.Write("intro.dat", GameDataWriter_Replay("Intro", profile, {{1, 1}}, 2));
    EXPECT_EXIT(Replay::LoadTemporary("Intro.dat"), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(tempHeader\\.version == REPLAY_VERSION\\)\n"
                "Error: Temporary replay file is too old, or corrupt\\.");
    scratch.Write("intro.dat", GameDataWriter_Replay("Intro", profile, {{1, 1}}, 4, 100));
    EXPECT_EXIT(Replay::LoadTemporary("Intro.dat"), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(tempHeader\\.size == REPLAYHEADERSIZE\\)\n"
                "Error: Temporary replay header size has changed since this replay was recorded\n"
                "This replay needs to be re-recorded\\.");
}

TEST_F(ReplayStore, OldReplayFileEndsTheStartWithoutBeingWrittenOver)
{
    std::vector<uint8_t> old = GameDataWriter_Replay("Old", GameDataWriterProfile(), {{1, 1}}, 3);
    scratch.Write("Replays/REPLAY00_01.DAT", old);
    // If Init accepted the old file, Deinit would save over it and the child would leave with code
    // 0, failing the expectation. The file is compared afterwards in the parent, since the child's
    // file changes would be visible there.
    EXPECT_EXIT(
        {
            Replay::Init();
            Replay::Deinit();
            _exit(0);
        },
        ::testing::ExitedWithCode(1), "Error: Replay file is too old, or corrupt\\.");
    EXPECT_EQ(old, scratch.Read("Replays/REPLAY00_01.DAT"));
}

namespace
{
// A replay with 3,000 distinct packets, so that a cut anywhere in them shows.
std::vector<uint8_t> ReplayTest_LongReplay(const std::string& name)
{
    std::vector<GameDataWriterRun> runs;
    for (uint32_t i = 0; i < 3000; i++)
        runs.push_back({(uint8_t)(i % 255 + 1), i + 1});
    return GameDataWriter_Replay(name, GameDataWriterProfile(), runs);
}
} // namespace

TEST_F(ReplayStore, FileCutInsideItsPacketsKeepsTheWholePacketsItHoldsAndIsWrittenBackWhole)
{
    const std::vector<uint8_t> whole = ReplayTest_LongReplay("Cut");
    // A copy cut off, with no packet, and inside a packet.
    for (size_t cut : {(size_t)20000, (size_t)REPLAYHEADERSIZE, (size_t)REPLAYHEADERSIZE + 8 * 3 + 5})
    {
        std::vector<uint8_t> file(whole.begin(), whole.begin() + cut);
        scratch.Write("Replays/REPLAY07_07.DAT", file);
        Replay::Init();
        const size_t held = (cut - REPLAYHEADERSIZE) / REPLAY_PACKET_SIZE;
        EXPECT_STREQ("Cut", Replay::GetSlotHeader(7, 7)->name) << cut;
        const ReplayPacket* pPackets = Replay::GetSlotPackets(7, 7);
        // Packets past the cut must read as 0, which also shows that nothing remains from the
        // longer file of an earlier round.
        for (size_t i = 0; i < MAX_REPLAY_PACKETS; i++)
        {
            const uint32_t count = i < held ? (uint32_t)i + 1 : 0;
            ASSERT_EQ(count, pPackets[i].count) << cut << " packet " << i;
        }
        Replay::Deinit(); // the quit
        // The file written back has full size again: the whole packets are kept, and the bytes of
        // a packet cut in two are replaced by zeros.
        std::vector<uint8_t> expected(whole.begin(), whole.begin() + REPLAYHEADERSIZE + held * REPLAY_PACKET_SIZE);
        expected.resize(REPLAY_FILE_SIZE, 0);
        EXPECT_EQ(expected, scratch.Read("Replays/REPLAY07_07.DAT")) << cut;
    }
}

TEST_F(ReplayStore, FileShorterThanItsHeaderStaysAsItIsUntilItsSlotIsStoredIntoOrItsSectionCleared)
{
    std::vector<uint8_t> stub = ReplayTest_LongReplay("Stub");
    stub.resize(REPLAYHEADERSIZE - 1);
    scratch.Write("Replays/REPLAY07_07.DAT", stub);
    scratch.Write("Replays/REPLAY03_03.DAT", std::vector<uint8_t>(stub.begin(), stub.begin() + 100));
    // A file that cannot be read: a folder in its place.
    std::filesystem::create_directories(scratch.Dir() + "/Replays/REPLAY03_04.DAT");
    // Unlike a missing file, which leaves its slot alone, one too short for a header empties the
    // slot. This name must therefore be gone after LoadAll.
    Use(7, 7, "Before");
    Replay::LoadAll();
    EXPECT_EQ(0, Replay::GetSlotHeader(7, 7)->name[0]);
    EXPECT_EQ(REPLAY_VERSION, (int)Replay::GetSlotHeader(7, 7)->version);
    EXPECT_EQ(0, Replay::GetSlotHeader(3, 4)->name[0]);

    // Every save skips it: after a profile is removed, after a replay is stored in another slot.
    scratch.Write("Game.dat", GameDataWriter_GameDat(0, {GameDataScratch_Profile("A", 0)}));
    scratch.InitGameData();
    GameData::RemovePlayer(0, -1);
    EXPECT_EQ(stub, scratch.Read("Replays/REPLAY07_07.DAT"));
    Replay::SetCurrentSection(7);
    // Fills the slots around 7, so that slot 7 is the first free one when section 7 is stored into
    // further down.
    for (int32 slot = 0; slot < 7; slot++)
        Use(7, slot, "Used");
    Use(7, 8, "Used");
    Replay::SetCurrentSection(5);
    Record({1, 1, 2});
    EXPECT_EQ(0, Replay::StoreTemporary());
    Replay::SaveAll();
    EXPECT_EQ(stub, scratch.Read("Replays/REPLAY07_07.DAT"));
    EXPECT_EQ(100u, scratch.Read("Replays/REPLAY03_03.DAT").size());
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Dir() + "/Replays/REPLAY03_04.DAT"));

    // Storing into its slot, or clearing its section, writes it again.
    Replay::SetCurrentSection(7);
    // The temporary replay still holds 1, 1, 2 from above, as storing copies it and does not empty
    // it.
    EXPECT_EQ(7, Replay::StoreTemporary());
    Replay::ClearSection(3);
    Replay::Deinit();
    std::vector<uint8_t> stored = scratch.Read("Replays/REPLAY07_07.DAT");
    ASSERT_EQ((size_t)REPLAY_FILE_SIZE, stored.size());
    // The stored recording: input 1 for two steps, then 2 for one.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}),
              std::vector<uint8_t>(stored.begin() + REPLAYHEADERSIZE, stored.begin() + REPLAYHEADERSIZE + 16));
    EXPECT_EQ((size_t)REPLAY_FILE_SIZE, scratch.Read("Replays/REPLAY03_03.DAT").size());
}

TEST_F(ReplayStore, MissingFileLeavesItsSlotAsItWas)
{
    Use(2, 2, "InMemory");
    Replay::LoadAll();
    EXPECT_STREQ("InMemory", Replay::GetSlotHeader(2, 2)->name);
}

TEST_F(ReplayStore, SavingMakesTheMissingFolderAndUsesOneOfAnyCase)
{
    ASSERT_FALSE(scratch.Exists("Replays"));
    Use(0, 0, "Made");
    Replay::SaveAll();
    EXPECT_EQ(37116u, scratch.Read("Replays/REPLAY00_00.DAT").size());
    Replay::ClearAll();
    Replay::LoadAll();
    EXPECT_STREQ("Made", Replay::GetSlotHeader(0, 0)->name);

    std::filesystem::rename(scratch.Dir() + "/Replays", scratch.Dir() + "/rePLAYS");
    std::filesystem::rename(scratch.Dir() + "/rePLAYS/REPLAY00_00.DAT", scratch.Dir() + "/rePLAYS/replay00_00.dat");
    Replay::ClearAll();
    Replay::LoadAll();
    EXPECT_STREQ("Made", Replay::GetSlotHeader(0, 0)->name) << "folder and file found without regard to case";
    Use(0, 0, "Again");
    Replay::SaveAll();
    // The save must write into the folder and file found under the other spelling. Creating the
    // usual names beside them would leave two copies of a replay on a case-sensitive file system.
    EXPECT_FALSE(scratch.Exists("Replays"));
    EXPECT_FALSE(scratch.Exists("rePLAYS/REPLAY00_00.DAT"));
    EXPECT_EQ(37116u, scratch.Read("rePLAYS/replay00_00.dat").size());
}

TEST_F(ReplayStore, FolderThatCannotBeMadeSkipsTheSaveSilently)
{
    scratch.Write("Replays", std::string("a file in the way"));
    Use(0, 0, "Nowhere");
    Replay::SaveAll();
    EXPECT_EQ(std::string("a file in the way").size(), scratch.Read("Replays").size());
    EXPECT_STREQ("Nowhere", Replay::GetSlotHeader(0, 0)->name);
}

// The child is killed at the very start, at 4348, where the header ends, and at 20000, among the
// packets. At none of these points may the file under its real name have changed, so new contents
// must not be written directly into it.
TEST_F(ReplayStore, InterruptedSaveLeavesEachPreviousFileWhole)
{
    Use(0, 0, "First");
    Replay::SaveAll();
    std::vector<uint8_t> before = scratch.Read("Replays/REPLAY00_00.DAT");
    Use(0, 0, "Second");
    for (int32 after : {0, 4348, 20000})
    {
        EXPECT_EXIT(
            {
                GameData_TestSetSaveFault(GAMEDATA_FAULT_KILL, after);
                Replay::SaveAll();
            },
            ::testing::KilledBySignal(SIGKILL), "")
            << after;
        EXPECT_EQ(before, scratch.Read("Replays/REPLAY00_00.DAT")) << after;
    }
    Replay::ClearAll();
    Replay::LoadAll();
    EXPECT_STREQ("First", Replay::GetSlotHeader(0, 0)->name);

    // A failed write is skipped, keeping the old file.
    Use(0, 0, "Third");
    GameData_TestSetSaveFault(GAMEDATA_FAULT_FAIL, 10);
    Replay::SaveAll();
    // This fault was set in the test's own process, unlike the ones set in the children, and would
    // otherwise carry over into later saves.
    GameData_TestSetSaveFault(GAMEDATA_FAULT_NONE, 0);
    EXPECT_EQ(before, scratch.Read("Replays/REPLAY00_00.DAT"));
}

// Loading replaces the header and packets but not the position reached by playing, so a caller has
// to rewind before playing the new replay. The index is compared before and after without assuming
// its value.
TEST_F(ReplayStore, IntroIsLoadedWithoutRegardToCaseAndKeepsThePlaybackPosition)
{
    scratch.Write("INTRO.DAT",
                  GameDataWriter_Replay("Intro", GameDataWriterProfile(), GameDataWriter_SampleIntroRuns()));
    Record({1, 2, 3});
    Replay::ResetPlayback();
    Play(2);
    int32 index = Replay::GetPacketIndex();
    Replay::LoadTemporary(REPLAY_INTRO_FILE);
    EXPECT_EQ(index, Replay::GetPacketIndex());
    EXPECT_STREQ("Intro", Replay::GetTemporaryHeader()->name);
    Replay::ResetPlayback();
    std::vector<GameDataWriterRun> runs = GameDataWriter_SampleIntroRuns();
    std::vector<uint8_t> expected;
    // Unpacks the runs into one input per step, the form in which Play returns them.
    for (const GameDataWriterRun& run : runs)
        expected.insert(expected.end(), run.count, run.input);
    EXPECT_EQ(expected, Play((int)expected.size()));

    Replay::LoadTemporary("Missing.dat"); // nothing happens
    EXPECT_STREQ("Intro", Replay::GetTemporaryHeader()->name);
}

TEST_F(ReplayStore, ShortIntroIsReadAsASlotIs)
{
    const std::vector<uint8_t> whole = ReplayTest_LongReplay("Intro");
    struct Case
    {
        size_t size;
        const char* name;   // the temporary header's name afterwards
        uint32_t lastCount; // the count of packet 580
    } cases[] = {
        {9000, "Intro", 581},          // 581 whole packets
        {REPLAYHEADERSIZE - 1, "", 0}, // no whole header: emptied
    };
    for (const Case& c : cases)
    {
        Record({1, 1});
        scratch.Write("Intro.dat", std::vector<uint8_t>(whole.begin(), whole.begin() + c.size));
        Replay::LoadTemporary("Intro.dat");
        EXPECT_STREQ(c.name, Replay::GetTemporaryHeader()->name) << c.size;
        EXPECT_EQ(c.lastCount, Replay::GetTemporaryPackets()[580].count) << c.size;
        EXPECT_EQ(0u, Replay::GetTemporaryPackets()[581].count) << c.size;
    }
}

// Rewinding covers both the packet index and the repeat count within a run. The header is emptied
// but keeps a valid version and size.
TEST_F(ReplayStore, ClearTemporaryEmptiesAndRewinds)
{
    Record({1, 2, 3});
    Play(2);
    Replay::ClearTemporary();
    EXPECT_EQ(0, Replay::GetPacketIndex());
    EXPECT_EQ(0, Replay::GetRepeatCount());
    EXPECT_EQ(0u, Replay::GetTemporaryPackets()[0].count);
    EXPECT_EQ((uint32)REPLAY_VERSION, Replay::GetTemporaryHeader()->version);
    EXPECT_EQ((uint32)REPLAYHEADERSIZE, Replay::GetTemporaryHeader()->size);
}

// Sections 0, 1 and 3 are held, so the gap at 2 is found rather than the next number after the
// highest.
TEST_F(ReplayStore, FreeSectionIsTheLowestNoProfileHolds)
{
    scratch.Write("Game.dat",
                  GameDataWriter_GameDat(0, {GameDataScratch_Profile("A", 0), GameDataScratch_Profile("B", 1),
                                             GameDataScratch_Profile("C", 3)}));
    scratch.InitGameData();
    EXPECT_EQ(2, Replay::FindFreeSection());
    std::vector<GameDataWriterProfile> ten;
    // Hands out sections 9 down to 0, which leaves none free, and the answer is then -1.
    for (int i = 0; i < 10; i++)
        ten.push_back(GameDataScratch_Profile("P", 9 - i));
    scratch.Write("Game.dat", GameDataWriter_GameDat(0, ten));
    GameData::LoadSave();
    EXPECT_EQ(-1, Replay::FindFreeSection());
}

TEST_F(ReplayStore, DeinitWritesEveryFileAndInitReadsThemBack)
{
    Use(9, 9, "Last");
    Replay::GetSlotPackets(9, 9)[0] = {2, {0, 0, 0}, 40};
    Replay::Deinit();
    EXPECT_EQ(37116u, scratch.Read("Replays/REPLAY09_09.DAT").size());
    Replay::Init();
    EXPECT_STREQ("Last", Replay::GetSlotHeader(9, 9)->name);
    EXPECT_EQ(40u, Replay::GetSlotPackets(9, 9)[0].count);
    EXPECT_EQ(0, Replay::GetCurrentAbsoluteSlot());
}

// Uses no fixture, because the sample data has to be in the folder before Replay::Init runs.
TEST(ReplayStoreSampleData, SampleFolderHoldsAnEmptyReplaysFolderAndAPlayableIntro)
{
    GameDataScratch scratch;
    for (const SampleDataStep& step : SampleData_Steps())
        if (std::string(step.name) == "gamedata.ini")
            step.write(scratch.Dir());
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Dir() + "/Replays"));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Dir() + "/Replays"));
    EXPECT_EQ(37116u, scratch.Read("Intro.dat").size());
    Replay::Init();
    Replay::LoadTemporary(REPLAY_INTRO_FILE);
    EXPECT_EQ(GameDataWriter_SampleIntroRuns()[1].count, Replay::GetTemporaryPackets()[1].count);
    scratch.Start();
    GameData::Init("gamedata.ini");
    EXPECT_EQ(GAMEDATA_SAMPLE_LEVELS, GameData::GetLevelCount());
}

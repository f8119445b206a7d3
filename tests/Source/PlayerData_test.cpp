/*
 * Checks how a player profile becomes its stored bytes and comes back, and how values out of range
 * are put right. Some tests create a profile with PlayerData_InitNew and look at the written
 * bytes; others take bytes from GameDataWriter, read them and expect the same bytes back. As those
 * bytes don't come from PlayerData_Write, a mistake made alike in reading and writing can still
 * show. PlayerData_Repair works on the profile in memory and reports the fields it reset as bits.
 */
#include "PlayerData.h"

#include "GameDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

static int32_t PlayerDataTest_Int32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    // memcpy reads the four bytes whatever the alignment of the offset, in the machine's own byte
    // order.
    int32_t value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

static std::vector<uint8_t> PlayerDataTest_Stored(const PlayerData& player)
{
    // The buffer starts as 0xCD and not as zero, so a byte that the writer leaves untouched stands
    // out where zero is expected.
    std::vector<uint8_t> bytes(PLAYERDATA_SIZE, 0xCD);
    PlayerData_Write(&player, bytes.data());
    return bytes;
}

TEST(PlayerData, NewProfileIsStoredAtItsOffsets)
{
    PlayerData player;
    // Filling the struct with a pattern first exposes a field that PlayerData_InitNew doesn't set.
    std::memset(&player, 0x5A, sizeof(player));
    PlayerData_InitNew(&player, "Mira", 7);
    std::vector<uint8_t> bytes = PlayerDataTest_Stored(player);

    ASSERT_EQ((size_t)PLAYERDATA_SIZE, bytes.size());
    // Four letters, three written zeros and the literal's own terminator make up the eight bytes.
    EXPECT_EQ(0, std::memcmp(bytes.data(), "Mira\0\0\0", 8));
    EXPECT_EQ(3, PlayerDataTest_Int32At(bytes, 0x40)) << "mode: practice";
    EXPECT_EQ(7, PlayerDataTest_Int32At(bytes, 0x10D0)) << "replaySection";
    for (size_t i = 0; i < bytes.size(); i++)
    {
        // Integers are stored low byte first, so mode and replaySection each show one nonzero
        // byte, at the start of the field. The props take 0x10B7 - 0x0C08 + 1 = 1200 bytes, which
        // is 3 blocks * 5 levels * 20 slots * 4 bytes, and -1 is 0xFF in each byte.
        uint8_t expected = 0;
        if (i >= 0x0C08 && i <= 0x10B7)
            expected = 0xFF; // props, all -1
        else if (i == 0x40)
            expected = 3;
        else if (i == 0x10D0)
            expected = 7;
        else if (i < 4)
            expected = (uint8_t) "Mira"[i];
        ASSERT_EQ(expected, bytes[i]) << "byte 0x" << std::hex << i;
    }
}

TEST(PlayerData, NewProfileNameIsCutTo31Characters)
{
    PlayerData player;
    std::string longName(40, 'n');
    PlayerData_InitNew(&player, longName.c_str(), 0);
    EXPECT_EQ(std::string(31, 'n'), player.name);
    // The stored name has 32 bytes, so a name cut to 31 characters leaves index 31 for the
    // terminator.
    EXPECT_EQ(0, PlayerDataTest_Stored(player)[31]);
}

// Every field distinct, so that a swapped or shifted field cannot read back right.
static GameDataWriterProfile PlayerDataTest_Varied()
{
    GameDataWriterProfile p;
    p.name = "Varied";
    p.skater = 2;
    p.difficulty = 1;
    p.level = 4;
    for (int i = 0; i < 5; i++)
    {
        // complete and practised get opposite patterns (0, 1, 0, 1, 0 against 1, 0, 1, 0, 1), and
        // song runs one step ahead of routine, so swapping either pair would show.
        p.complete[i] = (uint8_t)(i % 2);
        p.practised[i] = (uint8_t)((i + 1) % 2);
        p.routine[i] = i % 3;
        p.song[i] = (i + 1) % 3;
        for (int s = 0; s < 3; s++)
            p.costume[i][s] = (i + s) % 5;
    }
    // Four different bytes, so a wrong byte order would show.
    p.heardPrompts = 0x80402010u;
    p.flags = 1;
    p.mode = 2;
    for (int s = 0; s < 3; s++)
        p.exhibitionCostume[s] = 20 + s;
    p.exhibitionRoutine = 13;
    // The first four entries have the narrower range and get 0 to 2; the last four get 11 to 14.
    // They must stay in range, as the test below expects nothing to repair.
    for (int i = 0; i < 8; i++)
        p.segmentTricks[i] = i < 4 ? i % 3 : 7 + i;
    p.iceColourSet = 6;
    // The values run from -1 to 7, which fits even block 0, where 7 is the highest. Slot 19 of
    // level 4, for example, gets 23 % 9 - 1 = 4.
    for (int b = 0; b < 3; b++)
        for (int l = 0; l < 5; l++)
            for (int s = 0; s < 20; s++)
                p.props[b][l][s] = (s + l) % 9 - 1;
    p.exhibitionSong = 11;
    p.replaySection = 9;
    return p;
}

TEST(PlayerData, ReadsEveryFieldTheWriterStores)
{
    GameDataWriterProfile w = PlayerDataTest_Varied();
    std::vector<uint8_t> stored = GameDataWriter_Profile(w);
    PlayerData p;
    PlayerData_Read(&p, stored.data());

    EXPECT_STREQ("Varied", p.name);
    EXPECT_EQ(w.skater, p.skater);
    EXPECT_EQ(w.difficulty, p.difficulty);
    EXPECT_EQ(w.level, p.level);
    EXPECT_EQ(0, std::memcmp(w.complete, p.complete, 5));
    EXPECT_EQ(0, std::memcmp(w.practised, p.practised, 5));
    EXPECT_EQ(w.heardPrompts, p.heardPrompts);
    EXPECT_EQ(w.flags, p.flags);
    EXPECT_EQ(w.mode, p.mode);
    EXPECT_EQ(0, std::memcmp(w.costume, p.costume, sizeof(p.costume)));
    EXPECT_EQ(0, std::memcmp(w.exhibitionCostume, p.exhibitionCostume, sizeof(p.exhibitionCostume)));
    EXPECT_EQ(0, std::memcmp(w.routine, p.routine, sizeof(p.routine)));
    EXPECT_EQ(w.exhibitionRoutine, p.exhibitionRoutine);
    EXPECT_EQ(0, std::memcmp(w.segmentTricks, p.segmentTricks, sizeof(p.segmentTricks)));
    EXPECT_EQ(w.iceColourSet, p.iceColourSet);
    EXPECT_EQ(0, std::memcmp(w.props, p.props, sizeof(p.props)));
    EXPECT_EQ(0, std::memcmp(w.song, p.song, sizeof(p.song)));
    EXPECT_EQ(w.exhibitionSong, p.exhibitionSong);
    EXPECT_EQ(w.replaySection, p.replaySection);

    // Repair runs between reading and writing, so the byte comparison also shows that it changes
    // nothing when it returns 0.
    EXPECT_EQ(0u, PlayerData_Repair(&p)) << "every value of the varied profile is in range";
    EXPECT_EQ(stored, PlayerDataTest_Stored(p)) << "written back byte for byte";
}

TEST(PlayerData, FullLengthNameIsTerminatedInMemoryAndKeptWhenStored)
{
    std::vector<uint8_t> stored = GameDataWriter_Profile(GameDataWriterProfile());
    // All 32 bytes are letters, with no terminator in the stored form. In memory the name needs
    // one byte more, and the skater, stored at 0x20 (32), shows that the added terminator doesn't
    // overwrite the next field.
    std::memset(stored.data(), 'Q', 32);
    stored[0x20] = 1; // skater, right after the name
    PlayerData p;
    PlayerData_Read(&p, stored.data());
    EXPECT_EQ(std::string(32, 'Q'), p.name);
    EXPECT_EQ(1, p.skater);
    EXPECT_EQ(stored, PlayerDataTest_Stored(p));
}

TEST(PlayerData, BytesAfterANameTerminatorAndReservedBytesSurviveARoundTrip)
{
    std::vector<uint8_t> stored = GameDataWriter_Profile(GameDataWriterProfile());
    // The bytes behind the terminator and those at the three offsets below have to be carried
    // along, not zeroed. 0x0C07 is the last byte before the props.
    std::memcpy(stored.data(), "Ann\0junk", 8);
    stored[0x36] = 0x11;
    stored[0x00C8] = 0x22;
    stored[0x0C07] = 0x33;
    PlayerData p;
    PlayerData_Read(&p, stored.data());
    EXPECT_STREQ("Ann", p.name);
    EXPECT_EQ(stored, PlayerDataTest_Stored(p));
}

struct RepairCase
{
    const char* field;
    // It returns a reference, so one accessor both plants the value and reads the result.
    std::function<int32_t&(PlayerData&)> value;
    int32_t highest;  // the highest value in range, which stays
    int32_t lowest;   // the lowest value in range, which stays
    int32_t newValue; // what a value outside the range becomes
    // The bit that Repair has to return, and no other, when only this field is out of range.
    uint32_t bit;
};

TEST(PlayerData, RepairResetsEachFieldOutOfRangeToItsNewProfileValue)
{
    // Arrays are sampled where their limits differ: segmentTricks allows up to 2 at entry 2 but 14
    // at entry 7, and props up to 7 in block 0 but 39 in block 1. For mode and props the new value
    // isn't 0.
    const RepairCase cases[] = {
        {"skater", [](PlayerData& p) -> int32_t& { return p.skater; }, 2, 0, 0, PLAYERFIELD_SKATER},
        {"difficulty", [](PlayerData& p) -> int32_t& { return p.difficulty; }, 3, 0, 0, PLAYERFIELD_DIFFICULTY},
        {"level", [](PlayerData& p) -> int32_t& { return p.level; }, 4, 0, 0, PLAYERFIELD_LEVEL},
        {"mode", [](PlayerData& p) -> int32_t& { return p.mode; }, 4, 0, 3, PLAYERFIELD_MODE},
        {"costume[4][2]", [](PlayerData& p) -> int32_t& { return p.costume[4][2]; }, 4, 0, 0, PLAYERFIELD_COSTUME},
        {"costume[0][0]", [](PlayerData& p) -> int32_t& { return p.costume[0][0]; }, 4, 0, 0, PLAYERFIELD_COSTUME},
        {"exhibitionCostume[1]", [](PlayerData& p) -> int32_t& { return p.exhibitionCostume[1]; }, 24, 0, 0,
         PLAYERFIELD_EXHIBITIONCOSTUME},
        {"routine[3]", [](PlayerData& p) -> int32_t& { return p.routine[3]; }, 2, 0, 0, PLAYERFIELD_ROUTINE},
        {"exhibitionRoutine", [](PlayerData& p) -> int32_t& { return p.exhibitionRoutine; }, 14, 0, 0,
         PLAYERFIELD_EXHIBITIONROUTINE},
        {"segmentTricks[2]", [](PlayerData& p) -> int32_t& { return p.segmentTricks[2]; }, 2, 0, 0,
         PLAYERFIELD_SEGMENTTRICKS},
        {"segmentTricks[7]", [](PlayerData& p) -> int32_t& { return p.segmentTricks[7]; }, 14, 0, 0,
         PLAYERFIELD_SEGMENTTRICKS},
        {"iceColourSet", [](PlayerData& p) -> int32_t& { return p.iceColourSet; }, 7, 0, 0, PLAYERFIELD_ICECOLOURSET},
        {"props[0][2][19]", [](PlayerData& p) -> int32_t& { return p.props[0][2][19]; }, 7, -1, -1, PLAYERFIELD_PROPS},
        {"props[1][4][0]", [](PlayerData& p) -> int32_t& { return p.props[1][4][0]; }, 39, -1, -1, PLAYERFIELD_PROPS},
        {"song[4]", [](PlayerData& p) -> int32_t& { return p.song[4]; }, 2, 0, 0, PLAYERFIELD_SONG},
        {"exhibitionSong", [](PlayerData& p) -> int32_t& { return p.exhibitionSong; }, 14, 0, 0,
         PLAYERFIELD_EXHIBITIONSONG},
    };
    for (const RepairCase& c : cases)
    {
        for (int32_t inRange : {c.lowest, c.highest})
        {
            PlayerData p;
            PlayerData_InitNew(&p, "In", 0);
            c.value(p) = inRange;
            EXPECT_EQ(0u, PlayerData_Repair(&p)) << c.field << " = " << inRange;
            EXPECT_EQ(inRange, c.value(p)) << c.field;
        }
        // The neighbours of the range and both extremes of int32: for skater that is -1, 3, the
        // lowest and the highest integer. A fresh profile for each value keeps the returned bits
        // down to one field.
        for (int32_t outside : {c.lowest - 1, c.highest + 1, (int32_t)0x80000000, 0x7FFFFFFF})
        {
            PlayerData p;
            PlayerData_InitNew(&p, "Out", 0);
            p.heardPrompts = 0x1234; // fields without a range stay as they are
            c.value(p) = outside;
            EXPECT_EQ(c.bit, PlayerData_Repair(&p)) << c.field << " = " << outside;
            EXPECT_EQ(c.newValue, c.value(p)) << c.field << " = " << outside;
            EXPECT_EQ(0x1234u, p.heardPrompts);
        }
    }
}

TEST(PlayerData, RepairLeavesOtherEntriesOfAnArrayAndTheUnusedPropsBlockAlone)
{
    PlayerData p;
    PlayerData_InitNew(&p, "Arr", 0);
    p.costume[1][1] = 3;
    p.costume[2][0] = 9;
    // In block 1, 39 is the last valid prop and 40 the first beyond it. They sit in neighbouring
    // slots, so a reset that reached further than its own entry would show.
    p.props[1][3][4] = 39;
    p.props[1][3][5] = 40;
    // Repair passes over block 2, so the same 40 that is reset in block 1 stays here, and so does
    // the lowest integer.
    p.props[2][0][5] = 40;
    p.props[2][4][19] = (int32_t)0x80000000;
    EXPECT_EQ((uint32_t)(PLAYERFIELD_COSTUME | PLAYERFIELD_PROPS), PlayerData_Repair(&p));
    EXPECT_EQ(3, p.costume[1][1]);
    EXPECT_EQ(0, p.costume[2][0]);
    EXPECT_EQ(39, p.props[1][3][4]);
    EXPECT_EQ(-1, p.props[1][3][5]);
    EXPECT_EQ(40, p.props[2][0][5]);
    EXPECT_EQ((int32_t)0x80000000, p.props[2][4][19]);
}

/*
 * Checks the game's configuration and its saved profiles through real files in a scratch folder.
 * The first part writes "gamedata.ini" and level files, runs GameData::Init and compares the
 * tables or the fatal message. The second part builds "Game.dat" images or adds profiles, then
 * checks the list in memory, the bytes on disk and the replay section tied to the current profile.
 * The last part uses file times to show which files a save touches. GameData and Replay are
 * singletons, so a test that starts them twice calls Deinit in between, and fatal reports are run
 * in child processes.
 */
#include "GameData.h"

#include "Assert.h"
#include "GameDataScratch.h"
#include "Replay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------------------------------------------------------
// "gamedata.ini" and the level files

// Sixteen ice colour lines whose values tell their index n: (n / 16, 0.5, 1 - n / 16).
static std::string GameDataTest_IceLines(int count, const char* pKey = "iceColour")
{
    std::string text;
    // Sixteenths need at most four decimals and to_string writes six, so the text holds each value
    // exactly and the tests can compare without a tolerance.
    for (int n = 0; n < count; n++)
        text +=
            std::string(pKey) + " = " + std::to_string(n / 16.0) + ", 0.5, " + std::to_string(1.0 - n / 16.0) + "\n";
    return text;
}

// Lines 0 to 2 the levels, 3 the ice colour section, 4 to 19 the colours, 20 the passed-over line, 21 blank,
// 22 and 23 the language.
static std::string GameDataTest_Ini(const std::string& levels = "levelNames = One\n",
                                    const std::string& ice = GameDataTest_IceLines(16) + "skipped 1 2 3\n\n",
                                    const std::string& language = "[Localisation]\nlanguage = EN\n")
{
    // The three parts have defaults, so a test spells out only the part it changes. More or fewer
    // lines in one part shift the line numbers of what follows.
    return "[Level_Data]\n" + levels + "\n[Ice_Colours]\n" + ice + language;
}

// A small valid level: both sections that the reader insists on, with the blank line that ends the
// first.
static const char* const LEVEL_ONE = "[General]\n"
                                     "filenameRink = OneRink\n"
                                     "pathType = single\n"
                                     "\n"
                                     "[Player]\n"
                                     "startPosition = 1, 2, 3\n";

// Fixture that writes the configuration as text and starts GameData from it. It serves the files
// straight from the folder, because the usual file index drops names too long for its field and
// one test needs such a name.
class GameDataIni : public ::testing::Test
{
  protected:
    GameDataScratch scratch;

    // May be called again in one test after GameData::Deinit. Files of the earlier call stay in
    // the folder unless they are written over.
    void Run(const std::string& gamedata, const std::map<std::string, std::string>& levels = {{"One.ini", LEVEL_ONE}})
    {
        scratch.Write("gamedata.ini", gamedata);
        for (const auto& level : levels)
            scratch.Write(level.first, level.second);
        scratch.StartDirect();
        GameData::Init("gamedata.ini");
    }
    // An empty text leaves the level file out.
    void RunWithLevelOne(const std::string& gamedata, const std::string& levelOne)
    {
        std::map<std::string, std::string> levels;
        // The folder is shared by all the cases of a test, so the level file of the case before
        // has to go, or the case without a level file would find it. The map is passed on even
        // when empty, which keeps Run from using its default level.
        std::filesystem::remove(scratch.Dir() + "/One.ini");
        if (!levelOne.empty())
            levels["One.ini"] = levelOne;
        Run(gamedata, levels);
    }
};

TEST_F(GameDataIni, SampleConfigurationReadsBackWhatTheWriterWrote)
{
    scratch.InitGameData();
    GameDataWriterConfig config = GameDataWriter_SampleConfig();
    ASSERT_EQ(GAMEDATA_SAMPLE_LEVELS, GameData::GetLevelCount());
    EXPECT_STREQ("EN", GameData::GetLanguage());
    for (int n = 0; n < 16; n++)
    {
        // Filled with 9 so that a component left unwritten would show, the fourth one included,
        // which must come back as 0.
        float colour[4] = {9, 9, 9, 9};
        GameData::GetIceColour(colour, n / 2, n % 2);
        EXPECT_EQ(config.iceColours[n].r, colour[0]) << n;
        EXPECT_EQ(config.iceColours[n].g, colour[1]) << n;
        EXPECT_EQ(config.iceColours[n].b, colour[2]) << n;
        EXPECT_EQ(0.0f, colour[3]) << n;
    }
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
    {
        GameDataWriterLevel w = GameDataWriter_SampleLevel(level);
        const LevelData* p = GameData::GetLevel(level);
        EXPECT_EQ(config.levelNames[level], GameData::GetLevelName(level));
        EXPECT_EQ(w.filenameRink, p->filenameRink);
        EXPECT_EQ(w.filenameBarrier, p->filenameBarrier);
        EXPECT_EQ(w.filenameSky, p->filenameSky);
        EXPECT_EQ(w.filenameReflection, p->filenameReflection);
        EXPECT_EQ(w.filenameObjectProperties, p->filenameObjectProperties);
        EXPECT_EQ(w.filenameMusic[0], p->filenameMusic0);
        EXPECT_EQ(w.filenameMusic[1], p->filenameMusic1);
        EXPECT_EQ(w.filenameMusic[2], p->filenameMusic2);
        EXPECT_EQ(w.filenameLevel, p->filenameLevel);
        EXPECT_EQ(w.planeNear, p->planeNear);
        EXPECT_EQ(w.planeFar, p->planeFar);
        EXPECT_EQ(w.fogNear, p->fogNear);
        EXPECT_EQ(w.fogFar, p->fogFar);
        EXPECT_EQ(w.collisionTableSize, p->collisionTableSize);
        EXPECT_EQ(w.objectPlacementGridCount, p->objectPlacementGridCount);
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(w.startPosition[c], p->startPosition[c]);
        EXPECT_EQ(0.0f, p->startPosition[3]);
        EXPECT_EQ(w.startRotation, p->startRotation);
        for (int t = 0; t < 8; t++)
            EXPECT_EQ(GameData::GetTrickId(w.tricksAvailable[t].c_str()), p->tricksAvailable[t]);
        // Only the last of the five sample levels has a segmented path.
        EXPECT_EQ(level == 4 ? LEVELPATH_SEGMENTED : LEVELPATH_SINGLE, p->pathType);
    }
}

TEST_F(GameDataIni, DefaultBindingsAreSetWhateverTheFiles)
{
    scratch.InitGameData();
    const int32 keys[GAMEDATA_KEYS] = {38, 40, 37, 39, 32, 67, 86, 66, 84};
    const int32 pads[GAMEDATA_PADS] = {12, 13, 14, 15, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(0, std::memcmp(keys, GameData::GetKeys(), sizeof(keys)));
    EXPECT_EQ(0, std::memcmp(pads, GameData::GetPads(), sizeof(pads)));
}

TEST_F(GameDataIni, IceColourRunsTakeSixteenLinesAndPassOverTheNext)
{
    struct Entry
    {
        int32 set, which;
        float r, g, b;
    };
    struct Case
    {
        const char* what;
        std::string ice;
        std::vector<Entry> entries;
    } cases[] = {
        // The seventeenth line would be an invalid field if it were read.
        {"the line after the run is passed over unread",
         GameDataTest_IceLines(16) + "skipped 1 2 3\n\n",
         {{3, 1, 7 / 16.0f, 0.5f, 1.0f - 7 / 16.0f}, {7, 1, 15 / 16.0f, 0.5f, 1.0f / 16.0f}}},
        {"sixteen lines are taken whatever their keys",
         "iceColour = 0.25 0.25 0.25\n" + GameDataTest_IceLines(15, "anything") + "\n",
         {{0, 0, 0.25f, 0.25f, 0.25f}, {7, 1, 14 / 16.0f, 0.5f, 1.0f - 14 / 16.0f}}},
        {"another run fills the table again from the first entry",
         GameDataTest_IceLines(16) + "skipped\n" + "iceColour = 0.75, 0.75, 0.75\n" + GameDataTest_IceLines(15) +
             "skipped\n\n",
         {{0, 0, 0.75f, 0.75f, 0.75f}, {0, 1, 0.0f, 0.5f, 1.0f}}}, // the second run's line 1 is its n = 0
    };
    for (const Case& c : cases)
    {
        Run(GameDataTest_Ini("levelNames = One\n", c.ice));
        for (const Entry& e : c.entries)
        {
            float colour[4] = {9, 9, 9, 9};
            GameData::GetIceColour(colour, e.set, e.which);
            EXPECT_FLOAT_EQ(e.r, colour[0]) << c.what << " " << e.set << "," << e.which;
            EXPECT_FLOAT_EQ(e.g, colour[1]) << c.what << " " << e.set << "," << e.which;
            EXPECT_FLOAT_EQ(e.b, colour[2]) << c.what << " " << e.set << "," << e.which;
            EXPECT_EQ(0.0f, colour[3]) << c.what;
        }
        // Ends the tables before the next case fills them, so that no colour of this case can pass
        // for one of the next.
        GameData::Deinit();
    }
}

TEST_F(GameDataIni, KeysAndSectionsMatchWithoutRegardToCase)
{
    // Of the two line ends after the colours, the first makes the blank line that is passed over
    // unread and the second makes the blank line that ends the section.
    std::string gamedata = "[LEVEL_DATA]\nLEVELNAMES = One\n\n[ice_colours]\n" +
                           GameDataTest_IceLines(16, "ICECOLOUR") + "\n\n[localisation]\nLanguage = DE\n";
    // Upper, lower and mixed case stand side by side here. STARTROTATION has no equals sign, which
    // is optional.
    Run(gamedata, {{"One.ini", "[general]\nFILENAMERINK = R\nPathType = segmented\n\n[PLAYER]\nSTARTROTATION 1.5\n"}});
    EXPECT_STREQ("DE", GameData::GetLanguage());
    EXPECT_STREQ("R", GameData::GetLevel(0)->filenameRink);
    EXPECT_EQ(LEVELPATH_SEGMENTED, GameData::GetLevel(0)->pathType);
    EXPECT_EQ(1.5f, GameData::GetLevel(0)->startRotation);
}

TEST_F(GameDataIni, NullNamesOnlyReflectionAndObjectPropertiesAsEmpty)
{
    // The word is matched in any case, but only for the two fields that may be empty. The rink and
    // sky names keep it as ordinary text, in the spelling of the file.
    Run(GameDataTest_Ini(), {{"One.ini", "[General]\nfilenameReflection = NULL\nfilenameObjectProperties = null\n"
                                         "filenameRink = NULL\nfilenameSky = Null\n\n[Player]\n"}});
    const LevelData* pLevel = GameData::GetLevel(0);
    EXPECT_STREQ("", pLevel->filenameReflection);
    EXPECT_STREQ("", pLevel->filenameObjectProperties);
    EXPECT_STREQ("NULL", pLevel->filenameRink);
    EXPECT_STREQ("Null", pLevel->filenameSky);
}

TEST_F(GameDataIni, TricksFillSlotsInOrderAndASecondLineOverwritesFromSlotZero)
{
    // Names may be separated by commas or by spaces. The second line of level Two has two names
    // and so overwrites slots 0 and 1 only: "camelspin" from the first line stays in slot 2.
    Run(GameDataTest_Ini("levelNames = One Two\n"),
        {{"One.ini", "[General]\ntricksAvailable = Mohawk, splitz, TRIPLEAXEL\n\n[Player]\n"},
         {"Two.ini", "[General]\ntricksAvailable = bunnyhop sitspin camelspin\ntricksAvailable = none waltzjump\n"
                     "\n[Player]\n"}});
    const int32* pOne = GameData::GetLevel(0)->tricksAvailable;
    const int32 one[8] = {TRICK_MOHAWK, TRICK_SPLITZ, TRICK_TRIPLEAXEL, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(one, pOne, sizeof(one)));
    const int32* pTwo = GameData::GetLevel(1)->tricksAvailable;
    const int32 two[8] = {TRICK_NONE, TRICK_WALTZJUMP, TRICK_CAMELSPIN, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(two, pTwo, sizeof(two)));
}

TEST_F(GameDataIni, AbsentKeysLeaveZeroAndAPathTypeWithoutValueIsIgnored)
{
    Run(GameDataTest_Ini(), {{"One.ini", "[General]\npathType\n\n[Player]\n"}});
    // memset clears padding bytes as well, so the whole record can be compared at once, and a
    // stray write to any field would be caught.
    LevelData zero;
    std::memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(0, std::memcmp(&zero, GameData::GetLevel(0), sizeof(zero)));
}

TEST_F(GameDataIni, ALineWithoutAKeyEndsTheSection)
{
    // In the first file the comment line ends the section, so the second levelNames line is not
    // read and the count stays 1. In the level file a blank line stops [General] before
    // filenameSky, yet [Player] is still found further down.
    Run(GameDataTest_Ini("levelNames = One\n// a comment line\nlevelNames = A B\n"),
        {{"One.ini", "[General]\nfilenameRink = A\n\nfilenameSky = B\n"
                     "[Player]\nstartRotation 2\n// a comment line\nstartPosition 5 5 5\n"}});
    EXPECT_EQ(1, GameData::GetLevelCount());
    const LevelData* pLevel = GameData::GetLevel(0);
    EXPECT_STREQ("A", pLevel->filenameRink);
    EXPECT_STREQ("", pLevel->filenameSky);
    EXPECT_EQ(2.0f, pLevel->startRotation);
    EXPECT_EQ(0.0f, pLevel->startPosition[0]);
}

TEST_F(GameDataIni, NamesOver31CharactersAreCut)
{
    std::string longLevel(40, 'L');
    std::string cut(31, 'L');
    std::string longRink(45, 'r');
    // The level's file is looked for under the cut name, so it is written under that name: 31
    // letters and ".ini". Its 35 characters do not fit the 32-byte field of the file index, which
    // is why the fixture reads the folder directly.
    Run(GameDataTest_Ini("levelNames = " + longLevel + "\n"),
        {{cut + ".ini", "[General]\nfilenameRink = " + longRink + "\n\n[Player]\n"}});
    EXPECT_EQ(cut, GameData::GetLevelName(0));
    EXPECT_EQ(std::string(31, 'r'), GameData::GetLevel(0)->filenameRink);
}

TEST_F(GameDataIni, ASecondLevelNamesLineReplacesTheFirst)
{
    // Only "One.ini" exists. Had any of A, B and C been kept, loading the levels would stop at a
    // missing file.
    Run(GameDataTest_Ini("levelNames = A B C\nlevelNames = One\n"));
    ASSERT_EQ(1, GameData::GetLevelCount());
    EXPECT_STREQ("One", GameData::GetLevelName(0));
    EXPECT_STREQ("OneRink", GameData::GetLevel(0)->filenameRink);
}

// One faulty configuration and the report expected for it. An empty levelOne means that the level
// file is missing.
struct IniFailureCase
{
    const char* what;
    std::string gamedata;
    std::string levelOne;
    const char* message; // regular expression
};

TEST_F(GameDataIni, FailureMessagesNameTheLine)
{
    const std::string ok = GameDataTest_Ini();
    const std::string level = LEVEL_ONE;
    const std::string ice16 = GameDataTest_IceLines(16);
    const IniFailureCase cases[] = {
        {"no level section", "[Ice_Colours]\n", level, "Could not find section 'Level_Data'"},
        {"other key among the levels", GameDataTest_Ini("levelNames = One\nlevels = Two\n"), level,
         "Invalid field\\. Line: 2"},
        {"level names without a value", GameDataTest_Ini("levelNames\n"), level, "Level names count cannot be zero"},
        {"no level names at all", GameDataTest_Ini("\n"), level, "Level names count cannot be zero"},
        {"no ice colour section", "[Level_Data]\nlevelNames One\n\n[Localisation]\nlanguage EN\n", level,
         "Could not find section 'Ice_Colours'"},
        {"other key before the colours", GameDataTest_Ini("levelNames = One\n", "colour 1 1 1\n" + ice16), level,
         "Invalid field\\. Line: 4"},
        {"a colour without its blue",
         GameDataTest_Ini("levelNames = One\n",
                          "iceColour 1 1 1\niceColour 1 1\n" + GameDataTest_IceLines(14) + "\n\n"),
         level, "Field contains incorrect or missing field data\\. Line: 5"},
        {"another key after the passed-over line", GameDataTest_Ini("levelNames = One\n", ice16 + "x\ncolour 1\n"),
         level, "Invalid field\\. Line: 21"},
        {"the file ends inside the sixteen lines",
         "[Level_Data]\nlevelNames One\n\n[Ice_Colours]\n" + GameDataTest_IceLines(10) +
             "\n\n[Localisation]\nlanguage EN\n",
         level, "Sixteen ice colour lines expected, the file ends first\\. Line: 4"},
        {"no language section", GameDataTest_Ini("levelNames = One\n", ice16 + "\n\n", ""), level,
         "Could not find section 'Localisation'"},
        {"three-letter language",
         GameDataTest_Ini("levelNames = One\n", ice16 + "\n\n", "[Localisation]\nlanguage ENG\n"), level,
         "Invalid language specified in gamedata.ini"},
        {"language without a value",
         GameDataTest_Ini("levelNames = One\n", ice16 + "\n\n", "[Localisation]\nlanguage\n"), level,
         "Invalid language specified in gamedata.ini"},
        {"level file missing", ok, "", "Could not find section 'General'"},
        {"no player section", ok, "[General]\nfilenameRink = R\n", "Could not find section 'Player'"},
        {"unknown level key", ok, "[General]\nfilenameRink = R\nrink = R\n\n[Player]\n", "Invalid field\\. Line: 2"},
        {"file name without a value", ok, "[General]\nfilenameSky\n\n[Player]\n",
         "Field 'filenameSky' contains incorrect or missing field data\\. Line: 1"},
        {"plane that does not read", ok, "[General]\nplaneNear = far\n\n[Player]\n",
         "Field 'planeNear' contains incorrect or missing field data\\. Line: 1"},
        {"collision size without a value", ok, "[General]\ncollisionTableSize\n\n[Player]\n",
         "Field 'collisionTableSize' contains incorrect or missing field data\\. Line: 1"},
        {"nine tricks", ok,
         "[General]\ntricksAvailable mohawk mohawk mohawk mohawk mohawk mohawk mohawk mohawk mohawk\n",
         "Field 'tricksAvailable' contains too many tricks\\. Line: 1"},
        {"a bad line after a blank line is not read", ok, "[General]\n\ntricksAvailable = quadaxel\n[x]\n",
         "Could not find section 'Player'"},
        {"unknown trick name", ok, "[General]\ntricksAvailable = mohawk, quadaxel\n",
         "Field 'tricksAvailable' contains incorrect data\\. Line: 1"},
        {"unknown path type", ok, "[General]\npathType = loop\n",
         "Field 'pathType' contains incorrect data\\. Line: 1"},
        {"unknown player key", ok, "[General]\n\n[Player]\nspeed 3\n", "Invalid field\\. Line: 3"},
        {"start position of two values", ok, "[General]\n\n[Player]\nstartPosition 1 2\n",
         "Field contains incorrect or missing field data\\. Line: 3"},
        {"start rotation that does not read", ok, "[General]\n\n[Player]\nstartRotation = left\n",
         "Field contains incorrect or missing field data\\. Line: 3"},
    };
    for (const IniFailureCase& c : cases)
    {
        // Each case runs in a child process. If nothing is reported, the child gets as far as
        // _exit(0), which does not match the expected code 1, so the case fails. The files it
        // writes do stay in the folder for the next case.
        EXPECT_EXIT(
            {
                RunWithLevelOne(c.gamedata, c.levelOne);
                _exit(0);
            },
            ::testing::ExitedWithCode(1), std::string("Failed Condition: \\(WARNING\\)\n") + c.message)
            << c.what;
    }
}

TEST(GameDataIniDeathTest, NoFileNameIsReported)
{
    GameDataScratch scratch;
    // Neither files nor a start are needed, since the missing name is reported before anything is
    // read.
    EXPECT_EXIT(GameData::Init(NULL), ::testing::ExitedWithCode(1), "Filename passed is invalid");
}

TEST_F(GameDataIni, LookupsOutsideTheTablesAreReported)
{
    // One level and no "Game.dat", so every table has known limits and there is no current player.
    Run(GameDataTest_Ini());
    float colour[4];
    EXPECT_EXIT(GameData::GetIceColour(colour, 8, 0), ::testing::ExitedWithCode(1),
                "Ice colour \\(8, 0\\) out of range \\(0-7, 0-1\\)");
    EXPECT_EXIT(GameData::GetIceColour(colour, 0, 2), ::testing::ExitedWithCode(1),
                "Ice colour \\(0, 2\\) out of range");
    EXPECT_EXIT(GameData::GetIceColour(colour, -1, 0), ::testing::ExitedWithCode(1), "out of range");
    // The upper number in this message is the level count and not the last valid index: with one
    // level, index 1 is refused as outside (0-1). The messages for players name the last valid
    // index instead.
    EXPECT_EXIT(GameData::GetLevel(1), ::testing::ExitedWithCode(1), "Level value \\(1\\) out of range \\(0-1\\)");
    EXPECT_EXIT(GameData::GetLevelName(-1), ::testing::ExitedWithCode(1), "Level value \\(-1\\) out of range");
    EXPECT_EXIT(GameData::GetCurrentLevel(), ::testing::ExitedWithCode(1), "Current player is not valid");
    EXPECT_EXIT(GameData::SetCurrentLevel(0), ::testing::ExitedWithCode(1), "Current player is not valid");
}

TEST_F(GameDataIni, SetCurrentLevelNamesTheLimitItChecks)
{
    // The smaller of the level count and the five levels a profile holds.
    struct Case
    {
        std::vector<std::string> levels;
        int32 level;
        const char* message;
    } cases[] = {
        {{"One", "Two", "Three", "Four", "Five", "Six"}, 5, "Level value \\(5\\) out of range \\(0-5\\)"},
        {{"One", "Two"}, 2, "Level value \\(2\\) out of range \\(0-2\\)"},
    };
    // With six levels the limit is 5, because a profile holds only five, so index 5 is refused
    // although a sixth level is loaded. With two levels the level count is the smaller and index 2
    // is refused.
    for (const Case& c : cases)
    {
        std::string names = "levelNames";
        std::map<std::string, std::string> files;
        for (const std::string& level : c.levels)
        {
            names += " " + level;
            files[level + ".ini"] = LEVEL_ONE;
        }
        Run(GameDataTest_Ini(names + "\n"), files);
        // The current level is kept in the current profile, so without a player the call would be
        // reported for that reason and not for the range.
        GameData::AddPlayer("Lev");
        // The last accepted index is set first, so the limit is pinned from both sides.
        GameData::SetCurrentLevel(c.level - 1);
        EXPECT_EQ(c.level - 1, GameData::GetCurrentLevel());
        EXPECT_EXIT(GameData::SetCurrentLevel(c.level), ::testing::ExitedWithCode(1), c.message) << c.level;
        GameData::Deinit();
    }
}

TEST_F(GameDataIni, TrickNamesAndIds)
{
    // Ids match without regard to case. An unknown or empty name gives -1, which keeps it apart
    // from "none", a real entry with id 0.
    const struct
    {
        const char* name;
        int32 id;
    } cases[] = {{"none", 0},
                 {"MOHAWK", 1},
                 {"spiral_03", 4},
                 {"flyingcamelspin", 12},
                 {"russiansplitz", 14},
                 {"combospin_02", 20},
                 {"tripleaxel", 24},
                 {"quadaxel", -1},
                 {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.id, GameData::GetTrickId(c.name)) << c.name;
}

// ---------------------------------------------------------------------------------------------------------------
// Profiles and "Game.dat"

static int32_t GameDataTest_Int32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    // An offset too near the end gives 0 and does not read outside the vector. A check for 0
    // therefore means something only once the size has been checked, as the callers do first.
    // memcpy is used because an offset need not be aligned for an int32.
    int32_t value = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&value, &bytes[offset], 4);
    return value;
}

// Fixture for the saved profiles. A test that needs existing profiles writes "Game.dat" first and
// then calls InitGameData, which reads it; the others begin without the file and add players.
class GameDataProfiles : public ::testing::Test
{
  protected:
    GameDataScratch scratch;

    void WriteGameDat(int32_t current, const std::vector<GameDataWriterProfile>& profiles,
                      const char* pName = "Game.dat")
    {
        scratch.Write(pName, GameDataWriter_GameDat(current, profiles));
    }
    // Returns the names in list order, so that one comparison covers the count, the order and the
    // contents.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int32 i = 0; i < GameData::GetPlayerCount(); i++)
            names.push_back(GameData::GetPlayer(i)->name);
        return names;
    }
};

TEST_F(GameDataProfiles, MissingGameDatMeansNoProfiles)
{
    scratch.InitGameData();
    EXPECT_EQ(0, GameData::GetPlayerCount());
    EXPECT_EQ(-1, GameData::GetCurrentPlayer());
    GameData::Deinit();
    std::vector<uint8_t> bytes = scratch.Read("Game.dat");
    // The head is two 32-bit numbers, the profile count and the current player. It is written even
    // when no profile follows.
    ASSERT_EQ(8u, bytes.size()) << "Deinit saves the head";
    EXPECT_EQ(0, GameDataTest_Int32At(bytes, 0));
    EXPECT_EQ(-1, GameDataTest_Int32At(bytes, 4));
}

TEST_F(GameDataProfiles, AddedProfileComesFirstAndIsSavedAtItsOffsets)
{
    scratch.InitGameData();
    // Each new profile goes to the front and becomes current, and it takes the next free replay
    // section. Ann gets 0, Bob 1 and Cy 2, so the sections run against the order of the list.
    GameData::AddPlayer("Ann");
    GameData::AddPlayer("Bob");
    GameData::AddPlayer("Cy");
    EXPECT_EQ((std::vector<std::string>{"Cy", "Bob", "Ann"}), Names());
    EXPECT_EQ(0, GameData::GetCurrentPlayer());
    EXPECT_EQ(2, GameData::GetPlayer(0)->replaySection);
    // The current replay section follows the current profile, here Cy's.
    EXPECT_EQ(2, Replay::GetCurrentSection());
    EXPECT_EQ(0, Replay::GetCurrentAbsoluteSlot());

    // Read while the game data is still running: AddPlayer saves by itself and does not wait for
    // Deinit. The size is the 8-byte head and three records of 4308 bytes, 12932 in all.
    std::vector<uint8_t> bytes = scratch.Read("Game.dat");
    ASSERT_EQ(8u + 3 * 4308, bytes.size());
    EXPECT_EQ(3, GameDataTest_Int32At(bytes, 0));
    EXPECT_EQ(0, GameDataTest_Int32At(bytes, 4));
    const char* names[3] = {"Cy", "Bob", "Ann"};
    for (int i = 0; i < 3; i++)
    {
        size_t record = 8 + 4308 * i;
        // One byte more than the name is compared, so the terminator must be in the file as well.
        EXPECT_EQ(0, std::memcmp(&bytes[record], names[i], std::strlen(names[i]) + 1));
        EXPECT_EQ(3, GameDataTest_Int32At(bytes, record + 0x40)) << "mode";
        EXPECT_EQ(2 - i, GameDataTest_Int32At(bytes, record + 0x10D0)) << "replaySection";
        // From 0x0C08 to 0x10B7 there are 1200 bytes of 0xFF. The zero byte checked on either side
        // fixes both ends of the block, so a shift by a single byte would show.
        for (size_t b = 0x0C08; b <= 0x10B7; b++)
            ASSERT_EQ(0xFF, bytes[record + b]) << "props byte " << b;
        EXPECT_EQ(0, bytes[record + 0x0C07]);
        EXPECT_EQ(0, bytes[record + 0x10B8]);
    }
    // The same bytes as the writer's new profiles.
    std::vector<uint8_t> expected = GameDataWriter_GameDat(
        0, {GameDataScratch_Profile("Cy", 2), GameDataScratch_Profile("Bob", 1), GameDataScratch_Profile("Ann", 0)});
    EXPECT_EQ(expected, bytes);
}

TEST_F(GameDataProfiles, RemovingAndChoosingKeepTheMostRecentFirst)
{
    scratch.InitGameData();
    GameData::AddPlayer("C");
    GameData::AddPlayer("B");
    GameData::AddPlayer("A");
    ASSERT_EQ((std::vector<std::string>{"A", "B", "C"}), Names());
    // The second argument is the new current player, counted in the list after the removal: with C
    // gone, index 1 is B. The removal changes neither the order nor the place of B; only
    // SetCurrentPlayer below moves it to the front.
    GameData::RemovePlayer(2, 1);
    EXPECT_EQ(1, GameData::GetCurrentPlayer());
    EXPECT_EQ(1, Replay::GetCurrentSection()) << "B's section";
    GameData::SetCurrentPlayer(1);
    EXPECT_EQ((std::vector<std::string>{"B", "A"}), Names());
    EXPECT_EQ(0, GameData::GetCurrentPlayer());
    EXPECT_EQ(1, Replay::GetCurrentSection());

    GameData::RemovePlayer(0, -1); // the new last becomes current
    EXPECT_EQ((std::vector<std::string>{"A"}), Names());
    EXPECT_EQ(0, GameData::GetCurrentPlayer());
    // Only A is left. It was added third and still has section 2, because sections are not
    // renumbered when a profile goes.
    EXPECT_EQ(2, Replay::GetCurrentSection());
    EXPECT_EQ(8u + 4308, scratch.Read("Game.dat").size());
}

TEST_F(GameDataProfiles, SetCurrentPlayerMovesTheChosenProfileToTheFront)
{
    // The sections 4 to 7 differ from the list indexes, so the check on the replay section cannot
    // pass by mixing up the two.
    WriteGameDat(0, {GameDataScratch_Profile("P0", 4), GameDataScratch_Profile("P1", 5),
                     GameDataScratch_Profile("P2", 6), GameDataScratch_Profile("P3", 7)});
    scratch.InitGameData();
    GameData::SetCurrentPlayer(2);
    // The profiles that stood before the chosen one move back by a place and keep their order.
    // Choosing the first one afterwards changes nothing.
    EXPECT_EQ((std::vector<std::string>{"P2", "P0", "P1", "P3"}), Names());
    EXPECT_EQ(6, Replay::GetCurrentSection());
    GameData::SetCurrentPlayer(0);
    EXPECT_EQ((std::vector<std::string>{"P2", "P0", "P1", "P3"}), Names());
}

TEST_F(GameDataProfiles, RemovingTheLastProfileLeavesOnlyTheHeadAndLoadsAgainAsNoProfiles)
{
    scratch.InitGameData();
    GameData::AddPlayer("Solo");
    // Index 0 is passed as the new current player, but no profile is left for it. That is no
    // error: the current player becomes -1 and the replay section goes back to 0.
    GameData::RemovePlayer(0, 0);
    EXPECT_EQ(0, GameData::GetPlayerCount());
    EXPECT_EQ(-1, GameData::GetCurrentPlayer());
    EXPECT_EQ(0, Replay::GetCurrentSection());
    std::vector<uint8_t> bytes = scratch.Read("Game.dat");
    ASSERT_EQ(8u, bytes.size());
    EXPECT_EQ(0, GameDataTest_Int32At(bytes, 0));
    EXPECT_EQ(-1, GameDataTest_Int32At(bytes, 4));
    EXPECT_EQ(100, (int)std::distance(std::filesystem::directory_iterator(scratch.Dir() + "/Replays"),
                                      std::filesystem::directory_iterator()))
        << "every replay file written";

    // The next start reads that file as no profiles.
    GameData::Deinit();
    // Init can follow Deinit directly, since the file access set up by InitGameData is still in
    // place.
    GameData::Init("gamedata.ini");
    EXPECT_EQ(0, GameData::GetPlayerCount());
    EXPECT_EQ(-1, GameData::GetCurrentPlayer());
    GameData::AddPlayer("Again");
    EXPECT_EQ(1, GameData::GetPlayerCount());
}

TEST_F(GameDataProfiles, RemovingAProfileEmptiesItsReplaySection)
{
    scratch.InitGameData();
    GameData::AddPlayer("Keep");
    GameData::AddPlayer("Drop"); // section 1
    // The dropped profile is at index 0 of the list but owns section 1. Data goes into its section
    // and into section 0, to show that the removal empties by section and leaves the other
    // profile's replays alone.
    ReplayHeader* pHeader = Replay::GetSlotHeader(1, 3);
    std::strcpy(pHeader->name, "Show");
    Replay::GetSlotPackets(1, 3)[0] = {5, {0, 0, 0}, 9};
    std::strcpy(Replay::GetSlotHeader(0, 0)->name, "Other");
    GameData::RemovePlayer(0, 0);
    EXPECT_EQ(0, Replay::GetSlotHeader(1, 3)->name[0]);
    EXPECT_EQ(0u, Replay::GetSlotPackets(1, 3)[0].count);
    EXPECT_STREQ("Other", Replay::GetSlotHeader(0, 0)->name);
    // The file is already on disk here, before any Deinit, so the removal itself writes the
    // emptied section.
    std::vector<uint8_t> file = scratch.Read("Replays/REPLAY01_03.DAT");
    ASSERT_EQ(37116u, file.size());
    EXPECT_EQ(0, file[8]) << "the emptied slot is written out";
}

TEST_F(GameDataProfiles, NewProfileTakesTheLowestFreeSection)
{
    // Sections 0 and 2 are taken. The first new profile fills the gap at 1, and the next one finds
    // 0 to 2 in use and gets 3.
    WriteGameDat(0, {GameDataScratch_Profile("Zero", 0), GameDataScratch_Profile("Two", 2)});
    scratch.InitGameData();
    GameData::AddPlayer("New");
    EXPECT_EQ(1, GameData::GetPlayer(0)->replaySection);
    GameData::AddPlayer("Next");
    EXPECT_EQ(3, GameData::GetPlayer(0)->replaySection);
}

TEST_F(GameDataProfiles, AnEleventhProfileIsRefused)
{
    std::vector<GameDataWriterProfile> ten;
    for (int i = 0; i < 10; i++)
        ten.push_back(GameDataScratch_Profile("P" + std::to_string(i), i));
    // Ten profiles fill the list and take sections 0 to 9, so an eleventh would need index 10.
    WriteGameDat(0, ten);
    scratch.InitGameData();
    std::vector<uint8_t> before = scratch.Read("Game.dat");
    EXPECT_EXIT(GameData::AddPlayer("Eleven"), ::testing::ExitedWithCode(1),
                "Player value \\(10\\) out of range \\(0-9\\)");
    // The child process of the check above works in the same folder. This comparison therefore
    // proves that it was stopped before it saved anything.
    EXPECT_EQ(before, scratch.Read("Game.dat"));
}

TEST_F(GameDataProfiles, LastCompletedLevel)
{
    GameDataWriterProfile some = GameDataScratch_Profile("Some", 0);
    // Levels 0 and 2 are complete and 1 is not. The answer is the highest completed index, 2, and
    // not the length of the unbroken run from the start.
    uint8_t complete[5] = {1, 0, 1, 0, 0};
    std::memcpy(some.complete, complete, 5);
    GameDataWriterProfile all = GameDataScratch_Profile("All", 1);
    std::memset(all.complete, 1, 5);
    WriteGameDat(0, {some, all, GameDataScratch_Profile("None", 2)});
    scratch.InitGameData();
    EXPECT_EQ(2, GameData::LastCompletedLevel(0));
    EXPECT_EQ(4, GameData::LastCompletedLevel(1));
    EXPECT_EQ(-1, GameData::LastCompletedLevel(2));
}

TEST_F(GameDataProfiles, ProfileIndexOutOfRangeIsReported)
{
    scratch.InitGameData();
    GameData::AddPlayer("One");
    GameData::AddPlayer("Two");
    EXPECT_EXIT(GameData::GetPlayer(2), ::testing::ExitedWithCode(1), "Player value \\(2\\) out of range \\(0-1\\)");
    EXPECT_EXIT(GameData::SetCurrentPlayer(-1), ::testing::ExitedWithCode(1), "Player value \\(-1\\) out of range");
    EXPECT_EXIT(GameData::RemovePlayer(5, 0), ::testing::ExitedWithCode(1), "Player value \\(5\\) out of range");
    EXPECT_EXIT(GameData::LastCompletedLevel(3), ::testing::ExitedWithCode(1), "Player value \\(3\\) out of range");
    // The new current player is checked against the list as it will be: of two profiles one
    // remains after the removal, so only index 0 would do.
    EXPECT_EXIT(GameData::RemovePlayer(0, 1), ::testing::ExitedWithCode(1),
                "Player value \\(1\\) out of range \\(0-0\\)");
}

TEST_F(GameDataProfiles, CurrentLevelOfTheCurrentProfile)
{
    scratch.InitGameData();
    GameData::AddPlayer("Lev");
    EXPECT_EQ(0, GameData::GetCurrentLevel());
    // The level is stored in the current profile itself, so it can be read back through GetPlayer
    // as well.
    GameData::SetCurrentLevel(3);
    EXPECT_EQ(3, GameData::GetCurrentLevel());
    EXPECT_EQ(3, GameData::GetPlayer(0)->level);
    EXPECT_EXIT(GameData::SetCurrentLevel(5), ::testing::ExitedWithCode(1),
                "Level value \\(5\\) out of range \\(0-5\\)");
}

TEST_F(GameDataProfiles, GameDatRoundTripsByteForByte)
{
    // Many of these values stand at the very top of what loading accepts; the repair test below
    // takes the next one up, such as level 4 here and 5 there. All must come through unchanged.
    // The first four segment tricks go up to 2, the later ones up to 14.
    GameDataWriterProfile a = GameDataScratch_Profile(std::string(32, 'A'), 3); // 32 characters fill the field
    a.skater = 2;
    a.difficulty = 3;
    a.level = 4;
    a.mode = 4;
    a.heardPrompts = 0xFFFFFFFFu;
    a.flags = 1;
    a.costume[4][2] = 4;
    a.exhibitionCostume[2] = 24;
    a.routine[4] = 2;
    a.exhibitionRoutine = 14;
    a.segmentTricks[3] = 2;
    a.segmentTricks[7] = 14;
    a.iceColourSet = 7;
    a.props[0][4][19] = 7;
    a.props[1][0][0] = 39;
    a.song[2] = 2;
    a.exhibitionSong = 14;
    std::memset(a.complete, 1, 5);
    GameDataWriterProfile b = GameDataScratch_Profile("Bee", 0);
    b.practised[1] = 1;
    std::vector<uint8_t> file = GameDataWriter_GameDat(1, {a, b, GameDataScratch_Profile("Cee", 9)});
    // Offset 8 + 4308 is the start of the second record, Bee's. Its name ends after four bytes, so
    // byte 20 lies in the unused rest of the field and must be saved as it was read.
    file[8 + 4308 + 20] = 'x';     // a byte after the name's terminator
    file[8 + 0x00C8 + 100] = 0x42; // reserved bytes
    scratch.Write("Game.dat", file);

    scratch.InitGameData();
    EXPECT_EQ(3, GameData::GetPlayerCount());
    EXPECT_EQ(1, GameData::GetCurrentPlayer());
    EXPECT_EQ(std::string(32, 'A'), GameData::GetPlayer(0)->name);
    GameData::SaveGame();
    // Saving writes the records back whole, unused and reserved bytes included. If they were
    // rebuilt from the known fields, the two bytes changed above would be lost.
    EXPECT_EQ(file, scratch.Read("Game.dat"));
    GameData::Deinit();
    EXPECT_EQ(file, scratch.Read("Game.dat"));
}

TEST_F(GameDataProfiles, LoadedProfilesAreRepairedNotDropped)
{
    // Nearly every field is put outside its range, one past the top where possible, so each must
    // be repaired on its own. Section 12 does not exist either, so this profile needs a new one.
    GameDataWriterProfile bad = GameDataScratch_Profile("Bad", 12);
    bad.skater = 3;
    bad.difficulty = -1;
    bad.level = 5;
    bad.mode = 9;
    bad.costume[1][1] = 5;
    bad.exhibitionCostume[0] = 25;
    bad.routine[0] = 3;
    bad.exhibitionRoutine = 15;
    bad.segmentTricks[0] = 3;
    bad.segmentTricks[4] = 15;
    bad.iceColourSet = 8;
    bad.props[0][0][0] = 8;
    bad.props[1][0][0] = 40;
    bad.props[2][0][0] = -2;
    bad.song[0] = 3;
    bad.exhibitionSong = -5;
    bad.heardPrompts = 0x77;
    GameDataWriterProfile good = GameDataScratch_Profile("Good", 0);
    good.skater = 1;
    // The head names player 7 although the file has two profiles.
    scratch.Write("Game.dat", GameDataWriter_GameDat(7, {bad, good}));

    scratch.InitGameData();
    ASSERT_EQ(2, GameData::GetPlayerCount());
    EXPECT_EQ(0, GameData::GetCurrentPlayer()) << "current player out of range";
    PlayerData expected;
    // Repair gives a faulty field the value of a new profile, so the expected record starts as
    // one. Two things are kept as read: heardPrompts, for which any bits are valid, and the third
    // props block. Everything else must match byte for byte.
    PlayerData_InitNew(&expected, "Bad", 1); // section 0 is Good's: the lowest free one
    expected.heardPrompts = 0x77;
    expected.props[2][0][0] = -2; // the unused block is kept as read
    EXPECT_EQ(0, std::memcmp(&expected, GameData::GetPlayer(0), sizeof(expected)));
    EXPECT_EQ(1, GameData::GetPlayer(1)->skater);
    EXPECT_EQ(0, GameData::GetPlayer(1)->replaySection);
}

TEST_F(GameDataProfiles, ProfilesSharingASectionGetDistinctFreeOnes)
{
    WriteGameDat(0, {GameDataScratch_Profile("First", 3), GameDataScratch_Profile("Second", 3),
                     GameDataScratch_Profile("Third", 0), GameDataScratch_Profile("Fourth", 3),
                     GameDataScratch_Profile("Fifth", -1)});
    scratch.InitGameData();
    // A profile keeps a valid section unless an earlier one in the list has it: First keeps 3 and
    // Third keeps 0. The others get the lowest section that none of them holds, so Second gets 1
    // and not 0, which is Third's, Fourth gets 2, and Fifth, whose -1 is invalid, gets 4.
    const int32 sections[5] = {3, 1, 0, 2, 4};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(sections[i], GameData::GetPlayer(i)->replaySection) << i;
}

TEST_F(GameDataProfiles, CurrentPlayerIsRepairedToTheProfileCount)
{
    // With no profiles the result is -1 whatever the file says. Otherwise an index outside the
    // list becomes 0 and a valid one is kept: with two profiles, 2 becomes 0 and 1 stays.
    const struct
    {
        int32_t count;
        int32_t current;
        int32_t expected;
    } cases[] = {{0, 0, -1}, {0, 3, -1}, {2, -1, 0}, {2, 2, 0}, {2, 1, 1}, {1, -7, 0}};
    for (const auto& c : cases)
    {
        std::vector<GameDataWriterProfile> profiles;
        for (int i = 0; i < c.count; i++)
            profiles.push_back(GameDataScratch_Profile("P", i));
        // This form of the writer takes the count for the head separately from the records.
        scratch.Write("Game.dat", GameDataWriter_GameDat(c.count, c.current, profiles));
        // Called directly, since the profiles can be read without any INI file. Each call replaces
        // the list of the case before.
        GameData::LoadSave();
        EXPECT_EQ(c.count, GameData::GetPlayerCount());
        EXPECT_EQ(c.expected, GameData::GetCurrentPlayer()) << c.count << " " << c.current;
    }
}

TEST_F(GameDataProfiles, GameDatIsFoundWithoutRegardToCaseAndSavedUnderThatName)
{
    WriteGameDat(0, {GameDataScratch_Profile("Upper", 0)}, "GAME.DAT");
    scratch.InitGameData();
    ASSERT_EQ(1, GameData::GetPlayerCount());
    EXPECT_STREQ("Upper", GameData::GetPlayer(0)->name);
    GameData::AddPlayer("Second");
    // The save must go to the file that was found. A second file in the other spelling would leave
    // two on a system that tells them apart, and the next start could read the old one.
    EXPECT_FALSE(scratch.Exists("Game.dat"));
    EXPECT_EQ(8u + 2 * 4308, scratch.Read("GAME.DAT").size());
    // A save goes through a temporary file, the name with ".tmp" added, which must be gone when it
    // is finished.
    EXPECT_FALSE(scratch.Exists("GAME.DAT.tmp"));
}

// A damaged file image and the words that name it when a check fails.
struct BrokenGameDatCase
{
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST_F(GameDataProfiles, BrokenGameDatIsFatalAndNeverWrittenOver)
{
    std::vector<GameDataWriterProfile> two = {GameDataScratch_Profile("A", 0), GameDataScratch_Profile("B", 1)};
    std::vector<uint8_t> shortRecords = GameDataWriter_GameDat(0, two);
    // One byte is missing at the very end, so the head and the first record are still whole.
    shortRecords.resize(shortRecords.size() - 1);
    // All eleven records are really there, so the count alone makes this file invalid.
    std::vector<GameDataWriterProfile> eleven(11, GameDataScratch_Profile("X", 0));
    const BrokenGameDatCase cases[] = {
        {"empty file", {}},
        {"shorter than its head", {1, 0, 0, 0}},
        {"a count above ten", GameDataWriter_GameDat(11, 0, eleven)},
        {"a count below zero", GameDataWriter_GameDat(-1, 0, {})},
        {"shorter than its records", shortRecords},
        {"records promised, none there", GameDataWriter_GameDat(2, 0, {})},
    };
    scratch.WriteSampleConfig();
    // Done once for all the cases. GameData::Init runs only in the child processes, so no case
    // sees what another has loaded.
    scratch.Start();
    for (const BrokenGameDatCase& c : cases)
    {
        scratch.Write("Game.dat", c.bytes);
        EXPECT_EXIT(GameData::Init("gamedata.ini"), ::testing::ExitedWithCode(1),
                    "Failed Condition: \\(WARNING\\)\nError could not read from file")
            << c.what;
        // Even when the report returns (a box already open), nothing writes over the file.
        EXPECT_EXIT(
            {
                Assert_TestMarkReported();
                GameData::Init("gamedata.ini");
                GameData::AddPlayer("Lost?");
                GameData::Deinit();
                _exit(3);
            },
            ::testing::ExitedWithCode(3), "")
            << c.what;
        // The children work on the same file, so this catches a write by either of them. Saving an
        // empty list over a damaged file would lose the profiles for good.
        EXPECT_EQ(c.bytes, scratch.Read("Game.dat")) << c.what;
    }
}

TEST_F(GameDataProfiles, UnreadableGameDatIsFatal)
{
    scratch.WriteSampleConfig();
    scratch.Start();
    // A folder under the file's name exists but cannot be read as a file. This must not be taken
    // for a missing file, which would mean no profiles.
    std::filesystem::create_directory(scratch.Dir() + "/Game.dat");
    EXPECT_EXIT(GameData::Init("gamedata.ini"), ::testing::ExitedWithCode(1), "Error could not read from file");
}

TEST_F(GameDataProfiles, InterruptedSaveLeavesThePreviousFileWhole)
{
    WriteGameDat(0, {GameDataScratch_Profile("Old1", 0), GameDataScratch_Profile("Old2", 1)});
    std::vector<uint8_t> before = scratch.Read("Game.dat");
    scratch.InitGameData();
    // The saved file would have 12932 bytes. The process is killed before the first byte, after
    // the head, inside the first record, after the first record, and at 12924, just 8 bytes before
    // the end.
    for (int32 after : {0, 8, 100, 4308 + 8, 3 * 4308})
    {
        EXPECT_EXIT(
            {
                GameData_TestSetSaveFault(GAMEDATA_FAULT_KILL, after);
                GameData::AddPlayer("New");
            },
            ::testing::KilledBySignal(SIGKILL), "")
            << after;
        // SIGKILL cannot be caught, so nothing is tidied up in the child. The old file is whole
        // because the new bytes went to the temporary file, which takes its place only when it is
        // complete.
        EXPECT_EQ(before, scratch.Read("Game.dat")) << after;
    }
    // Reading again finds the old profiles; the stale temporary file is not read and a save replaces it.
    GameData::LoadSave();
    EXPECT_EQ((std::vector<std::string>{"Old1", "Old2"}), Names());
    GameData::AddPlayer("New");
    EXPECT_EQ(8u + 3 * 4308, scratch.Read("Game.dat").size());
    EXPECT_FALSE(scratch.Exists("Game.dat.tmp"));
}

TEST_F(GameDataProfiles, FailedWriteIsReportedAndLeavesThePreviousFileWhole)
{
    WriteGameDat(0, {GameDataScratch_Profile("Old", 0)});
    std::vector<uint8_t> before = scratch.Read("Game.dat");
    scratch.InitGameData();
    // Here the write fails and the process goes on, so the code can still clean up. Unlike after a
    // kill, the temporary file must be gone as well.
    EXPECT_EXIT(
        {
            GameData_TestSetSaveFault(GAMEDATA_FAULT_FAIL, 50);
            GameData::AddPlayer("New");
        },
        ::testing::ExitedWithCode(1), "Error could not write to file");
    EXPECT_EQ(before, scratch.Read("Game.dat"));
    EXPECT_FALSE(scratch.Exists("Game.dat.tmp"));
}

TEST_F(GameDataProfiles, SaveThatCannotCreateItsFileIsReported)
{
    scratch.InitGameData();
    std::filesystem::create_directory(scratch.Dir() + "/Game.dat.tmp"); // the temporary file cannot be made
    EXPECT_EXIT(GameData::AddPlayer("New"), ::testing::ExitedWithCode(1),
                "Could not open file 'Game.dat' for writing!");
    // The folder goes away before the test ends, because scratch then calls GameData::Deinit,
    // which saves and needs the temporary name free.
    std::filesystem::remove(scratch.Dir() + "/Game.dat.tmp");
}

// ---------------------------------------------------------------------------------------------------------------
// Saving only what changed

namespace
{
// Sets a file's modification time back to a fixed past second, so that a rewrite shows.
void GameDataTest_Age(const std::string& path)
{
    // The first entry is the access time and the second the modification time, the one read back
    // below.
    const struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

bool GameDataTest_IsAged(const std::string& path)
{
    // A file that cannot be found counts as not aged, so the callers take it for written. Whether
    // it exists has to be checked separately.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_mtime == 946684800;
}
} // namespace

TEST(GameDataSave, AFileIsWrittenOnlyWhenItsBytesDiffer)
{
    // Only a folder is needed: the function under test is given the path and the bytes and works
    // without the game data.
    ScratchFolder folder;
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case
    {
        const char* what;
        std::vector<uint8_t> onDisk; // empty: no file
        bool bWritten;
    } cases[] = {
        {"missing", {}, true},
        {"the same bytes", data, false},
        {"the same length, one byte other", {1, 2, 3, 4, 0, 6, 7, 8, 9}, true},
        {"longer with the same start", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
        {"shorter with the same start", {1, 2, 3, 4, 5, 6, 7, 8}, true},
    };
    const std::string path = folder.Dir() + "/file.dat";
    for (const Case& c : cases)
    {
        // Each case begins without a file. When the case has one, it is aged after it is written,
        // since the writing itself would set a new time.
        std::filesystem::remove(path);
        if (!c.onDisk.empty())
        {
            folder.Write("file.dat", c.onDisk);
            GameDataTest_Age(path);
        }
        // The result is true even when nothing had to be written: it says that the file now holds
        // the data, not that it was touched.
        EXPECT_TRUE(GameData_SaveLocalFile(path.c_str(), data.data(), (int32)data.size())) << c.what;
        // A rewrite would give the file the present time, so a file that is still aged was left
        // alone. The contents are compared next, so a wrongly skipped write would be noticed as
        // well.
        EXPECT_EQ(c.bWritten, !GameDataTest_IsAged(path)) << c.what;
        std::ifstream file(path, std::ios::binary);
        EXPECT_EQ(data, std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()))
            << c.what;
    }
    // A pipe in the file's place is not waited on: it is replaced.
    std::filesystem::remove(path);
    ASSERT_EQ(0, mkfifo(path.c_str(), 0644));
    // Opening a pipe to read waits until someone opens it to write. Nobody does here, so comparing
    // the old contents without a look at the file type would hang the test.
    EXPECT_TRUE(GameData_SaveLocalFile(path.c_str(), data.data(), (int32)data.size()));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(GameDataSave, QuitRewritesOnlyTheFilesThatChanged)
{
    GameDataScratch scratch;
    scratch.Write("Game.dat", GameDataWriter_GameDat(0, {GameDataScratch_Profile("A", 0)}));
    scratch.InitGameData();
    Replay::Init();
    // Puts every replay file on disk before the times are set back. Otherwise files missing at the
    // quit would be written then and count as changed.
    Replay::SaveAll(); // every replay file on disk
    std::vector<std::string> files = {"Game.dat"};
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
        for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
            files.push_back(Replay::GetFileName(section, slot));
    // Comes after all the saving above, so any newer time found at the end was made by the two
    // Deinit calls.
    for (const std::string& file : files)
        GameDataTest_Age(scratch.Dir() + "/" + file);

    // The single change: slot 6 of section 4, which belongs to the file REPLAY04_06.DAT. It is
    // made in memory only and reaches the disk through Replay::Deinit.
    std::strcpy(Replay::GetSlotHeader(4, 6)->name, "New");
    Replay::Deinit();
    GameData::Deinit();
    // Both sides must agree: the changed replay must not be aged, and every other file, "Game.dat"
    // included, must still be.
    for (const std::string& file : files)
        EXPECT_EQ(file != "Replays/REPLAY04_06.DAT", GameDataTest_IsAged(scratch.Dir() + "/" + file)) << file;
}

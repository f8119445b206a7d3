/*
 * Writes small path files into a scratch directory, loads them through the skating path functions,
 * and compares the resulting spline and trick nodes with values worked out by hand. File
 * coordinates are hundredths of a world unit, so the expected numbers are the written ones times
 * 0.01. The first fixture builds its own files, good and broken, while the second loads the sample
 * data for many player profiles and checks rules every routine must keep. Between them, plain
 * tests give trick nodes exact times and positions to pin down the edges of zones, timing and
 * level lookups. In both fixtures files are written before the scratch game data is started, and
 * the spline is initialised before a load and released in teardown.
 */
#include "SkatingPath.h"

#include "GameCamera.h"
#include "GameDataScratch.h"
#include "PathFileWriter.h"
#include "PlayerData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Straight paths along z in file units: waypoints every `spacing` from `from` to `to`, heights all over the place
// (a path lies on the ice whatever the file says).
static std::vector<PathFileWriterPoint> SkatingPathTest_Line(float from, float to, float spacing)
{
    std::vector<PathFileWriterPoint> points;
    // Each z is computed from the index rather than accumulated, so rounding errors do not add up,
    // and `to` itself is included: 0 to 4000 by 1000 gives five points with heights 0, 100, 200,
    // 0, 100. The spacing must be positive or the loop never reaches its end.
    for (int i = 0; from + spacing * i <= to; i++)
        points.push_back({0.0f, 100.0f * (i % 3), from + spacing * i});
    return points;
}

static PathFileWriterTrick SkatingPathTest_Trick(float z, int trickId)
{
    // The height of 250 is deliberately off the ice; a loaded node must still come out with y at
    // 0.
    return {{0.0f, 250.0f, z}, trickId};
}

class SkatingPathFiles : public ::testing::Test
{
  protected:
    GameDataScratch scratch;
    // Zeroed here because TearDown runs even when the assertion in SetUp fails before Init, and
    // Deinit then gets this empty spline.
    PathSpline path = {};
    TrickNode nodes[SKATINGPATH_TRICK_NODES] = {};
    // Starts at a value no real path can have, so a load that leaves the length unwritten shows up
    // in the comparisons.
    float pathLength = -1.0f;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Ok());
        path.Init(SKATINGPATH_NODES, 1);
    }
    void TearDown() override { path.Deinit(); }
    void WritePath(const std::string& name, const PathFileWriterPath& file) const
    {
        scratch.Write(name, PathFileWriter_Path(file));
    }
};

// A trick point is found at the first quarter-unit step of path time that comes within half a unit of it: along
// a straight path, at a distance between d - 0.5 and d - 0.5 + 0.25 from the start.
static void SkatingPathTest_ExpectTimeNear(float expectedDistance, float length, float nodeTime, const char* what)
{
    // Multiplying by the length turns path time back into distance. For a point at 10 on a path of
    // 40 the accepted range is 9.5 to 9.75, a node time of 0.2375 to 0.24375; the extra 1e-3 only
    // absorbs float rounding.
    EXPECT_GE(nodeTime * length, expectedDistance - 0.5f - 1e-3f) << what;
    EXPECT_LE(nodeTime * length, expectedDistance - 0.5f + 0.25f + 1e-3f) << what;
}

TEST_F(SkatingPathFiles, SinglePathInWorldUnitsOnTheIce)
{
    PathFileWriterPath file;
    file.waypoints = SkatingPathTest_Line(0, 4000, 1000);
    // The loader's slot is the trick id minus 3, so ids 3, 10 and 2 become slots 0, 7 and -1. A
    // negative slot marks the end of the routine instead of a trick.
    file.tricks = {SkatingPathTest_Trick(1000, 3), SkatingPathTest_Trick(2500, 10), SkatingPathTest_Trick(3500, 2)};
    WritePath("Line.lv2", file);
    scratch.Start();

    const int32 count = SkatingPath_LoadSingle("Line.lv2", 3, &path, nodes, &pathLength);
    // Fatal on a wrong count, because the loops below read three nodes and would otherwise compare
    // entries that were never filled.
    ASSERT_EQ(3, count);
    EXPECT_EQ(5, path.nodeCount);
    EXPECT_FLOAT_EQ(40.0f, path.length);
    // Compared exactly, unlike the line above: the length handed back must be the spline's own
    // value, not a second calculation.
    EXPECT_EQ(path.length, pathLength);
    for (int i = 0; i < 5; i++)
    {
        EXPECT_EQ(0.0f, path.nodes[i].point.x) << i;
        EXPECT_EQ(0.0f, path.nodes[i].point.y) << i;
        EXPECT_FLOAT_EQ(10.0f * i, path.nodes[i].point.z) << i;
    }
    struct Expected
    {
        float z;
        int32 slot;
    } expected[3] = {{10.0f, 0}, {25.0f, 7}, {35.0f, -1}};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(0.0f, nodes[i].point.y) << i;
        EXPECT_FLOAT_EQ(expected[i].z, nodes[i].point.z) << i;
        EXPECT_EQ(expected[i].slot, nodes[i].slot) << i;
        // The level passed to the load is copied into each node, and a path loaded as a single
        // file has -1 as its segment.
        EXPECT_EQ(3, nodes[i].level) << i;
        EXPECT_EQ(-1, nodes[i].segment) << i;
        SkatingPathTest_ExpectTimeNear(expected[i].z, 40.0f, nodes[i].nodeTime, "single");
    }
}

TEST_F(SkatingPathFiles, FlowerSectionTakesPositionThenTrickIdAndSkipsTheRest)
{
    // Keys other than the two are skipped; a second "pos" replaces the first; a TrickID of 2 or less still
    // loads, as the end marker.
    scratch.Write("Flower.lv2", "[SOLVIEPATH]\nwaypoint 0 0 0\nwaypoint 0 0 2000\n\n[FLOWER]\nname_of_it Arch\n"
                                "pos 0 0 300\n\npos 0 0 800\ncomment here\nTrickID 4\npos = 0, 0, 1500\n"
                                "trickid = 0\n[Other]\npos 0 0 1900\nTrickID 5\n");
    scratch.Start();
    ASSERT_EQ(2, SkatingPath_LoadSingle("Flower.lv2", 0, &path, nodes, &pathLength));
    EXPECT_FLOAT_EQ(8.0f, nodes[0].point.z);
    EXPECT_EQ(1, nodes[0].slot);
    SkatingPathTest_ExpectTimeNear(8.0f, 20.0f, nodes[0].nodeTime, "replaced position");
    EXPECT_EQ(-3, nodes[1].slot);
}

TEST_F(SkatingPathFiles, WaypointRunEndsAtTheFirstOtherLine)
{
    // Lines before the first waypoint are passed over, and the key matches in any case. Had the
    // comment line not ended the run, the last waypoint would make four nodes and 30 units instead
    // of three and 20.
    scratch.Write("Run.lv2", "[SOLVIEPATH]\nspeed 4\nwaypoint 0 0 0\nWAYPOINT 0 0 1000\nwaypoint 0 0 2000\n"
                             "// a comment ends it\nwaypoint 0 0 3000\n");
    scratch.Start();
    SkatingPath_LoadSingle("Run.lv2", 0, &path, nodes, &pathLength);
    EXPECT_EQ(3, path.nodeCount);
    EXPECT_FLOAT_EQ(20.0f, pathLength);
}

TEST_F(SkatingPathFiles, SegmentsJoinWithoutRepeatingTheirFirstPoints)
{
    // Segment 0 runs from 0 to 10 units, each later one 10 units on from where the one before ended (its first
    // waypoint repeats that end). Without their first points segments 1 to 3 are 5 units long, so the shares of
    // the routine's time are 10/25, 5/25, 5/25 and 5/25.
    const char* names[4] = {"Seg_01.lv2", "Seg_02.lv2", "Seg_03.lv2", "Seg_04.lv2"};
    // One trick per segment, in file units along the whole line. The last gets id 1 below, which
    // loads as slot -2, the end marker.
    const float trickZ[4] = {500, 1750, 2600, 3900};
    for (int i = 0; i < 4; i++)
    {
        PathFileWriterPath file;
        file.waypoints = SkatingPathTest_Line(1000.0f * i, 1000.0f * (i + 1), 500);
        file.tricks = {SkatingPathTest_Trick(trickZ[i], i == 3 ? 1 : 3 + i)};
        WritePath(names[i], file);
    }
    scratch.Start();
    const int32 levels[4] = {7, 6, 5, 4};
    ASSERT_EQ(4, SkatingPath_LoadSegments(names, levels, &path, nodes, &pathLength));
    // Three points from the first segment and two from each of the others. The joined length of 40
    // includes the three 5-unit gaps between segments, whereas the time shares are based on the 25
    // units of the segments alone.
    EXPECT_EQ(9, path.nodeCount);
    for (int k = 0; k < 9; k++)
        EXPECT_FLOAT_EQ(5.0f * k, path.nodes[k].point.z) << k;
    EXPECT_FLOAT_EQ(40.0f, pathLength);

    // Local distance of each trick point in its segment, the segment's start share and its share.
    const float local[4] = {5.0f, 2.5f, 1.0f, 4.0f}, start[4] = {0, 0.4f, 0.6f, 0.8f};
    const float share[4] = {0.4f, 0.2f, 0.2f, 0.2f}, length[4] = {10, 5, 5, 5};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(i, nodes[i].segment);
        EXPECT_EQ(levels[i], nodes[i].level);
        EXPECT_EQ(i == 3 ? -2 : i, nodes[i].slot);
        // Undoes the mapping of segment time to routine time, which is start + local * share. In
        // segment 1 the trick is found 2 to 2.25 units into 5, a local time of 0.4 to 0.45, so its
        // node time lies between 0.48 and 0.49.
        const float localTime = (nodes[i].nodeTime - start[i]) / share[i];
        SkatingPathTest_ExpectTimeNear(local[i], length[i], localTime, names[i]);
    }
}

TEST(SkatingPath, FileNamesAndJoiningFollowTheProfile)
{
    LevelData level = {};
    std::strcpy(level.filenameLevel, "Scene_05_Level_01");
    struct Case
    {
        const char* what;
        // `level` goes into the profile and also indexes its routine array, while `loadLevel` is
        // the separate argument given to SkatingPath_IsSegmented.
        int32 mode, level, routine, exhibitionRoutine;
        // The first four entries choose the tour's segments and the last four those used after the
        // whole tour. The cases fill the half that should be ignored with values that would
        // produce different names. A tour entry is just the trick, so 2 gives Level_03; an entry
        // after the tour also holds the location, so 14 gives 14 / 3 = 4, Scene_05, and 14 % 3 =
        // 2, Level_03.
        int32 segmentTricks[8];
        int32 loadLevel;
        bool bSegmented;
        const char* names[4]; // the single file, or the four segments
    } cases[] = {
        {"tour show", PLAYERMODE_SHOW, 2, 1, 0, {}, 2, false, {"Scene_05_Level_02.lv2"}},
        {"practice", PLAYERMODE_PRACTICE, 0, 2, 0, {}, 0, false, {"Scene_05_Level_03.lv2"}},
        {"exhibition routine 7", PLAYERMODE_EXHIBITION, 4, 0, 7, {}, 4, false, {"Scene_03_Level_02.lv2"}},
        {"tour on the fifth location",
         PLAYERMODE_SHOW,
         4,
         0,
         0,
         {2, 0, 1, 2, 9, 9, 9, 9},
         4,
         true,
         {"Scene_05_Level_03_Seg_01.lv2", "Scene_05_Level_01_Seg_02.lv2", "Scene_05_Level_02_Seg_03.lv2",
          "Scene_05_Level_03_Seg_04.lv2"}},
        {"practice, level argument 4", PLAYERMODE_PRACTICE, 4, 0, 0, {}, 4, true, {"Scene_05_Level_01_Seg_01.lv2"}},
        {"tour below the fifth location", PLAYERMODE_SHOW, 3, 0, 0, {}, 3, false, {"Scene_05_Level_01.lv2"}},
        {"exhibition after the whole tour",
         PLAYERMODE_EXHIBITION_COMPLETE,
         0,
         0,
         0,
         {1, 1, 1, 1, 0, 4, 8, 14},
         0,
         true,
         {"Scene_01_Level_01_Seg_01.lv2", "Scene_02_Level_02_Seg_02.lv2", "Scene_03_Level_03_Seg_03.lv2",
          "Scene_05_Level_03_Seg_04.lv2"}},
    };
    for (const Case& c : cases)
    {
        PlayerData player;
        // Gives the profile its starting values first; the case's own fields are set afterwards so
        // that they are not overwritten.
        PlayerData_InitNew(&player, "P", 0);
        player.mode = c.mode;
        player.level = c.level;
        player.routine[c.level] = c.routine;
        player.exhibitionRoutine = c.exhibitionRoutine;
        std::memcpy(player.segmentTricks, c.segmentTricks, sizeof(player.segmentTricks));
        EXPECT_EQ(c.bSegmented, SkatingPath_IsSegmented(&player, c.loadLevel)) << c.what;
        char name[SKATINGPATH_NAME_SIZE];
        for (int i = 0; i < (c.bSegmented ? 4 : 1); i++)
        {
            // A case may state only some of its four segment names; those left null are not
            // compared.
            if (!c.names[i])
                continue;
            // A segment index of -1 asks for the single-file name.
            SkatingPath_GetFileName(name, &player, &level, c.bSegmented ? i : -1);
            EXPECT_STREQ(c.names[i], name) << c.what << " " << i;
        }
    }
    char name[SKATINGPATH_NAME_SIZE];
    // Without a profile the intro's file is chosen whatever the level data says, and the path is
    // never segmented, not even for level argument 4.
    SkatingPath_GetFileName(name, NULL, &level, -1);
    EXPECT_STREQ("Intromovie.lv2", name);
    EXPECT_FALSE(SkatingPath_IsSegmented(NULL, 4));
}

TEST(TrickNode, ZoneApproachAndRequiredLevel)
{
    // Path length 64: 20 / L = 0.3125 and 24 / L = 0.375 exactly.
    const float L = 64.0f;
    TrickNode node = {{10, 0, 5, 0}, 3, 0.5f, 0, -1};
    struct Case
    {
        const char* what;
        Vector position;
        float t;
        bool bFreeskate;
        bool bZone;
    } zone[] = {
        {"close and within the lead", {10, 0, 6.19f, 0}, 0.1876f, false, true},
        {"close, time exactly the lead before", {10, 0, 6, 0}, 0.1875f, false, false},
        {"close, too early", {10, 0, 6, 0}, 0.1f, false, false},
        {"close, too early, but freeskate", {10, 0, 6, 0}, 0.1f, true, true},
        {"just beyond 1.2", {11.21f, 0, 5, 0}, 0.49f, false, false},
        {"close, after the point", {9.5f, 0, 5, 0}, 0.9f, false, true},
        {"height counts", {10, 1.3f, 5, 0}, 0.49f, true, false},
    };
    for (const auto& c : zone)
        EXPECT_EQ(c.bZone, TrickNode_IsInZone(&node, &c.position, c.t, L, c.bFreeskate)) << c.what;
    EXPECT_FALSE(TrickNode_IsNear(&node, 0.125f, L)); // 0.125 + 0.375 is not past 0.5
    EXPECT_TRUE(TrickNode_IsNear(&node, 0.1251f, L));

    // Slots unlock in pairs, so the required level is slot / 2 + 1: slot 5 needs level 3.
    const int32 levels[] = {1, 1, 2, 2, 3, 3, 4, 4};
    for (int32 slot = 0; slot < 8; slot++)
    {
        node.slot = slot;
        EXPECT_EQ(levels[slot], TrickNode_GetRequiredLevel(&node)) << slot;
    }
}

TEST(TrickNode, PressTimingAgainstTheNearerPoint)
{
    // Path length 64: 3 / L = 0.046875 and 6 / L = 0.09375 exactly.
    const float L = 64.0f;
    const TrickNode current = {{0, 0, 0, 0}, 0, 0.5f, 0, -1};
    const TrickNode passed = {{0, 0, 0, 0}, 0, 0.25f, 0, -1};
    struct Case
    {
        const char* what;
        const TrickNode* pLast;
        float t;
        // In these cases 2 means early, 3 means late and 4 means neither.
        int32 feedback;
    } cases[] = {
        {"just before the point", NULL, 0.49f, 2},
        {"6 / L before is not early", NULL, 0.40625f, 4},
        {"inside 6 / L before", NULL, 0.40626f, 2},
        {"at the point", NULL, 0.5f, 4},
        {"just after", NULL, 0.51f, 3},
        {"3 / L after is not late", NULL, 0.546875f, 4},
        {"nearer the passed point: late against it", &passed, 0.28125f, 3},
        {"nearer the passed point, beyond its late range", &passed, 0.3f, 4},
        {"halfway between: the current point", &passed, 0.375f, 4},
        {"nearer the current point: early", &passed, 0.45f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.feedback, TrickNode_GetPressFeedback(&current, c.pLast, c.t, L)) << c.what;
}

TEST(TrickNode, CloseAheadAndTheTrickOfItsLevel)
{
    PathSpline path = {};
    path.Init(4, 1);
    const Vector a = {0, 0, 0, 0}, b = {0, 0, 60, 0};
    path.AddNode(&a);
    path.AddNode(&b);
    // 15 units ahead of z = 20 is z = 35: within 2 of a point at z = 36.9, not of one at z = 37.1.
    TrickNode node = {{0, 0, 36.9f, 0}, 0, 0.6f, 0, -1};
    EXPECT_TRUE(TrickNode_IsCloseAhead(&node, &path, 20.0f / 60.0f, 60.0f));
    node.point.z = 37.1f;
    EXPECT_FALSE(TrickNode_IsCloseAhead(&node, &path, 20.0f / 60.0f, 60.0f));
    // Near the end the look ahead stops at the last point.
    node.point.z = 59.0f;
    // Time 0.99 is z = 59.4, and 15 units more would be 74.4, past the end. Clamped to z = 60, the
    // look-ahead is 1 unit from the node.
    EXPECT_TRUE(TrickNode_IsCloseAhead(&node, &path, 0.99f, 60.0f));
    path.Deinit();

    GameDataScratch scratch;
    scratch.InitGameData();
    LevelData own = {};
    // Gives the fallback level a known trick, so the lookups below can tell whether the answer
    // came from the node's level in the game data or from the level passed in.
    own.tricksAvailable[2] = TRICK_TRIPLEAXEL;
    node.slot = 2;
    node.level = 1;
    EXPECT_EQ(GameData::GetLevel(1)->tricksAvailable[2], TrickNode_GetTrick(&node, &own));
    node.level = 9; // no such level: the show's own
    EXPECT_EQ(TRICK_TRIPLEAXEL, TrickNode_GetTrick(&node, &own));
    // An end marker's negative slot must yield no trick instead of being used as an array index.
    node.slot = -1;
    EXPECT_EQ(TRICK_NONE, TrickNode_GetTrick(&node, &own));
}

// ---------------------------------------------------------------------------------------------------------------
// Broken files

TEST_F(SkatingPathFiles, BrokenFilesAreFatalChecksNamingTheFile)
{
    const std::string line = "[SOLVIEPATH]\nwaypoint 0 0 0\nwaypoint 0 0 2000\n";
    std::string manyTricks = line + "[FLOWER]\n";
    // The inclusive bound writes one point more than the node array holds.
    for (int i = 0; i <= SKATINGPATH_TRICK_NODES; i++)
        manyTricks += "pos 0 0 1000\nTrickID 3\n";
    struct Case
    {
        const char* file;
        std::string text;
        const char* pattern;
    } cases[] = {
        {"Missing.lv2", "", "Could not open the path file Missing.lv2"},
        {"NoPath.lv2", "[FLOWER]\npos 0 0 0\nTrickID 3\n", "No waypoints in the path file NoPath.lv2"},
        {"OnePoint.lv2", "[SOLVIEPATH]\nwaypoint 100 0 100\n", "The path in file OnePoint.lv2 has no length"},
        {"Huge.lv2", "[SOLVIEPATH]\nwaypoint 0 0 0\nwaypoint 0 0 1e30\n", "The path in file Huge.lv2 is too long"},
        {"ShortPoint.lv2", "[SOLVIEPATH]\nwaypoint 0 0 0\nwaypoint 10 0\n",
         "Field 'waypoint' contains incorrect or missing data in file ShortPoint.lv2. Line: 2"},
        {"NotANumber.lv2", "[SOLVIEPATH]\nwaypoint 0 0 0\nwaypoint nan 0 100\n",
         "incorrect or missing data in file NotANumber.lv2. Line: 2"},
        {"BadPos.lv2", line + "[FLOWER]\npos 0 0 x\nTrickID 3\n",
         "Field 'pos' contains incorrect or missing data in file BadPos.lv2. Line: 4"},
        {"BadId.lv2", line + "[FLOWER]\npos 0 0 0\nTrickID three\n",
         "Field 'TrickID' contains incorrect or missing data in file BadId.lv2. Line: 5"},
        {"OffPath.lv2", line + "[FLOWER]\npos 60 0 1000\nTrickID 3\n",
         "\\(bOnPath\\)\nA trick node was not aligned with the path\nin file OffPath.lv2"},
        {"NoPos.lv2", line + "[FLOWER]\nTrickID 3\n", "A trick point has no position in file NoPos.lv2. Line: 4"},
        {"HighId.lv2", line + "[FLOWER]\npos 0 0 0\nTrickID 11\n",
         "TrickID 11 is out of range \\(at most 10\\) in file HighId.lv2. Line: 5"},
        {"Many.lv2", manyTricks, "More than 250 trick points in file Many.lv2"},
    };
    for (const Case& c : cases)
        if (!c.text.empty())
            scratch.Write(c.file, c.text);
    scratch.Write("S1.lv2", line);
    scratch.Write("S2.lv2", "[SOLVIEPATH]\nwaypoint 0 0 2000\n");
    scratch.Start();
    for (const Case& c : cases)
        EXPECT_EXIT(SkatingPath_LoadSingle(c.file, 0, &path, nodes, &pathLength), ::testing::ExitedWithCode(1),
                    c.pattern)
            << c.file;

    // A later segment holding only the point it repeats has no waypoints of its own.
    const char* names[4] = {"S1.lv2", "S2.lv2", "S1.lv2", "S1.lv2"};
    const int32 levels[4] = {};
    EXPECT_EXIT(SkatingPath_LoadSegments(names, levels, &path, nodes, &pathLength), ::testing::ExitedWithCode(1),
                "No waypoints in the path file S2.lv2");
}

// ---------------------------------------------------------------------------------------------------------------
// The sample data

class SampleLevelPaths : public ::testing::Test
{
  protected:
    GameDataScratch scratch;
    PathSpline path = {};
    TrickNode nodes[SKATINGPATH_TRICK_NODES] = {};

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Ok());
        // Guards the search by name: if no step is called "level paths", setup fails here instead
        // of the tests failing later on absent files.
        bool bWritten = false;
        for (const SampleDataStep& step : SampleData_Steps())
        {
            if (std::string(step.name) == "level paths")
            {
                step.write(scratch.Dir());
                bWritten = true;
            }
        }
        ASSERT_TRUE(bWritten);
        // Comes after the step has written its files, and is needed before any GameData::GetLevel
        // call in the tests.
        scratch.InitGameData();
        path.Init(SKATINGPATH_NODES, 1);
    }
    void TearDown() override { path.Deinit(); }

    // Loads the show's path for the profile (NULL: the demo show) and checks what every routine must hold.
    void Check(const PlayerData* pPlayer, int32 level, const std::vector<int32>& trickLevels, const std::string& what)
    {
        float length = 0.0f;
        const int32 count = SkatingPath_Load(pPlayer, GameData::GetLevel(level), level, &path, nodes, &length);
        // At least one trick and the end marker. A failure here leaves only this function, so the
        // caller's loop carries on with its next profile.
        ASSERT_GE(count, 2) << what;
        EXPECT_GT(length, 10.0f) << what;
        const bool bSegmented = SkatingPath_IsSegmented(pPlayer, level);
        for (int32 i = 0; i < count; i++)
        {
            const TrickNode& node = nodes[i];
            const std::string at = what + " point " + std::to_string(i);
            // The end marker last, and only there.
            if (i == count - 1)
            {
                EXPECT_LT(node.slot, 0) << at;
            }
            else
            {
                EXPECT_GE(node.slot, 0) << at;
                EXPECT_LT(node.slot, LEVEL_TRICK_SLOTS) << at;
            }
            if (i > 0)
            {
                // Strictly increasing times also rule out two trick points found at the same step
                // of the path.
                EXPECT_GT(node.nodeTime, nodes[i - 1].nodeTime) << at;
            }
            EXPECT_GT(node.nodeTime, 0.0f) << at;
            EXPECT_LT(node.nodeTime, 1.0f) << at;
            if (!bSegmented)
            {
                // A trick point lies on the path where its time says (a segment's time is only shared out).
                const Vector q = path.GetPosition(node.nodeTime);
                EXPECT_LT(std::hypot(q.x - node.point.x, q.z - node.point.z), 0.5f) << at;
            }
            // Each of the first four points belongs to the segment of its own index, and anything
            // after them to the last. Five points give segments 0, 1, 2, 3, 3, the end marker
            // sharing segment 3 with its trick.
            const int32 segment = bSegmented ? (i < 4 ? i : 3) : -1;
            EXPECT_EQ(segment, node.segment) << at;
            // Callers pass one level for a single path and four, one per segment, for a segmented
            // one.
            EXPECT_EQ(trickLevels[bSegmented ? segment : 0], node.level) << at;
            if (node.slot >= 0)
            {
                EXPECT_NE(TRICK_NONE, TrickNode_GetTrick(&node, GameData::GetLevel(level))) << at;
            }
        }
        if (!bSegmented && pPlayer)
        {
            // Each routine performs every one of the location's tricks once.
            uint32 slots = 0;
            // Stops before the end marker, whose negative slot cannot be used as a shift count.
            // Slots 0 to 7 together make 0xFF.
            for (int32 i = 0; i < count - 1; i++)
                slots |= 1u << nodes[i].slot;
            EXPECT_EQ(0xFFu, slots) << what;
        }
    }
};

static PlayerData SampleLevelPaths_Player(int32 mode, int32 level)
{
    PlayerData player;
    PlayerData_InitNew(&player, "Sample", 0);
    player.mode = mode;
    player.level = level;
    return player;
}

TEST_F(SampleLevelPaths, EveryRoutineOfEveryLevelLoads)
{
    for (int32 level = 0; level < 4; level++)
        for (int32 mode : {PLAYERMODE_SHOW, PLAYERMODE_PRACTICE})
            for (int32 routine = 0; routine < PATHFILE_SAMPLE_ROUTINES; routine++)
            {
                PlayerData player = SampleLevelPaths_Player(mode, level);
                player.routine[level] = routine;
                Check(&player, level, {level},
                      "level " + std::to_string(level) + " routine " + std::to_string(routine));
            }
    // An exhibition routine number combines location and routine, three per location. Routine 7
    // must load nodes of level 7 / 3 = 2, although the show itself takes place on level 4.
    for (int32 routine = 0; routine < 3 * GAMEDATA_SAMPLE_LEVELS; routine++)
    {
        PlayerData player = SampleLevelPaths_Player(PLAYERMODE_EXHIBITION, 4);
        player.exhibitionRoutine = routine;
        Check(&player, 4, {routine / 3}, "exhibition routine " + std::to_string(routine));
    }
    Check(NULL, 1, {1}, "demo show");
}

TEST_F(SampleLevelPaths, EveryChoiceOfEverySegmentJoins)
{
    // The fifth location of the tour: every combination of the three tricks of its four segments.
    for (int32 combination = 0; combination < 81; combination++)
    {
        PlayerData player = SampleLevelPaths_Player(PLAYERMODE_PRACTICE, 4);
        // Reads the number as four base-3 digits, lowest first, so 81 values cover every
        // combination. For example, 47 gives the choices 2, 0, 2, 1.
        for (int32 i = 0, rest = combination; i < 4; i++, rest /= 3)
            player.segmentTricks[i] = rest % 3;
        Check(&player, 4, {4, 4, 4, 4}, "fifth location, choices " + std::to_string(combination));
        // The first segment keeps its 21 points and the other three lose their repeated first one.
        // As the same spline is reused for all 81 loads, the count also shows that a load replaces
        // the earlier nodes instead of adding to them.
        EXPECT_EQ(21 + 3 * 20, path.nodeCount);
    }
    // After the whole tour: any location's trick in any segment.
    for (int32 v = 0; v < 3 * GAMEDATA_SAMPLE_LEVELS; v++)
    {
        PlayerData player = SampleLevelPaths_Player(PLAYERMODE_EXHIBITION_COMPLETE, v / 3);
        // Spreads the choices over different locations while each stays within 0 to 14. For v = 0
        // they are 0, 4, 8 and 14, so the expected node levels are 0, 1, 2 and 4.
        const int32 choices[4] = {v, (v + 4) % 15, (v + 8) % 15, 14 - v};
        std::vector<int32> levels;
        for (int32 i = 0; i < 4; i++)
        {
            player.segmentTricks[4 + i] = choices[i];
            levels.push_back(choices[i] / 3);
        }
        Check(&player, player.level, levels, "exhibition segments " + std::to_string(v));
    }
}

TEST_F(SampleLevelPaths, CameraFilesOfEveryLevelAndTheDemoCameraPath)
{
    for (int32 level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
    {
        char name[GAMECAMERA_NAME_SIZE];
        GameCamera_GetFileName(name, GameData::GetLevel(level));
        EXPECT_EQ(PathFileWriter_SampleCameraFileName(level), name);
        GameCameraPoint points[GAMECAMERA_POINTS - 1] = {};
        const std::vector<PathFileWriterCamera> written = PathFileWriter_SampleCameras(level);
        // Fatal on a mismatch, since the loop below indexes both lists up to the written count.
        ASSERT_EQ((int32)written.size(), GameCamera_ReadCameraPoints(name, points)) << name;
        for (size_t k = 0; k < written.size(); k++)
        {
            EXPECT_FLOAT_EQ(written[k].position.x * 0.01f, points[k].position.x) << name;
            // Camera heights are scaled and kept, unlike those of a skating path, which are set to
            // 0.
            EXPECT_FLOAT_EQ(written[k].position.y * 0.01f, points[k].position.y) << name;
            EXPECT_FLOAT_EQ(written[k].position.z * 0.01f, points[k].position.z) << name;
            EXPECT_EQ(written[k].cameraType, points[k].cameraType) << name;
        }
    }
    Spline cameraPath = {};
    cameraPath.Init(GAMECAMERA_PATH_NODES, 1);
    const PathFileWriterSample demo = PathFileWriter_SampleDemo();
    EXPECT_EQ((int32)demo.path.cameraPath.size(), GameCamera_ReadCameraPath(GAMECAMERA_DEMO_FILE, &cameraPath));
    // Halfway along, the demo camera must be 3 units above the ice, which shows that the camera
    // path keeps its height as well.
    EXPECT_FLOAT_EQ(3.0f, cameraPath.GetPosition(0.5f).y);
    cameraPath.Deinit();
}

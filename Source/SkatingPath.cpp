#include "SkatingPath.h"

#include "Assert.h"
#include "PathFile.h"
#include "Str.h"
#include "TyndoIni.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#define SKATINGPATH_SEARCH_STEP 0.25f   // distance between the path points a trick point is sought among
#define SKATINGPATH_ALIGN_DISTANCE 0.5f // a trick point lies on the path when this close to one of them
#define TRICKNODE_ZONE_RADIUS 1.2f
#define TRICKNODE_ZONE_LEAD 20.0f  // distance before the point at which its zone opens
#define TRICKNODE_NEAR_LEAD 24.0f  // distance before the point at which it counts as near
#define TRICKNODE_LATE_RANGE 3.0f  // distance after a point within which a press is late
#define TRICKNODE_EARLY_RANGE 6.0f // distance before a point within which a press is early
#define TRICKNODE_AHEAD 15.0f      // how far ahead the close-ahead test looks
#define TRICKNODE_AHEAD_RADIUS 2.0f

enum TrickNodeFeedback
{
    TRICKNODE_FEEDBACK_EARLY = 2,
    TRICKNODE_FEEDBACK_LATE = 3,
    TRICKNODE_FEEDBACK_MISS = 4,
};

bool SkatingPath_IsSegmented(const PlayerData* pPlayer, int32 level)
{
    if (!pPlayer)
        return false;
    const int32 mode = pPlayer->mode;
    const bool bTour = mode == PLAYERMODE_SHOW || mode == PLAYERMODE_PRACTICE;
    return (bTour && level >= 4) || (!bTour && mode != PLAYERMODE_EXHIBITION);
}

void SkatingPath_GetFileName(char* pName, const PlayerData* pPlayer, const LevelData* pLevel, int32 segment)
{
    if (!pPlayer)
    {
        std::snprintf(pName, SKATINGPATH_NAME_SIZE, "%s", SKATINGPATH_DEMO_FILE);
        return;
    }
    // The level's own files are named from its filenameLevel less the last two characters.
    const int32 nameLength = (int32)strnlen(pLevel->filenameLevel, GAMEDATA_NAME_SIZE);
    const int32 prefixLength = nameLength >= 2 ? nameLength - 2 : 0;
    const bool bTour = pPlayer->mode == PLAYERMODE_SHOW || pPlayer->mode == PLAYERMODE_PRACTICE;
    if (segment < 0)
    {
        const int32 routine = pPlayer->exhibitionRoutine;
        if (pPlayer->mode == PLAYERMODE_EXHIBITION)
            std::snprintf(pName, SKATINGPATH_NAME_SIZE, "Scene_%02d_Level_%02d.lv2", routine / 3 + 1, routine % 3 + 1);
        else
            std::snprintf(pName, SKATINGPATH_NAME_SIZE, "%.*s%02d.lv2", prefixLength, pLevel->filenameLevel,
                          pPlayer->routine[pPlayer->level] + 1);
        return;
    }
    if (bTour)
    {
        std::snprintf(pName, SKATINGPATH_NAME_SIZE, "%.*s%02d_Seg_%02d.lv2", prefixLength, pLevel->filenameLevel,
                      pPlayer->segmentTricks[segment] + 1, segment + 1);
        return;
    }
    const int32 choice = pPlayer->segmentTricks[SKATINGPATH_SEGMENTS + segment];
    std::snprintf(pName, SKATINGPATH_NAME_SIZE, "Scene_%02d_Level_%02d_Seg_%02d.lv2", choice / 3 + 1, choice % 3 + 1,
                  segment + 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Reading the files

// Adds the file's waypoints to the path, at height 0; bSkipFirst leaves the first one out.
static void SkatingPath_ReadWaypoints(TyndoIni* pIni, PathSpline* pPath, bool bSkipFirst)
{
    bool bFirst = true;
    for (TyndoIniLine* pLine = PathFile_FirstWaypoint(pIni, "SOLVIEPATH"); pLine;
         pLine = PathFile_NextWaypoint(pIni, pLine))
    {
        Vector point;
        const bool bRead = PathFile_ReadPoint(pLine, false, &point);
        if (bFirst && bSkipFirst)
        {
            bFirst = false;
            continue;
        }
        bFirst = false;
        // A full path takes no more points.
        if (bRead)
            pPath->AddNode(&point);
    }
}

// Whether trick points can be sought on the path read from the file; each fault is reported.
static bool SkatingPath_CheckPath(const PathSpline* pPath, const char* pFileName, bool bLengthMayBeZero)
{
    if (pPath->nodeCount < 1)
    {
        Assert_Fail("WARNING", Str_Printf("No waypoints in the path file %s", pFileName), __FILE__, __LINE__);
        return false;
    }
    // Also a length that is not a number: the search for trick points would never end.
    if (!(pPath->length <= SKATINGPATH_MAX_LENGTH))
    {
        Assert_Fail("WARNING", Str_Printf("The path in file %s is too long", pFileName), __FILE__, __LINE__);
        return false;
    }
    if (!bLengthMayBeZero && !(pPath->length > 0.0f))
    {
        Assert_Fail("WARNING", Str_Printf("The path in file %s has no length", pFileName), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// The first path time, in steps of a quarter unit, whose path point lies within half a unit of the point in x
// and z.
static float SkatingPath_FindNodeTime(const PathSpline* pPath, const Vector* pPoint, const char* pFileName)
{
    const float step = SKATINGPATH_SEARCH_STEP / pPath->length;
    int32 segment = 0;
    float covered = 0.0f;
    for (float t = 0.0f; t < 1.0f; t += step)
    {
        const Vector q = pPath->GetPositionFrom(t, &segment, &covered);
        const Vector d = {q.x - pPoint->x, 0.0f, q.z - pPoint->z, 0.0f};
        if (d.Magnitude() < SKATINGPATH_ALIGN_DISTANCE)
            return t;
    }
    Assert_Fail("bOnPath", Str_Printf("A trick node was not aligned with the path\nin file %s", pFileName), __FILE__,
                __LINE__);
    return 0.0f;
}

// Adds the file's trick points after the count already held: a "pos" line, then a "TrickID" line that completes
// the point. Path times are sought on pPath when bSearch (it passed its checks). Returns the new count.
static int32 SkatingPath_ReadTrickNodes(TyndoIni* pIni, const char* pFileName, const PathSpline* pPath, bool bSearch,
                                        int32 level, int32 segment, TrickNode* pNodes, int32 count)
{
    TyndoIniLine* pSection = pIni->FindSection("FLOWER");
    if (!pSection)
        return count;
    bool bHavePoint = false;
    for (TyndoIniLine* pLine = pSection->GetNext(); pLine; pLine = pLine->GetNext())
    {
        if (PathFile_IsKey(pLine, "pos"))
        {
            if (count >= SKATINGPATH_TRICK_NODES)
            {
                Assert_Fail("WARNING",
                            Str_Printf("More than %d trick points in file %s. Line: %d", SKATINGPATH_TRICK_NODES,
                                       pFileName, pLine->GetLineNumber()),
                            __FILE__, __LINE__);
                return count;
            }
            TrickNode* pNode = &pNodes[count];
            bHavePoint = PathFile_ReadPoint(pLine, false, &pNode->point);
            if (bHavePoint)
                pNode->nodeTime = bSearch ? SkatingPath_FindNodeTime(pPath, &pNode->point, pFileName) : 0.0f;
        }
        else if (PathFile_IsKey(pLine, "TrickID"))
        {
            if (!bHavePoint)
            {
                Assert_Fail(
                    "WARNING",
                    Str_Printf("A trick point has no position in file %s. Line: %d", pFileName, pLine->GetLineNumber()),
                    __FILE__, __LINE__);
                continue;
            }
            bHavePoint = false;
            int32 trickId = 0;
            if (!PathFile_ReadInt(pLine, &trickId))
                continue;
            // Beyond the last slot the trick judging would read past the level's trick list.
            if (trickId > SKATINGPATH_TRICKID_LAST || trickId < INT32_MIN + SKATINGPATH_TRICKID_FIRST_SLOT)
            {
                Assert_Fail("WARNING",
                            Str_Printf("TrickID %d is out of range (at most %d) in file %s. Line: %d", trickId,
                                       SKATINGPATH_TRICKID_LAST, pFileName, pLine->GetLineNumber()),
                            __FILE__, __LINE__);
                continue;
            }
            TrickNode* pNode = &pNodes[count];
            pNode->slot = trickId - SKATINGPATH_TRICKID_FIRST_SLOT;
            pNode->level = level;
            pNode->segment = segment;
            count++;
        }
    }
    return count;
}

int32 SkatingPath_LoadSingle(const char* pFileName, int32 trickLevel, PathSpline* pPath, TrickNode* pNodes,
                             float* pPathLength)
{
    pPath->Clear();
    *pPathLength = 0.0f;
    TyndoIni ini;
    if (!PathFile_Open(&ini, pFileName, true))
        return 0;
    SkatingPath_ReadWaypoints(&ini, pPath, false);
    pPath->Close();
    pPath->Close();
    *pPathLength = pPath->length;
    const bool bSearch = SkatingPath_CheckPath(pPath, pFileName, false);
    return SkatingPath_ReadTrickNodes(&ini, pFileName, pPath, bSearch, trickLevel, -1, pNodes, 0);
}

int32 SkatingPath_LoadSegments(const char* const pFileNames[SKATINGPATH_SEGMENTS],
                               const int32 trickLevels[SKATINGPATH_SEGMENTS], PathSpline* pPath, TrickNode* pNodes,
                               float* pPathLength)
{
    pPath->Clear();
    *pPathLength = 0.0f;
    PathSpline parts[SKATINGPATH_SEGMENTS] = {};
    bool bUsable = true;
    int32 count = 0;
    for (int32 i = 0; i < SKATINGPATH_SEGMENTS; i++)
    {
        parts[i].Init(SKATINGPATH_SEGMENT_NODES, 1);
        TyndoIni ini;
        if (!PathFile_Open(&ini, pFileNames[i], true))
        {
            bUsable = false;
            continue;
        }
        SkatingPath_ReadWaypoints(&ini, &parts[i], i > 0);
        parts[i].Close();
        parts[i].Close();
        // A segment of one point adds no length of its own; the routine as a whole needs some.
        const bool bSearch = SkatingPath_CheckPath(&parts[i], pFileNames[i], true);
        bUsable = bUsable && bSearch;
        count = SkatingPath_ReadTrickNodes(&ini, pFileNames[i], &parts[i], bSearch, trickLevels[i], i, pNodes, count);
    }

    float total = 0.0f;
    for (int32 i = 0; i < SKATINGPATH_SEGMENTS; i++)
    {
        for (int32 k = 0; k < parts[i].nodeCount; k++)
            pPath->AddNode(&parts[i].nodes[k].point);
        total += parts[i].length;
    }
    *pPathLength = pPath->length;
    if (bUsable && !(total > 0.0f))
    {
        Assert_Fail("WARNING",
                    Str_Printf("The path of the segments ending with file %s has no length",
                               pFileNames[SKATINGPATH_SEGMENTS - 1]),
                    __FILE__, __LINE__);
        bUsable = false;
    }
    // Each segment takes the share of the routine's time that its length has of the total.
    for (int32 n = 0; n < count && bUsable; n++)
    {
        TrickNode* pNode = &pNodes[n];
        float start = 0.0f;
        for (int32 j = 0; j < pNode->segment; j++)
            start += parts[j].length / total;
        pNode->nodeTime = start + pNode->nodeTime * (parts[pNode->segment].length / total);
    }
    pPath->Close();
    pPath->Close();
    for (PathSpline& part : parts)
        part.Deinit();
    return count;
}

int32 SkatingPath_Load(const PlayerData* pPlayer, const LevelData* pLevel, int32 level, PathSpline* pPath,
                       TrickNode* pNodes, float* pPathLength)
{
    if (!SkatingPath_IsSegmented(pPlayer, level))
    {
        char name[SKATINGPATH_NAME_SIZE];
        SkatingPath_GetFileName(name, pPlayer, pLevel, -1);
        // The demo show has no profile: its trick points take the level it runs on.
        int32 trickLevel = level;
        if (pPlayer)
            trickLevel = pPlayer->mode == PLAYERMODE_EXHIBITION ? pPlayer->exhibitionRoutine / 3 : pPlayer->level;
        return SkatingPath_LoadSingle(name, trickLevel, pPath, pNodes, pPathLength);
    }
    char names[SKATINGPATH_SEGMENTS][SKATINGPATH_NAME_SIZE];
    const char* pNames[SKATINGPATH_SEGMENTS];
    int32 levels[SKATINGPATH_SEGMENTS];
    const bool bTour = pPlayer->mode == PLAYERMODE_SHOW || pPlayer->mode == PLAYERMODE_PRACTICE;
    for (int32 i = 0; i < SKATINGPATH_SEGMENTS; i++)
    {
        SkatingPath_GetFileName(names[i], pPlayer, pLevel, i);
        pNames[i] = names[i];
        levels[i] = pPlayer->segmentTricks[SKATINGPATH_SEGMENTS + i] / 3 + (pPlayer->level == 4 && bTour ? 4 : 0);
    }
    return SkatingPath_LoadSegments(pNames, levels, pPath, pNodes, pPathLength);
}

// ---------------------------------------------------------------------------------------------------------------
// Trick point queries

static float TrickNode_Distance(const TrickNode* pNode, const Vector* pPosition)
{
    const Vector d = {pPosition->x - pNode->point.x, pPosition->y - pNode->point.y, pPosition->z - pNode->point.z,
                      0.0f};
    return d.Magnitude();
}

bool TrickNode_IsInZone(const TrickNode* pNode, const Vector* pPosition, float pathTime, float pathLength,
                        bool bFreeskate)
{
    if (!(TrickNode_Distance(pNode, pPosition) < TRICKNODE_ZONE_RADIUS))
        return false;
    return bFreeskate || pathTime + TRICKNODE_ZONE_LEAD / pathLength > pNode->nodeTime;
}

bool TrickNode_IsNear(const TrickNode* pNode, float pathTime, float pathLength)
{
    return pathTime + TRICKNODE_NEAR_LEAD / pathLength > pNode->nodeTime;
}

int32 TrickNode_GetRequiredLevel(const TrickNode* pNode)
{
    return pNode->slot / 2 + 1;
}

int32 TrickNode_GetPressFeedback(const TrickNode* pNode, const TrickNode* pLastNode, float pathTime, float pathLength)
{
    float reference = pNode->nodeTime;
    if (pLastNode && std::fabs(pathTime - pLastNode->nodeTime) < std::fabs(pathTime - pNode->nodeTime))
        reference = pLastNode->nodeTime;
    if (reference < pathTime && pathTime < reference + TRICKNODE_LATE_RANGE / pathLength)
        return TRICKNODE_FEEDBACK_LATE;
    if (reference - TRICKNODE_EARLY_RANGE / pathLength < pathTime && pathTime < reference)
        return TRICKNODE_FEEDBACK_EARLY;
    return TRICKNODE_FEEDBACK_MISS;
}

bool TrickNode_IsCloseAhead(const TrickNode* pNode, const PathSpline* pPath, float pathTime, float pathLength)
{
    float ahead = pathTime + TRICKNODE_AHEAD / pathLength;
    if (ahead > 1.0f)
        ahead = 1.0f;
    const Vector q = pPath->GetPosition(ahead);
    return TrickNode_Distance(pNode, &q) < TRICKNODE_AHEAD_RADIUS;
}

int32 TrickNode_GetTrick(const TrickNode* pNode, const LevelData* pLevel)
{
    if (pNode->slot < 0 || pNode->slot >= LEVEL_TRICK_SLOTS)
        return TRICK_NONE;
    if (pNode->level >= 0 && pNode->level < GameData::GetLevelCount())
        pLevel = GameData::GetLevel(pNode->level);
    return pLevel->tricksAvailable[pNode->slot];
}

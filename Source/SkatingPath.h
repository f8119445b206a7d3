// The skating path of a show and its trick points: read from the level path files (".lv2") that the profile's
// choices name, either one file or four segment files joined into one routine, and the questions the trick
// judging asks of a trick point (zone, approach, timing of a press, the trick it stands for).
#pragma once

#include "GameData.h"
#include "PlayerData.h"
#include "Spline.h"
#include "Types.h"
#include "Vector.h"

#define SKATINGPATH_NODES 250        // points of the skating path
#define SKATINGPATH_SEGMENT_NODES 50 // points of one segment file
#define SKATINGPATH_SEGMENTS 4
#define SKATINGPATH_TRICK_NODES 250 // trick points of a routine
#define SKATINGPATH_NAME_SIZE 64
#define SKATINGPATH_DEMO_FILE "Intromovie.lv2"
// TrickID of a file less this is the slot; a TrickID below it marks the end of the routine.
#define SKATINGPATH_TRICKID_FIRST_SLOT 3
#define SKATINGPATH_TRICKID_LAST 10 // slot 7, the last of a level's eight tricks
// A rink is well under a hundred units across; a longer path is a broken file.
#define SKATINGPATH_MAX_LENGTH 10000.0f

// One trick point.
struct TrickNode
{
    Vector point;   // x, 0, z (w not set)
    int32 slot;     // index into the level's tricksAvailable; negative ends the routine
    float nodeTime; // path time 0 to 1 at which the path passes the point
    int32 level;    // the level whose trick list gives the trick
    int32 segment;  // 0 to 3 on a segmented path, -1 on a single one
};

// Whether the show's path is joined from segment files: with a profile, the fifth location of the tour (level
// 4 or more in modes 0 and 3), or the exhibition after the whole tour (any mode but 0, 1 and 3).
bool SkatingPath_IsSegmented(const PlayerData* pPlayer, int32 level);
// The path file of the show (segment -1) or of segment 0 to 3, from the profile's choices and the level
// record's filenameLevel; without a profile the demo show's file. pName has room for SKATINGPATH_NAME_SIZE.
void SkatingPath_GetFileName(char* pName, const PlayerData* pPlayer, const LevelData* pLevel, int32 segment);

// What Skater::LoadPath does: clears the path (made by the caller with SKATINGPATH_NODES points and the
// normalise flag) and fills it and the trick points (room for SKATINGPATH_TRICK_NODES) from the files the
// profile names; pPlayer NULL is the demo show. Returns the number of trick points; *pPathLength gets the
// path's length.
int32 SkatingPath_Load(const PlayerData* pPlayer, const LevelData* pLevel, int32 level, PathSpline* pPath,
                       TrickNode* pNodes, float* pPathLength);
// The single-path case: one file; its trick points get trickLevel and segment -1.
int32 SkatingPath_LoadSingle(const char* pFileName, int32 trickLevel, PathSpline* pPath, TrickNode* pNodes,
                             float* pPathLength);
// The segmented case: four files, each after the first without its first waypoint (which repeats the end of the
// segment before); the trick points of segment i get trickLevels[i], and path times along the whole routine.
int32 SkatingPath_LoadSegments(const char* const pFileNames[SKATINGPATH_SEGMENTS],
                               const int32 trickLevels[SKATINGPATH_SEGMENTS], PathSpline* pPath, TrickNode* pNodes,
                               float* pPathLength);

// The zone of a trick point: q within 1.2 of it and, unless in freeskate, the path time t within 20 / L (the
// path's length) of the point's.
bool TrickNode_IsInZone(const TrickNode* pNode, const Vector* pPosition, float pathTime, float pathLength,
                        bool bFreeskate);
// The approach: t + 24 / L is past the point's time.
bool TrickNode_IsNear(const TrickNode* pNode, float pathTime, float pathLength);
// The speed level the point's trick needs: slot / 2 + 1.
int32 TrickNode_GetRequiredLevel(const TrickNode* pNode);
// A press of the trick button outside the window, timed against the point, or against the point passed last
// (pLastNode, may be NULL) when that is nearer: 3 late (up to 3 / L after), 2 early (up to 6 / L before), else
// 4 miss.
int32 TrickNode_GetPressFeedback(const TrickNode* pNode, const TrickNode* pLastNode, float pathTime, float pathLength);
// The path point 15 / L ahead (not past the end) lies within 2.0 of the trick point.
bool TrickNode_IsCloseAhead(const TrickNode* pNode, const PathSpline* pPath, float pathTime, float pathLength);
// The Trick at the point's slot: from the trick list of the point's level when that level exists, else from
// pLevel's. TRICK_NONE for a slot outside the list (the end marker).
int32 TrickNode_GetTrick(const TrickNode* pNode, const LevelData* pLevel);

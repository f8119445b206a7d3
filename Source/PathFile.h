// Reading the level path files (".lv2", INI text): the skating paths, their segments, the camera points and the
// demo camera path. Points are stored in hundredths of a world unit; every fault is a fatal check that names the
// file (and the line where there is one).
#pragma once

#include "TyndoIni.h"
#include "Types.h"
#include "Vector.h"

#define PATHFILE_UNIT 0.01f // world units per file unit

// Opens the file. One that cannot be opened is a fatal check naming it when bRequired, else just false.
bool PathFile_Open(TyndoIni* pIni, const char* pFileName, bool bRequired);

// The run of "waypoint" lines: the section's first "waypoint" line, then each following line while it is one
// (a line with another key, with none, or the next section ends the run). NULL when there is none.
TyndoIniLine* PathFile_FirstWaypoint(TyndoIni* pIni, const char* pSection);
TyndoIniLine* PathFile_NextWaypoint(TyndoIni* pIni, const TyndoIniLine* pLine);

// Values 0 to 2 as a point in world units (y read only when bUseHeight, else 0; w 0). A value that is missing
// or not a finite number is a fatal check naming the file and the line; false then, and the point is 0.
bool PathFile_ReadPoint(const TyndoIniLine* pLine, bool bUseHeight, Vector* pPoint);
// Value 0 as an integer, checked the same way.
bool PathFile_ReadInt(const TyndoIniLine* pLine, int32* pValue);

// The key compares without regard to case.
bool PathFile_IsKey(const TyndoIniLine* pLine, const char* pKey);

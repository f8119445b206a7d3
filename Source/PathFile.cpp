/*
 * Helpers that read waypoint runs, points and integers out of an INI file already held in memory.
 * A caller opens the file, takes the first waypoint of a section, and steps from line to line
 * until NULL, reading the values of each. Values that cannot be read are reported with file and
 * line, and the output is set to zero.
 */
#include "PathFile.h"

#include "Assert.h"
#include "FileSys.h"
#include "Str.h"

#include <cmath>

bool PathFile_Open(TyndoIni* pIni, const char* pFileName, bool bRequired)
{
    if (pIni->Open(pFileName))
        return true;
    if (bRequired)
        Assert_Fail("WARNING", Str_Printf("Could not open the path file %s", pFileName), __FILE__, __LINE__);
    return false;
}

bool PathFile_IsKey(const TyndoIniLine* pLine, const char* pKey)
{
    return pLine->GetKey() && FileSys_CompareNames(pLine->GetKey(), pKey) == 0;
}

TyndoIniLine* PathFile_FirstWaypoint(TyndoIni* pIni, const char* pSection)
{
    // A missing section ends here, before Find is asked to look inside it.
    if (!pIni->FindSection(pSection))
        return NULL;
    return pIni->Find(pSection, "waypoint");
}

TyndoIniLine* PathFile_NextWaypoint(TyndoIni* pIni, const TyndoIniLine* pLine)
{
    // Uses the line number as the index for GetLine, so the next line is simply one further.
    TyndoIniLine* pNext = pIni->GetLine(pLine->GetLineNumber() + 1);
    if (!pNext || pNext->GetSection() || !PathFile_IsKey(pNext, "waypoint"))
        return NULL;
    return pNext;
}

static void PathFile_BadValues(const TyndoIniLine* pLine)
{
    Assert_Fail("WARNING",
                Str_Printf("Field '%s' contains incorrect or missing data in file %s. Line: %d", pLine->GetKey(),
                           pLine->pFileName, pLine->GetLineNumber()),
                __FILE__, __LINE__);
}

bool PathFile_ReadPoint(const TyndoIniLine* pLine, bool bUseHeight, Vector* pPoint)
{
    float values[3] = {0.0f, 0.0f, 0.0f};
    bool bValid = true;
    for (int32 i = 0; i < 3 && bValid; i++)
    {
        // An unused height is not even read, so a bad y value does not fail the point.
        if (i == 1 && !bUseHeight)
            continue;
        // The first bad value ends the loop. The finite test also rejects infinities and NaN,
        // which would spread through later arithmetic. File values 250, 40, -100 become 2.5, 0.4,
        // -1.
        bValid = pLine->ReadFloat(i, &values[i]) && std::isfinite(values[i]);
    }
    if (!bValid)
    {
        PathFile_BadValues(pLine);
        *pPoint = {0.0f, 0.0f, 0.0f, 0.0f};
        return false;
    }
    *pPoint = {values[0] * PATHFILE_UNIT, bUseHeight ? values[1] * PATHFILE_UNIT : 0.0f, values[2] * PATHFILE_UNIT,
               0.0f};
    return true;
}

bool PathFile_ReadInt(const TyndoIniLine* pLine, int32* pValue)
{
    if (pLine->ReadInt(0, pValue))
        return true;
    PathFile_BadValues(pLine);
    *pValue = 0;
    return false;
}

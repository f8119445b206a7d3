// Shared by the fuzz targets: fatal checks return instead of ending the process (as they do while a first
// report's box is open), so a run goes on past every check and must still stay in bounds; and a file-system
// hook that serves one in-memory file.
#pragma once

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct FuzzFile
{
    const char* pName;
    const uint8_t* pData;
    int32 size;
};

inline FuzzFile& Fuzz_File()
{
    static FuzzFile file = {"", NULL, 0};
    return file;
}

inline bool Fuzz_Exists(const char* pName, int32* pLength, int32*)
{
    if (FileSys_CompareNames(pName, Fuzz_File().pName) != 0)
        return false;
    if (pLength)
        *pLength = Fuzz_File().size;
    return true;
}

inline void* Fuzz_Load(const char* pName, int32* pLength, void* pBuffer, int32 space, int32*)
{
    if (FileSys_CompareNames(pName, Fuzz_File().pName) != 0)
        return NULL;
    int32 size = Fuzz_File().size;
    if (!pBuffer)
        pBuffer = Heap_MemAlloc(size > 0 ? (size_t)size : 1);
    else if (size > space)
        size = space;
    if (size > 0)
        std::memcpy(pBuffer, Fuzz_File().pData, (size_t)size);
    if (pLength)
        *pLength = size;
    return pBuffer;
}

// Serves `data` as the file `pName` through the file system's hooks.
inline void Fuzz_ServeFile(const char* pName, const uint8_t* pData, size_t size)
{
    static bool bStarted = false;
    if (!bStarted)
    {
        Assert_TestMarkReported();
        bStarted = true;
    }
    Fuzz_File() = {pName, pData, (int32)(size > 0x7FFFFFF0 ? 0x7FFFFFF0 : size)};
    FileSys_SetLoadHook(Fuzz_Load);
    FileSys_SetExistsHook(Fuzz_Exists);
}

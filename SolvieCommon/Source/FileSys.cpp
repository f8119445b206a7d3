/*
 * Loads named files out of two archives, where a member of the patch archive hides one of the same
 * name in the data archive. FileSys_OpenArchive reads the tables at the end of an archive into
 * memory and keeps the file open; FileSys_FindEntry then searches the names by halves, and
 * FileSys_Load seeks, reads and unpacks the member. Optional hooks are asked before the archives
 * and can answer for a name themselves. FileSys_Init drops the hooks, so they have to be set after
 * it.
 */
#include "FileSys.h"

#include "Assert.h"
#include "BytePair.h"
#include "File.h"
#include "Heap.h"
#include "Str.h"

#include <cstdint>
#include <cstring>

static FileSysArchive gDataArchive = {"", -1, 0, 0, 0, NULL, NULL};
static FileSysArchive gPatchArchive = {"", -1, 0, 0, 0, NULL, NULL};
static FileSysLoadHook gpLoadHook = NULL;
static FileSysExistsHook gpExistsHook = NULL;

FileSysArchive* FileSys_GetDataArchive()
{
    return &gDataArchive;
}
FileSysArchive* FileSys_GetPatchArchive()
{
    return &gPatchArchive;
}

void FileSys_CloseArchive(FileSysArchive* pArchive)
{
    if (pArchive->handle >= 0)
        File_Close(pArchive->handle);
    // The directory table lies in the same heap block as the entries, so this one free releases
    // both and pDirs is only cleared.
    if (pArchive->pEntries)
        Heap_MemFree(pArchive->pEntries);
    pArchive->handle = -1;
    pArchive->fileSize = 0;
    pArchive->nmbrOfEntries = 0;
    pArchive->nmbrOfDirs = 0;
    pArchive->pEntries = NULL;
    pArchive->pDirs = NULL;
}

static bool FileSys_ReadExactly(int32 handle, void* pBuffer, int32 count)
{
    return File_Read(handle, pBuffer, count) == count;
}

void FileSys_OpenArchive(FileSysArchive* pArchive, const char* pFileName)
{
    // Releases what the archive held before, and leaves the handle at -1. Each early return below
    // therefore leaves an absent archive, in which FileSys_FindEntry finds nothing.
    FileSys_CloseArchive(pArchive);
    std::strncpy(pArchive->fileName, pFileName, sizeof(pArchive->fileName) - 1);
    pArchive->fileName[sizeof(pArchive->fileName) - 1] = 0;

    int32 size = File_GetSize(pFileName);
    if (size < FILESYS_TRAILER_SIZE)
        return;
    int32 handle = File_Open(pFileName, FILE_MODE_READ);
    if (handle < 0)
        return;

    // The counts sit in the last 8 bytes; the tables end right before them. Counts that do not fit the file
    // make the archive absent, as a missing one is.
    uint8 trailer[FILESYS_TRAILER_SIZE];
    int32 nmbrOfEntries = 0, nmbrOfDirs = 0;
    bool ok = File_Seek(handle, size - FILESYS_TRAILER_SIZE, 0) == size - FILESYS_TRAILER_SIZE &&
              FileSys_ReadExactly(handle, trailer, FILESYS_TRAILER_SIZE);
    if (ok)
    {
        std::memcpy(&nmbrOfEntries, trailer, 4);
        std::memcpy(&nmbrOfDirs, trailer + 4, 4);
    }
    // Worked out in 64 bits, since counts from a damaged file could overflow 32. Once the size is
    // known to fit before the trailer, the casts to int32 below lose nothing and tableStart cannot
    // be negative.
    int64 tableSize = (int64)nmbrOfEntries * (int64)sizeof(FileSysEntry) + (int64)nmbrOfDirs * FILESYS_DIR_SIZE;
    ok = ok && nmbrOfEntries >= 0 && nmbrOfDirs >= 0 && tableSize <= (int64)size - FILESYS_TRAILER_SIZE;
    uint8* pTables = NULL;
    // An archive with both counts at 0 still opens, with NULL tables; the searches go by the
    // counts and do not touch them.
    if (ok && tableSize > 0)
    {
        int32 tableStart = size - FILESYS_TRAILER_SIZE - (int32)tableSize;
        pTables = (uint8*)Heap_MemAlloc((size_t)tableSize);
        ok = File_Seek(handle, tableStart, 0) == tableStart && FileSys_ReadExactly(handle, pTables, (int32)tableSize);
    }
    if (!ok)
    {
        if (pTables)
            Heap_MemFree(pTables);
        File_Close(handle);
        return;
    }
    pArchive->handle = handle;
    pArchive->fileSize = size;
    pArchive->nmbrOfEntries = nmbrOfEntries;
    pArchive->nmbrOfDirs = nmbrOfDirs;
    pArchive->pEntries = (FileSysEntry*)pTables;
    pArchive->pDirs = pTables ? pTables + (size_t)nmbrOfEntries * sizeof(FileSysEntry) : NULL;
    for (int32 i = 0; i < nmbrOfEntries; i++)
    {
        // The work fields came in with the table from the file, so they are reset here.
        pArchive->pEntries[i].work[0] = 0;
        pArchive->pEntries[i].work[1] = 0;
    }
}

static int32 FileSys_Fold(int32 c)
{
    // Folds only A to Z, whatever the locale. Callers pass bytes as uint8, so those above 127 stay
    // positive and order after the ASCII ones.
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int32 FileSys_CompareNamesN(const char* pA, const char* pB, int32 n)
{
    for (int32 i = 0; i < n; i++)
    {
        int32 a = FileSys_Fold((uint8)pA[i]);
        int32 b = FileSys_Fold((uint8)pB[i]);
        // Equal characters that are both 0 end the names early and give a - b = 0, which keeps the
        // loop from reading past the terminators.
        if (a != b || a == 0)
            return a - b;
    }
    return 0;
}

int32 FileSys_CompareNames(const char* pA, const char* pB)
{
    return FileSys_CompareNamesN(pA, pB, INT32_MAX);
}

// Orders a name against a stored 32-byte entry name (which needs no terminator when it fills the field).
static int32 FileSys_CompareEntryName(const char* pName, const char* pEntryName)
{
    for (int32 i = 0; i < FILESYS_NAME_SIZE; i++)
    {
        int32 a = FileSys_Fold((uint8)pName[i]);
        int32 b = FileSys_Fold((uint8)pEntryName[i]);
        if (a != b)
            return a - b;
        if (a == 0)
            return 0;
    }
    // Reached only when all 32 characters match and none is a terminator. A 33-character name with
    // the same first 32 therefore orders after the entry and is not taken for it.
    return pName[FILESYS_NAME_SIZE] != 0 ? 1 : 0;
}

FileSysEntry* FileSys_FindEntry(FileSysArchive* pArchive, const char* pName)
{
    if (pArchive->handle < 0 || !pName)
        return NULL;
    // The halving relies on the entries being sorted in the order of FileSys_CompareEntryName,
    // that is with case folded; an entry out of order may not be found.
    int32 low = 0, high = pArchive->nmbrOfEntries - 1;
    while (low <= high)
    {
        int32 mid = low + (high - low) / 2;
        FileSysEntry* pEntry = &pArchive->pEntries[mid];
        int32 order = FileSys_CompareEntryName(pName, pEntry->name);
        if (order == 0)
        {
            // A packedLength of 0 marks a member stored as it is. The stored bytes have to end
            // within the file, and the sum is 64-bit so that a large offset cannot wrap round and
            // pass.
            int32 stored = pEntry->packedLength != 0 ? pEntry->packedLength : pEntry->length;
            if (pEntry->offset < 0 || pEntry->length < 0 || pEntry->packedLength < 0 ||
                (int64)pEntry->offset + stored > pArchive->fileSize)
                return NULL;
            // Packets of at least a header each decode to at most 2,048 bytes: a packed member claiming more
            // can never decode to its length, and must not size a buffer.
            if (pEntry->packedLength != 0 &&
                (int64)pEntry->length > (int64)pEntry->packedLength * (BYTEPAIR_PACKET_SIZE / BYTEPAIR_HEADER_SIZE))
                return NULL;
            return pEntry;
        }
        if (order < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return NULL;
}

void FileSys_Deinit()
{
    FileSys_CloseArchive(&gDataArchive);
    FileSys_CloseArchive(&gPatchArchive);
    gpLoadHook = NULL;
    gpExistsHook = NULL;
}

void FileSys_Init()
{
    FileSys_Deinit();
    FileSys_OpenArchive(&gDataArchive, FILESYS_DATA_ARCHIVE);
    FileSys_OpenArchive(&gPatchArchive, FILESYS_PATCH_ARCHIVE);
}

FileSysLoadHook FileSys_SetLoadHook(FileSysLoadHook hook)
{
    // The old hook is returned so that the caller can put it back or call it from its own.
    FileSysLoadHook previous = gpLoadHook;
    gpLoadHook = hook;
    return previous;
}

FileSysExistsHook FileSys_SetExistsHook(FileSysExistsHook hook)
{
    FileSysExistsHook previous = gpExistsHook;
    gpExistsHook = hook;
    return previous;
}

static FileSysEntry* FileSys_FindAnywhere(const char* pName, FileSysArchive** ppArchive)
{
    *ppArchive = &gPatchArchive;
    // A patch entry that fails the checks in FileSys_FindEntry counts as not found, so the data
    // archive's member of that name is used.
    FileSysEntry* pEntry = FileSys_FindEntry(&gPatchArchive, pName);
    if (!pEntry)
    {
        *ppArchive = &gDataArchive;
        pEntry = FileSys_FindEntry(&gDataArchive, pName);
    }
    return pEntry;
}

bool FileSys_Exists(const char* pName, int32* pLength)
{
    // When the hook returns false the archives are still asked. From them *pLength is the unpacked
    // length, and it is left alone if the name is not found.
    if (gpExistsHook && gpExistsHook(pName, pLength, NULL))
        return true;
    FileSysArchive* pArchive;
    FileSysEntry* pEntry = FileSys_FindAnywhere(pName, &pArchive);
    if (!pEntry)
        return false;
    if (pLength)
        *pLength = pEntry->length;
    return true;
}

void* FileSys_Load(const char* pName, int32* pLength, void* pBuffer, int32 spaceAllocated)
{
    FileSysArchive* pArchive;
    FileSysEntry* pEntry = FileSys_FindAnywhere(pName, &pArchive);

    // A caller's buffer was sized from FileSys_Exists unless the caller gives its size.
    int32 space = spaceAllocated;
    if (pBuffer && space < 0)
    {
        // Stays 0 if the name is unknown, so the buffer then counts as having no room.
        space = 0;
        FileSys_Exists(pName, &space);
    }

    // The hook comes before the test for a missing entry, so it can supply files that neither
    // archive has. Returning NULL passes the request on to the archives.
    if (gpLoadHook)
    {
        int32 flag = 0;
        void* pData = gpLoadHook(pName, pLength, pBuffer, space, &flag);
        if (pData)
            return pData;
    }
    if (!pEntry)
    {
        ASSERT(false, Str_Printf("File not found: %s", pName));
        return NULL;
    }

    int32 length = pEntry->length;
    // Set before the size checks, so the caller learns the unpacked length even when the load is
    // refused for want of room.
    if (pLength)
        *pLength = length;
    bool bOwnBuffer = pBuffer == NULL;
    // An empty file still gets a block of one byte, which gives it an address to return. Nothing
    // here keeps a pointer to the block, so it is the caller's to free.
    if (bOwnBuffer)
        space = length > 0 ? length : 1;
    if (length > space)
    {
        Assert_Fail("pEntry->length <= spaceAllocated",
                    Str_Printf("%d bytes allocated for file %s (%d bytes)", space, pName, length), __FILE__, __LINE__);
        return NULL;
    }
    // In-place decoding needs the packed bytes to fit the decoded size.
    if (pEntry->packedLength > length)
    {
        Assert_Fail("pEntry->packedLength <= pEntry->length",
                    Str_Printf("File %s: packed size %d is above its size %d", pName, pEntry->packedLength, length),
                    __FILE__, __LINE__);
        return NULL;
    }
    uint8* pData = bOwnBuffer ? (uint8*)Heap_MemAlloc((size_t)space) : (uint8*)pBuffer;
    if (length != 0)
    {
        int32 stored = pEntry->packedLength != 0 ? pEntry->packedLength : length;
        if (File_Seek(pArchive->handle, pEntry->offset, 0) != pEntry->offset ||
            !FileSys_ReadExactly(pArchive->handle, pData, stored))
        {
            Assert_Fail("read == stored", Str_Printf("File %s: short read from %s", pName, pArchive->fileName),
                        __FILE__, __LINE__);
            return pData;
        }
        if (pEntry->packedLength != 0 && !BytePair_Decode(pData, stored, pData, length))
            Assert_Fail("BytePair_Decode", Str_Printf("File %s: damaged packed data in %s", pName, pArchive->fileName),
                        __FILE__, __LINE__);
    }
    return pData;
}

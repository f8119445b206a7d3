// The file system every data file goes through: loose files under the working directory (through the hooks),
// then the patch archive "Patch_PC.vfa", then the data archive "Data_PC.vfa". Archive members may be stored or
// byte-pair packed; lookups are binary searches in the archive's sorted entry table.
#pragma once

#include "Types.h"

#define FILESYS_NAME_SIZE 32

// One member of an archive, as stored in the file (little-endian).
struct FileSysEntry
{
    char name[FILESYS_NAME_SIZE]; // NUL-terminated unless it fills all 32 bytes
    uint32 reserved0;
    int32 length;       // bytes once unpacked
    int32 packedLength; // bytes stored at the offset; 0 = stored unpacked
    int32 offset;       // from the start of the file; negative = absent
    uint32 reserved1[2];
    uint32 work[2]; // cleared at open
};
static_assert(sizeof(FileSysEntry) == 64, "archive entries are 64 bytes");
static_assert(offsetof(FileSysEntry, length) == 36 && offsetof(FileSysEntry, packedLength) == 40 &&
                  offsetof(FileSysEntry, offset) == 44 && offsetof(FileSysEntry, work) == 56,
              "archive entry layout");

#define FILESYS_DIR_SIZE 256
#define FILESYS_TRAILER_SIZE 8

struct FileSysArchive
{
    char fileName[64];
    int32 handle; // -1 when the archive is absent
    int32 fileSize;
    int32 nmbrOfEntries;
    int32 nmbrOfDirs;
    FileSysEntry* pEntries; // one heap block holding the entry table then the directory table
    uint8* pDirs;
};

// Load hook: (name, pLength, buffer, space, pFlag) -> data or NULL. With a buffer it may write at most `space`
// bytes; *pLength receives the bytes really loaded. Exists hook: (name, pLength, pFlag) -> found.
typedef void* (*FileSysLoadHook)(const char* pName, int32* pLength, void* pBuffer, int32 space, int32* pFlag);
typedef bool (*FileSysExistsHook)(const char* pName, int32* pLength, int32* pFlag);

#define FILESYS_DATA_ARCHIVE "Data_PC.vfa"
#define FILESYS_PATCH_ARCHIVE "Patch_PC.vfa"

// Orders names the way every sorted table of the engine is ordered: bytes as unsigned values after folding
// A-Z to lower case (so "_" sorts before the letters). 0 when equal. The one case-insensitive compare of the
// engine and the game: it does not depend on the locale.
int32 FileSys_CompareNames(const char* pA, const char* pB);
// The same over at most the first n characters.
int32 FileSys_CompareNamesN(const char* pA, const char* pB, int32 n);

// Opens both archives from the working directory (a second call closes and reopens them) and clears the hooks.
void FileSys_Init();
// Closes both archives and clears the hooks.
void FileSys_Deinit();

// Opens an archive file. A file that is missing, empty, shorter than its tables claim or unreadable leaves the
// archive absent, without a message.
void FileSys_OpenArchive(FileSysArchive* pArchive, const char* pFileName);
void FileSys_CloseArchive(FileSysArchive* pArchive);
// The entry of that name, or NULL: archive absent, no such name, a negative offset, or data outside the file.
FileSysEntry* FileSys_FindEntry(FileSysArchive* pArchive, const char* pName);

FileSysArchive* FileSys_GetDataArchive();
FileSysArchive* FileSys_GetPatchArchive();

// True when the exists hook, the patch archive or the data archive has the name; *pLength (when given) is the
// size a caller's buffer needs.
bool FileSys_Exists(const char* pName, int32* pLength);

// Loads a whole file. pBuffer NULL: a new heap block (free it with Heap_MemFree). With a buffer,
// spaceAllocated is its size; negative means the size FileSys_Exists reports. *pLength (when given) receives
// the bytes loaded, which may be fewer than that size when a loose file shrank. A name found nowhere, a member
// larger than the buffer, a short read or a damaged packed member is a fatal check naming the file (a packet
// claiming more than 2,048 decoded bytes is the decoder's own check).
void* FileSys_Load(const char* pName, int32* pLength, void* pBuffer, int32 spaceAllocated);

// Install a hook (NULL for none); each returns the hook it replaced.
FileSysLoadHook FileSys_SetLoadHook(FileSysLoadHook hook);
FileSysExistsHook FileSys_SetExistsHook(FileSysExistsHook hook);

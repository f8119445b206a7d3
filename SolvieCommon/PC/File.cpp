/*
 * Opens, reads and writes files under names whose case and slashes need not match the disk, keeps
 * an index of loose files, and can put a pass-through before the load hook. Opening and sizing by
 * name first resolve the host path. The index is filled by a recursive folder scan, then sorted
 * and stripped of repeated names, and only then can it be searched by halves. Loading a loose file
 * starts from its index record, so the index must be built first.
 */
#include "File.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "Str.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define FILE_PATH_MAX 1024

// Finds pPart in the folder pDir (a host path, "" for the working directory) without regard to case and
// copies the name as it is on disk. False when no entry matches.
static bool File_FindInFolder(const char* pDir, const char* pPart, char* pFound, size_t foundSize)
{
    DIR* pFolder = opendir(pDir[0] ? pDir : ".");
    if (!pFolder)
        return false;
    bool found = false;
    while (struct dirent* pEntry = readdir(pFolder))
    {
        // Of several names that differ only in case, the first one readdir returns wins; a name
        // that doesn't fit with its terminator is passed over.
        if (FileSys_CompareNames(pEntry->d_name, pPart) == 0 && std::strlen(pEntry->d_name) < foundSize)
        {
            std::strcpy(pFound, pEntry->d_name);
            found = true;
            break;
        }
    }
    closedir(pFolder);
    return found;
}

// Copies an exact hit at once, and otherwise matches the name folder by folder without regard to
// case. True doesn't mean that the file exists: a part without a match keeps the caller's
// spelling, so that a new file can still be created under the path.
bool File_FindHostPath(const char* pName, char* pPath, int32 pathSize)
{
    char name[FILE_PATH_MAX];
    size_t nameLength = std::strlen(pName);
    if (nameLength >= sizeof(name) || pathSize <= 0)
        return false;
    for (size_t i = 0; i <= nameLength; i++)
        name[i] = pName[i] == '\\' ? '/' : pName[i];

    struct stat info;
    // lstat looks at a link itself, so a link whose target is gone still counts as found.
    if (lstat(name, &info) == 0)
    {
        if ((int32)nameLength >= pathSize)
            return false;
        std::memcpy(pPath, name, nameLength + 1);
        return true;
    }

    // Resolve part by part; the result is built in place of the name.
    char result[FILE_PATH_MAX];
    // The length of result, which is empty or ends in "/" whenever a part is added. For
    // "Data\A.TGA" on a disk with data/a.tga it grows from "" to "data/" and then "data/a.tga".
    size_t used = 0;
    const char* p = name;
    if (*p == '/')
    {
        result[used++] = '/';
        while (*p == '/')
            p++;
    }
    result[used] = 0;
    while (*p)
    {
        const char* pSlash = std::strchr(p, '/');
        size_t partLength = pSlash ? (size_t)(pSlash - p) : std::strlen(p);
        char part[FILE_PATH_MAX];
        std::memcpy(part, p, partLength);
        part[partLength] = 0;
        char found[FILE_PATH_MAX];
        const char* pUse = part;
        // Empty parts from doubled slashes, "." and ".." are not names to look up and go through
        // unchanged.
        if (partLength > 0 && std::strcmp(part, ".") != 0 && std::strcmp(part, "..") != 0)
        {
            char test[FILE_PATH_MAX * 2];
            std::snprintf(test, sizeof(test), "%s%s", result, part);
            // The spelling given is tried first, so the folder is read only when that fails.
            if (lstat(test, &info) != 0 && File_FindInFolder(result, part, found, sizeof(found)))
                pUse = found;
        }
        size_t useLength = std::strlen(pUse);
        // The 2 leaves room for a slash and the terminator.
        if (used + useLength + 2 >= sizeof(result))
            return false;
        std::memcpy(result + used, pUse, useLength);
        used += useLength;
        if (pSlash)
            result[used++] = '/';
        result[used] = 0;
        p = pSlash ? pSlash + 1 : p + partLength;
    }
    if ((int32)used >= pathSize)
        return false;
    std::memcpy(pPath, result, used + 1);
    return true;
}

// Returns a descriptor, or -1 for an unknown mode, a path that is too long or a failed open. Write
// mode empties an existing file, while append mode keeps it and puts each write at its end.
int32 File_Open(const char* pName, int32 mode)
{
    int flags;
    switch (mode)
    {
    case FILE_MODE_READ:
        flags = O_RDONLY;
        break;
    case FILE_MODE_WRITE:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case FILE_MODE_APPEND:
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        ASSERT(false, Str_Printf("Unknown open mode %d", mode));
        return -1;
    }
    char path[FILE_PATH_MAX];
    if (!File_FindHostPath(pName, path, sizeof(path)))
        return -1;
    // O_CLOEXEC keeps the descriptor from programs started later; the process's umask narrows the
    // 0666 of a new file.
    int handle = open(path, flags | O_CLOEXEC, 0666);
    return handle >= 0 ? handle : -1;
}

void File_Close(int32 handle)
{
    if (handle >= 0)
        close(handle);
}

// Loops because read may deliver less than asked, and repeats a call that a signal interrupted. An
// error after some bytes returns the count so far, so -1 means that nothing was read, and a short
// count means the end of the file or an error.
int32 File_Read(int32 handle, void* pBuffer, int32 count)
{
    int32 total = 0;
    while (total < count)
    {
        ssize_t got = read(handle, (uint8*)pBuffer + total, (size_t)(count - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return total > 0 ? total : -1;
        if (got == 0)
            break;
        total += (int32)got;
    }
    return total;
}

int32 File_Write(int32 handle, const void* pBuffer, int32 count)
{
    int32 total = 0;
    while (total < count)
    {
        ssize_t put = write(handle, (const uint8*)pBuffer + total, (size_t)(count - total));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing ends the loop like an error; otherwise it could spin forever.
        if (put <= 0)
            return total > 0 ? total : -1;
        total += (int32)put;
    }
    return total;
}

// Origin 2 counts from the end, any other value from the start. A position that doesn't fit an
// int32 is reported as -1.
int32 File_Seek(int32 handle, int32 offset, int32 origin)
{
    off_t position = lseek(handle, offset, origin == 2 ? SEEK_END : SEEK_SET);
    if (position < 0 || position > 0x7FFFFFFF)
        return -1;
    return (int32)position;
}

// Returns 0 for a missing file, a folder or a size beyond int32, so 0 alone doesn't tell these
// from an empty file.
int32 File_GetSize(const char* pName)
{
    char path[FILE_PATH_MAX];
    if (!File_FindHostPath(pName, path, sizeof(path)))
        return 0;
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 0x7FFFFFFF)
        return 0;
    return (int32)info.st_size;
}

// ---------------------------------------------------------------------------------------------------------------
// The loose-file index.

static LooseFileRecord* gpFileIndex = NULL;
static int32 gNmbrOfIndexedFiles = 0;
static int32 gFileIndexCapacity = 0;

static void System_AddLooseFile(const char* pName, const char* pDirectory, int32 size)
{
    if (gNmbrOfIndexedFiles == gFileIndexCapacity)
    {
        // Room grows from 256 to 512 to 1024 and so on. The records move when it does, so no
        // pointer into the index may be held across an add.
        int32 capacity = gFileIndexCapacity ? gFileIndexCapacity * 2 : 256;
        LooseFileRecord* pGrown = (LooseFileRecord*)Heap_MemAlloc(sizeof(LooseFileRecord) * (size_t)capacity);
        if (gpFileIndex)
        {
            std::memcpy(pGrown, gpFileIndex, sizeof(LooseFileRecord) * (size_t)gNmbrOfIndexedFiles);
            Heap_MemFree(gpFileIndex);
        }
        gpFileIndex = pGrown;
        gFileIndexCapacity = capacity;
    }
    LooseFileRecord* pRecord = &gpFileIndex[gNmbrOfIndexedFiles++];
    std::memset(pRecord, 0, sizeof(*pRecord));
    // These copies check no length; the scan has already dropped names and folder paths that are
    // too long for their fields.
    std::strcpy(pRecord->name, pName);
    std::strcpy(pRecord->path, pDirectory);
    pRecord->size = size;
}

// Scans the folder open as `folder` whose path (relative, "" or ending in "/") is pDirectory.
static void System_ScanFolder(int folder, const char* pDirectory)
{
    // From here on the stream owns the descriptor and closedir closes it; only when this call
    // fails must it be closed by hand.
    DIR* pFolder = fdopendir(folder);
    if (!pFolder)
    {
        close(folder);
        return;
    }
    size_t directoryLength = std::strlen(pDirectory);
    while (struct dirent* pEntry = readdir(pFolder))
    {
        const char* pName = pEntry->d_name;
        if (std::strcmp(pName, ".") == 0 || std::strcmp(pName, "..") == 0)
            continue;
        struct stat info;
        // Links are not followed, so they count neither as folders nor as regular files and are
        // skipped. This also keeps the recursion from running in circles through a link to a
        // parent folder.
        if (fstatat(dirfd(pFolder), pName, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        size_t nameLength = std::strlen(pName);
        if (S_ISDIR(info.st_mode))
        {
            // The subfolder's path with its "/" must fit the field; a longer one is skipped, never cut.
            if (directoryLength + nameLength + 1 > LOOSE_PATH_SIZE - 1)
                continue;
            // Opened relative to the folder already open, and refused if the entry has become a
            // link since it was examined.
            int sub = openat(dirfd(pFolder), pName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                continue;
            char subDirectory[LOOSE_PATH_SIZE];
            std::snprintf(subDirectory, sizeof(subDirectory), "%s%s/", pDirectory, pName);
            System_ScanFolder(sub, subDirectory);
        }
        else if (S_ISREG(info.st_mode))
        {
            if (nameLength > LOOSE_NAME_SIZE - 1 || info.st_size > 0x7FFFFFFF)
                continue;
            System_AddLooseFile(pName, pDirectory, (int32)info.st_size);
        }
    }
    closedir(pFolder);
}

// Adds to the index without sorting it. pDirectory must be empty or end in "/", because names are
// appended to it directly.
void System_ScanDataFiles(const char* pDirectory)
{
    if (std::strlen(pDirectory) > LOOSE_PATH_SIZE - 1)
        return;
    int folder = open(pDirectory[0] ? pDirectory : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
        System_ScanFolder(folder, pDirectory);
}

void System_FreeFileIndex()
{
    if (gpFileIndex)
        Heap_MemFree(gpFileIndex);
    gpFileIndex = NULL;
    gNmbrOfIndexedFiles = 0;
    gFileIndexCapacity = 0;
}

// Replaces the whole index, so records handed out earlier are no longer valid. Sorting has to come
// before the removal of repeats, which compares neighbours only.
void System_BuildFileIndex(const char* pRoot)
{
    System_FreeFileIndex();
    System_ScanDataFiles(pRoot ? pRoot : "");
    // By name; of equal names the shortest folder path first, so it is the one kept.
    std::sort(gpFileIndex, gpFileIndex + gNmbrOfIndexedFiles,
              [](const LooseFileRecord& a, const LooseFileRecord& b)
              {
                  int32 order = FileSys_CompareNames(a.name, b.name);
                  if (order != 0)
                      return order < 0;
                  size_t lengthA = std::strlen(a.path), lengthB = std::strlen(b.path);
                  if (lengthA != lengthB)
                      return lengthA < lengthB;
                  // The last tie-break makes the record kept independent of the order in which
                  // readdir lists the folders.
                  return std::strcmp(a.path, b.path) < 0;
              });
    // Packs the records in place, which works because kept never passes i. Sorted names "a", "A",
    // "b" leave "a" and "b", and kept ends at 2.
    int32 kept = 0;
    for (int32 i = 0; i < gNmbrOfIndexedFiles; i++)
    {
        if (kept > 0 && FileSys_CompareNames(gpFileIndex[kept - 1].name, gpFileIndex[i].name) == 0)
            continue;
        gpFileIndex[kept++] = gpFileIndex[i];
    }
    gNmbrOfIndexedFiles = kept;
}

int32 System_GetFileIndexCount()
{
    return gNmbrOfIndexedFiles;
}

// Searches by halves with the same comparison the sort used; a different one could miss names that
// are there. The record stays valid until the index is rebuilt or freed.
const LooseFileRecord* System_FindLooseFile(const char* pName)
{
    if (!pName)
        return NULL;
    int32 low = 0, high = gNmbrOfIndexedFiles - 1;
    while (low <= high)
    {
        int32 mid = low + (high - low) / 2;
        int32 order = FileSys_CompareNames(pName, gpFileIndex[mid].name);
        if (order == 0)
            return &gpFileIndex[mid];
        if (order < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return NULL;
}

bool System_LooseFileExists(const char* pName, int32* pLength, int32* pFlag)
{
    const LooseFileRecord* pRecord = System_FindLooseFile(pName);
    if (!pRecord)
        return false;
    if (pLength)
        *pLength = pRecord->size;
    if (pFlag)
        *pFlag = 1;
    return true;
}

// Reads into pBuffer, at most space bytes, or, when that is NULL, into a heap block that passes to
// the caller. pLength receives the bytes actually read, which is less than the file's size when
// the buffer is smaller.
void* System_LoadLooseFile(const char* pName, int32* pLength, void* pBuffer, int32 space, int32* pFlag)
{
    const LooseFileRecord* pRecord = System_FindLooseFile(pName);
    if (!pRecord)
        return NULL;
    // The host path comes from the record alone, so a name from data never leaves the scanned folders.
    char path[LOOSE_PATH_SIZE + LOOSE_NAME_SIZE];
    std::snprintf(path, sizeof(path), "%s%s", pRecord->path, pRecord->name);
    int handle = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return NULL;
    struct stat info;
    // The size is measured on the open file, since it may have changed after the scan. The seek
    // back to 0 below is needed, as this one leaves the position at the end.
    off_t end = lseek(handle, 0, SEEK_END);
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || end < 0 || end > 0x7FFFFFFF ||
        lseek(handle, 0, SEEK_SET) != 0)
    {
        close(handle);
        return NULL;
    }
    int32 size = (int32)end;
    int32 toRead = size;
    uint8* pData = (uint8*)pBuffer;
    // An empty file still gets a block of one byte, so the heap is never asked for zero bytes.
    if (!pData)
        pData = (uint8*)Heap_MemAlloc(size > 0 ? (size_t)size : 1);
    else if (toRead > space)
        toRead = space > 0 ? space : 0;
    int32 got = toRead > 0 ? File_Read(handle, pData, toRead) : 0;
    close(handle);
    if (got < 0)
        got = 0;
    if (pLength)
        *pLength = got;
    if (pFlag)
        *pFlag = 1;
    return pData;
}

// ---------------------------------------------------------------------------------------------------------------
// The file monitor: a pass-through in front of the load hook.

static FileSysLoadHook gpMonitoredLoadHook = NULL;
static bool gbFileMonitorActive = false;

static void* FileMonitor_LoadHook(const char* pName, int32* pLength, void* pBuffer, int32 space, int32* pFlag)
{
    return gpMonitoredLoadHook ? gpMonitoredLoadHook(pName, pLength, pBuffer, space, pFlag) : NULL;
}

void FileMonitor_Init()
{
    // A second call would save the monitor's own hook as the one to pass on to, and each load
    // would then call itself without end.
    if (gbFileMonitorActive)
        return;
    gpMonitoredLoadHook = FileSys_SetLoadHook(FileMonitor_LoadHook);
    gbFileMonitorActive = true;
}

void FileMonitor_Deinit()
{
    if (!gbFileMonitorActive)
        return;
    // Puts back the hook saved at the start, which must happen before the saved pointer is
    // cleared.
    FileSys_SetLoadHook(gpMonitoredLoadHook);
    gpMonitoredLoadHook = NULL;
    gbFileMonitorActive = false;
}

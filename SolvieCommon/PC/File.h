// Low-level host files and the loose-file index. File_* are thin wrappers over the host's file calls, used by
// the archive reader and by code that opens plain files itself; names are found without regard to case and
// "\" is read as "/". The loose-file index lists every regular file below the working directory once, by bare
// name, and serves the file system's load and exists hooks.
#pragma once

#include "Types.h"

// File_Open modes.
#define FILE_MODE_READ 0
#define FILE_MODE_WRITE 2
#define FILE_MODE_APPEND 3

// Returns a handle, or -1 when the file cannot be opened. An unknown mode is a fatal check.
int32 File_Open(const char* pName, int32 mode);
void File_Close(int32 handle);
// Returns the bytes really read (fewer at the file's end), or -1 on an error.
int32 File_Read(int32 handle, void* pBuffer, int32 count);
int32 File_Write(int32 handle, const void* pBuffer, int32 count);
// origin: 0 from the start, 2 from the end. Returns the new position, or -1.
int32 File_Seek(int32 handle, int32 offset, int32 origin);
// Size of the named file, 0 when it cannot be opened (or does not fit 31 bits).
int32 File_GetSize(const char* pName);

// Turns a name into the host path that exists: "\" becomes "/", and each part of the path that is not found
// as written is looked up in its folder without regard to case (A-Z folded). A part found nowhere is kept as
// written, so a new file can still be created. False when the result does not fit pPath.
bool File_FindHostPath(const char* pName, char* pPath, int32 pathSize);

// One file found below the working directory.
#define LOOSE_NAME_SIZE 32
#define LOOSE_PATH_SIZE 220

struct LooseFileRecord
{
    char name[LOOSE_NAME_SIZE]; // bare file name
    char path[LOOSE_PATH_SIZE]; // folder relative to the root, "" or ending in "/"
    int32 size;                 // bytes when the index was built
};

// Builds the index over pRoot ("" = the working directory; else a folder path ending in "/"). Symbolic links
// are not followed, only regular files are listed, and a name or path longer than its field is skipped. Of two
// files with the same name (without regard to case) the one with the shorter folder path is kept.
void System_BuildFileIndex(const char* pRoot = "");
// The recursive scan behind System_BuildFileIndex: appends every file below pDirectory.
void System_ScanDataFiles(const char* pDirectory);
void System_FreeFileIndex();
int32 System_GetFileIndexCount();
const LooseFileRecord* System_FindLooseFile(const char* pName);

// The file system's hooks (see FileSys_SetLoadHook). The loader reads the indexed file, at most `space` bytes
// into a caller's buffer, or the whole file into a new heap block (at least 1 byte) when pBuffer is NULL;
// *pLength is what was really read. NULL when the name is not indexed or the file cannot be opened.
void* System_LoadLooseFile(const char* pName, int32* pLength, void* pBuffer, int32 space, int32* pFlag);
bool System_LooseFileExists(const char* pName, int32* pLength, int32* pFlag);

// Puts a pass-through in front of the installed load hook, and takes it away again.
void FileMonitor_Init();
void FileMonitor_Deinit();

// Shared by the fuzz targets: fatal checks return instead of ending the process (as they do while a first
// report's box is open), so a run goes on past every check and must still stay in bounds; file-system hooks
// that serve in-memory files; and a scratch working folder for the targets that read plain files.
#pragma once

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#define FUZZ_MAX_FILES 4

struct FuzzFile
{
    const char* pName;
    const uint8_t* pData;
    int32 size;
};

struct FuzzFiles
{
    FuzzFile files[FUZZ_MAX_FILES];
    int32 count;
    // Served for any other name that ends in this (e.g. ".ini"), when set.
    FuzzFile fallback;
};

inline FuzzFiles& Fuzz_Files()
{
    static FuzzFiles files = {};
    return files;
}

inline const FuzzFile* Fuzz_Find(const char* pName)
{
    FuzzFiles& files = Fuzz_Files();
    for (int32 i = 0; i < files.count; i++)
    {
        if (FileSys_CompareNames(pName, files.files[i].pName) == 0)
            return &files.files[i];
    }
    const char* pSuffix = files.fallback.pName;
    size_t nameLength = std::strlen(pName), suffixLength = pSuffix ? std::strlen(pSuffix) : 0;
    if (pSuffix && nameLength >= suffixLength && FileSys_CompareNames(pName + nameLength - suffixLength, pSuffix) == 0)
        return &files.fallback;
    return NULL;
}

inline bool Fuzz_Exists(const char* pName, int32* pLength, int32*)
{
    const FuzzFile* pFile = Fuzz_Find(pName);
    if (!pFile)
        return false;
    if (pLength)
        *pLength = pFile->size;
    return true;
}

inline void* Fuzz_Load(const char* pName, int32* pLength, void* pBuffer, int32 space, int32*)
{
    const FuzzFile* pFile = Fuzz_Find(pName);
    if (!pFile)
        return NULL;
    int32 size = pFile->size;
    if (!pBuffer)
        pBuffer = Heap_MemAlloc(size > 0 ? (size_t)size : 1);
    else if (size > space)
        size = space;
    if (size > 0)
        std::memcpy(pBuffer, pFile->pData, (size_t)size);
    if (pLength)
        *pLength = size;
    return pBuffer;
}

inline void Fuzz_Start()
{
    static bool bStarted = false;
    if (!bStarted)
    {
        Assert_TestMarkReported();
        bStarted = true;
    }
}

inline int32 Fuzz_Size(size_t size)
{
    return (int32)(size > 0x7FFFFFF0 ? 0x7FFFFFF0 : size);
}

// Serves nothing but the files added after this through the file system's hooks.
inline void Fuzz_ServeNothing()
{
    Fuzz_Start();
    Fuzz_Files() = {};
    FileSys_SetLoadHook(Fuzz_Load);
    FileSys_SetExistsHook(Fuzz_Exists);
}

// Serves `data` as the file `pName` (the bytes must stay valid while they are served).
inline void Fuzz_AddFile(const char* pName, const uint8_t* pData, size_t size)
{
    FuzzFiles& files = Fuzz_Files();
    if (files.count < FUZZ_MAX_FILES)
        files.files[files.count++] = {pName, pData, Fuzz_Size(size)};
}

// Serves `data` for every name ending in pSuffix that no added file has.
inline void Fuzz_AddFallback(const char* pSuffix, const uint8_t* pData, size_t size)
{
    Fuzz_Files().fallback = {pSuffix, pData, Fuzz_Size(size)};
}

// Serves `data` as the only file `pName`.
inline void Fuzz_ServeFile(const char* pName, const uint8_t* pData, size_t size)
{
    Fuzz_ServeNothing();
    Fuzz_AddFile(pName, pData, size);
}

// A folder of this run's own, made once, changed into and removed when the run ends: in memory where the
// system has such a folder, since the game's saves sync every file they write.
inline const std::string& Fuzz_EnterScratchFolder()
{
    static std::string dir;
    if (dir.empty())
    {
        const char* pBase = std::getenv("TMPDIR");
        if (std::filesystem::is_directory("/dev/shm"))
            pBase = "/dev/shm";
        std::string pattern = std::string(pBase && *pBase ? pBase : "/tmp") + "/solvie-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0]))
        {
            std::perror("mkdtemp");
            std::abort();
        }
        dir = pattern;
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            });
    }
    if (chdir(dir.c_str()) != 0)
        std::abort();
    return dir;
}

// Writes a whole file in the working folder (folders are made as needed).
inline void Fuzz_WriteFile(const std::string& path, const uint8_t* pData, size_t size)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile)
        std::abort();
    if (size > 0 && std::fwrite(pData, 1, size, pFile) != size)
        std::abort();
    std::fclose(pFile);
}

// A check of what a loader left behind; failing it is a fault the fuzzer reports.
#define FUZZ_CHECK(cond)                                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(cond))                                                                                                   \
        {                                                                                                              \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

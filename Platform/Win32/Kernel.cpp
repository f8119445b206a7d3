// Kernel objects, modules and the clock: named mutexes as per-user lock files, the built-in "d3d8.dll", timeGetTime.
#include <windows.h>
#include <mmsystem.h>

#include "Win32Local.h"
#include "Win32Test.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct HINSTANCE__
{
    int unused;
};
struct HICON__
{
    int unused;
};

namespace
{
HINSTANCE__ gProgramInstance;
HICON__ gIcon;

// A handle is the address of one of these. fd is the open lock file, or -1 for a mutex without a
// name.
struct Mutex
{
    int fd;
};

struct Module
{
    const char* name;
};

// Its address serves as the module handle, and the other module calls recognise it by that
// address.
const Module d3d8Module = {"d3d8.dll"};

// The open handles. A handle is looked up here before it is used, so an unknown or closed one
// gives ERROR_INVALID_HANDLE.
std::vector<Mutex*> gMutexes;
std::vector<std::string> gMissingLibraries;
DWORD gLastError = 0;
bool gbTestClock = false;
DWORD gTestClock = 0;
DWORD gTestClockStep = 0;
std::string gMutexPath;

// One lock file per user and name: unsafe characters become '_', and a hash of the whole name keeps names apart
// that differ only in those characters.
std::string MutexPath(const char* name)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    // Also taken when the variable is empty or names no directory.
    if (!dir || !*dir || stat(dir, &info) != 0 || !S_ISDIR(info.st_mode))
        dir = "/tmp";
    std::string safe;
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = (const unsigned char*)name; *p; p++)
    {
        // FNV-1a over every byte, including those past the cut below, so long names that share
        // their first 128 characters still differ.
        hash = (hash ^ *p) * 16777619u;
        const bool bSafe =
            (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '-' || *p == '.';
        // Keeps the file name well within the usual limit of 255 bytes.
        if (safe.size() < 128)
            safe += bSafe ? (char)*p : '_';
    }
    char tail[64];
    std::snprintf(tail, sizeof(tail), "-%08x-%u.lock", hash, (unsigned)geteuid());
    return std::string(dir) + "/solvie-mutex-" + safe + tail;
}
} // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR lpName)
{
    Mutex* pMutex = new Mutex{-1};
    if (!lpName)
    {
        gMutexes.push_back(pMutex);
        SetLastError(ERROR_SUCCESS);
        return pMutex;
    }
    const std::string path = MutexPath(lpName);
    // O_CLOEXEC matters: a program started from here would otherwise inherit the file and keep the
    // lock after this process ends.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat info;
    // The checks look at the file actually opened: it must be a regular file of this user, as /tmp
    // is shared.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
    {
        if (fd >= 0)
            close(fd);
        delete pMutex;
        SetLastError(ERROR_ACCESS_DENIED);
        return NULL;
    }
    // The kernel drops the lock when the holder exits in any way, a kill included.
    pMutex->fd = fd;
    gMutexes.push_back(pMutex);
    // Does not wait. A caller that finds the name taken still gets a handle and learns of it from
    // GetLastError, as on Windows. That holds within one process too, since each open has a lock
    // of its own.
    SetLastError(flock(fd, LOCK_EX | LOCK_NB) == 0 ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return pMutex;
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    // The name stays taken while the handle is open, as a named mutex's does.
    if (std::find(gMutexes.begin(), gMutexes.end(), (Mutex*)hMutex) == gMutexes.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject)
{
    auto it = std::find(gMutexes.begin(), gMutexes.end(), (Mutex*)hObject);
    if (it == gMutexes.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Closing drops the lock. The file stays: were it removed, two processes could lock different
    // files under one name.
    if ((*it)->fd >= 0)
        close((*it)->fd);
    delete *it;
    gMutexes.erase(it);
    return TRUE;
}

DWORD GetLastError()
{
    return gLastError;
}

void SetLastError(DWORD dwErrCode)
{
    gLastError = dwErrCode;
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (!lpLibFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // Looked at first, so that a test can hide even the built-in module.
    for (const std::string& missing : gMissingLibraries)
        if (Win32_NameEquals(missing.c_str(), lpLibFileName))
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return NULL;
        }
    if (Win32_NameEquals(d3d8Module.name, lpLibFileName) || Win32_NameEquals("d3d8", lpLibFileName))
        return (HMODULE)&d3d8Module;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return NULL;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    FARPROC proc = NULL;
    if (hModule == (HMODULE)&d3d8Module && lpProcName)
        proc = D3D8_GetExport(lpProcName);
    if (!proc)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

// Nothing is counted or unloaded: the module's handle stays good afterwards.
BOOL FreeLibrary(HMODULE hLibModule)
{
    return hLibModule == (HMODULE)&d3d8Module ? TRUE : FALSE;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName)
        return &gProgramInstance;
    return Win32_NameEquals(d3d8Module.name, lpModuleName) ? (HMODULE)&d3d8Module : NULL;
}

// The arguments are ignored; icons and cursors share one placeholder, whose address is never NULL.
HICON LoadIconA(HINSTANCE, LPCSTR)
{
    return &gIcon;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR)
{
    return &gIcon;
}

DWORD timeGetTime()
{
    if (gbTestClock)
    {
        // The step is added after the reading: set to 100 with a step of 10, the clock reads 100,
        // then 110.
        const DWORD now = gTestClock;
        gTestClock += gTestClockStep;
        return now;
    }
    // Cut to 32 bits, it wraps to 0 after about 49.7 days, so times are compared by unsigned
    // subtraction.
    return (DWORD)SDL_GetTicks64();
}

void Sleep(DWORD dwMilliseconds)
{
    // A real wait, even under the test clock, which it does not move.
    SDL_Delay(dwMilliseconds);
}

void Win32_ResetKernel()
{
    // CloseHandle removes the entry from gMutexes, which is what ends the loop.
    while (!gMutexes.empty())
        CloseHandle(gMutexes.back());
    gMissingLibraries.clear();
    gLastError = 0;
    gbTestClock = false;
    gTestClock = 0;
    gTestClockStep = 0;
}

void Win32Test_UseTestClock(bool bOn)
{
    gbTestClock = bOn;
}

void Win32Test_SetClock(DWORD ms)
{
    gTestClock = ms;
}

void Win32Test_SetClockStepPerRead(DWORD ms)
{
    gTestClockStep = ms;
}

void Win32Test_SetLibraryMissing(const char* name, bool bMissing)
{
    if (!name)
        return;
    // A name is listed at most once, so a single erase brings the library back.
    auto it = std::find_if(gMissingLibraries.begin(), gMissingLibraries.end(),
                           [name](const std::string& s) { return Win32_NameEquals(s.c_str(), name); });
    if (bMissing && it == gMissingLibraries.end())
        gMissingLibraries.push_back(name);
    if (!bMissing && it != gMissingLibraries.end())
        gMissingLibraries.erase(it);
}

// The text lives in gMutexPath and holds until the next call. NULL reads as an empty name.
const char* Win32Test_GetMutexPath(const char* name)
{
    gMutexPath = MutexPath(name ? name : "");
    return gMutexPath.c_str();
}

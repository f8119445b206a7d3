// Shared by the data-file benchmarks: a scratch working folder with the file system started on it.
#pragma once

#include "File.h"
#include "FileSys.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Enters a new temporary folder on construction; Start() then brings up the file system there, and
// the destructor undoes both.
class DataBenchFolder
{
public:
    DataBenchFolder()
    {
        // mkdtemp fills in the X's in place, so this must be a writable array, not a pointer to a
        // literal.
        char pattern[] = "/tmp/solvie_bench_XXXXXX";
        const char* pDir = mkdtemp(pattern);
        dir = pDir ? pDir : "/tmp";
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(dir);
    }
    ~DataBenchFolder()
    {
        FileSys_Deinit();
        System_FreeFileIndex();
        // Step out first, so the process's working folder is not the one being deleted.
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void Start() const
    {
        FileSys_Init();
        System_BuildFileIndex();
        FileSys_SetLoadHook(System_LoadLooseFile);
        FileSys_SetExistsHook(System_LooseFileExists);
    }
    const std::string& Dir() const { return dir; }

private:
    std::string dir;
    std::string previous;
};

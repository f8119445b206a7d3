// Test helper: a scratch working directory for the data-file tests. The constructor makes a fresh folder and
// changes into it; the destructor shuts the file system down, changes back and removes the folder.
#pragma once

#include "File.h"
#include "FileSys.h"
#include "Heap.h"
#include "SampleData.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

class DataScratch
{
public:
    DataScratch()
    {
        char pattern[] = "/tmp/solvie_data_XXXXXX";
        const char* pDir = mkdtemp(pattern);
        dir = pDir ? pDir : "";
        previous = std::filesystem::current_path().string();
        if (!dir.empty())
            std::filesystem::current_path(dir);
    }
    ~DataScratch()
    {
        FileMonitor_Deinit();
        FileSys_Deinit();
        System_FreeFileIndex();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ignored);
    }
    DataScratch(const DataScratch&) = delete;
    DataScratch& operator=(const DataScratch&) = delete;

    bool Ok() const { return !dir.empty(); }
    const std::string& Dir() const { return dir; }

    void Write(const std::string& relPath, const std::string& text) const { SampleData_WriteText(dir, relPath, text); }
    void Write(const std::string& relPath, const std::vector<uint8_t>& bytes) const
    {
        SampleData_WriteFile(dir, relPath, bytes.data(), bytes.size());
    }

    // What start-up does: archives, the loose-file index over the working directory and its hooks.
    void Start() const
    {
        FileSys_Init();
        System_BuildFileIndex();
        FileSys_SetLoadHook(System_LoadLooseFile);
        FileSys_SetExistsHook(System_LooseFileExists);
    }

private:
    std::string dir;
    std::string previous;
};

inline std::vector<uint8_t> DataScratch_Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Loads a whole file into a string through the file system.
inline std::string DataScratch_Load(const char* pName)
{
    int32 length = -1;
    void* pData = FileSys_Load(pName, &length, NULL, -1);
    std::string text((const char*)pData, (size_t)(length > 0 ? length : 0));
    Heap_MemFree(pData);
    return text;
}

/*
 * Keeps an object's lifetime tied to a temporary working folder: the constructor makes and enters
 * it, Write fills it, Start brings up the file system there, and the destructor undoes it all.
 */
#include "ScratchFolder.h"

#include "File.h"
#include "FileSys.h"
#include "SampleData.h"

#include <cstdlib>
#include <filesystem>

ScratchFolder::ScratchFolder()
{
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "solvie_data_XXXXXX").string();
    previous = std::filesystem::current_path().string();
    // mkdtemp overwrites the six X's in place, so pattern then holds the real path; on failure dir
    // stays empty and the working folder is unchanged.
    if (!error && mkdtemp(&pattern[0]))
    {
        dir = pattern;
        std::filesystem::current_path(dir);
    }
}

ScratchFolder::~ScratchFolder()
{
    FileMonitor_Deinit();
    FileSys_Deinit();
    System_FreeFileIndex();
    // Leave the folder before it is removed.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    if (!dir.empty())
        std::filesystem::remove_all(dir, ignored);
}

void ScratchFolder::Write(const std::string& relPath, const std::string& text) const
{
    SampleData_WriteText(dir, relPath, text);
}

void ScratchFolder::Write(const std::string& relPath, const std::vector<uint8_t>& bytes) const
{
    SampleData_WriteFile(dir, relPath, bytes.data(), bytes.size());
}

void ScratchFolder::Start() const
{
    FileSys_Init();
    System_BuildFileIndex();
    FileSys_SetLoadHook(System_LoadLooseFile);
    FileSys_SetExistsHook(System_LooseFileExists);
}

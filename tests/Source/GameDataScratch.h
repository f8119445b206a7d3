// Test helper for the game-data tests: the shared scratch working folder (mkdtemp, entered for the
// test's lifetime), with the game's files and singletons ended before it is removed.
#pragma once

#include "ScratchFolder.h"
#include "File.h"
#include "FileSys.h"
#include "GameData.h"
#include "GameDataWriter.h"
#include "Heap.h"
#include "Replay.h"
#include "SampleData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

inline bool GameDataScratch_ExistsDirect(const char* pName, int32* pLength, int32* pFlag)
{
    (void)pFlag;
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(pName, error);
    if (error)
        return false;
    if (pLength)
        *pLength = (int32)size;
    return true;
}

inline void* GameDataScratch_LoadDirect(const char* pName, int32* pLength, void* pBuffer, int32 space, int32* pFlag)
{
    (void)pFlag;
    std::ifstream file(pName, std::ios::binary);
    if (!file)
        return NULL;
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!pBuffer)
    {
        pBuffer = Heap_MemAlloc(bytes.size() + 1);
        space = (int32)bytes.size();
    }
    int32 length = (int32)bytes.size() < space ? (int32)bytes.size() : space;
    std::memcpy(pBuffer, bytes.data(), (size_t)length);
    if (pLength)
        *pLength = length;
    return pBuffer;
}

class GameDataScratch
{
  public:
    ~GameDataScratch()
    {
        // Ends the singletons while the scratch folder is still the working folder.
        Replay::Deinit();
        GameData::Deinit();
        GameData_TestSetSaveFault(GAMEDATA_FAULT_NONE, 0);
    }

    bool Ok() const { return data.Ok(); }
    const std::string& Dir() const { return data.Dir(); }

    template <typename T> void Write(const std::string& relPath, const T& contents) const
    {
        data.Write(relPath, contents);
    }
    std::vector<uint8_t> Read(const std::string& relPath) const
    {
        std::ifstream file(Dir() + "/" + relPath, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& relPath) const { return std::filesystem::exists(Dir() + "/" + relPath); }

    // The sample configuration: "gamedata.ini" and its five level files.
    void WriteSampleConfig() const
    {
        GameDataWriterConfig config = GameDataWriter_SampleConfig();
        Write("gamedata.ini", GameDataWriter_GameDataIni(config));
        for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
            Write(config.levelNames[level] + ".ini", GameDataWriter_LevelIni(GameDataWriter_SampleLevel(level)));
    }

    // What start-up does before the game reads its INI files.
    void Start() const { data.Start(); }

    // Serves the working folder's files straight from the host, names of any length (the loose-file index
    // keeps only names that fit its 32-byte field).
    void StartDirect() const
    {
        FileSys_Init();
        FileSys_SetLoadHook(GameDataScratch_LoadDirect);
        FileSys_SetExistsHook(GameDataScratch_ExistsDirect);
    }

    // The sample configuration, then GameData::Init.
    void InitGameData() const
    {
        WriteSampleConfig();
        Start();
        GameData::Init("gamedata.ini");
    }

  private:
    ScratchFolder data;
};

// A profile of the writer with its new-profile values.
inline GameDataWriterProfile GameDataScratch_Profile(const std::string& name, int32_t section)
{
    GameDataWriterProfile profile;
    profile.name = name;
    profile.replaySection = section;
    return profile;
}

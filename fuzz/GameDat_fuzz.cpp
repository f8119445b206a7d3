// "Game.dat" from arbitrary files: load the profiles, check that what the game may index with is in range,
// use each profile as the screens do, then save and load again, which must give the same profiles.
#include "FuzzSupport.h"
#include "GameData.h"
#include "Replay.h"

#include <vector>

// What the rest of the game relies on after a load: at most ten profiles on different replay sections, a
// current one exactly when there are any, names terminated, and every choice in its range.
static void Fuzz_CheckProfiles()
{
    int32 count = GameData::GetPlayerCount();
    int32 current = GameData::GetCurrentPlayer();
    FUZZ_CHECK(count >= 0 && count <= MAX_PLAYERS);
    FUZZ_CHECK(count == 0 ? current == -1 : current >= 0 && current < count);
    bool bHeld[MAX_PLAYERS] = {};
    for (int32 i = 0; i < count; i++)
    {
        PlayerData player = *GameData::GetPlayer(i);
        FUZZ_CHECK(std::memchr(player.name, 0, sizeof(player.name)) != NULL);
        FUZZ_CHECK(PlayerData_IsSectionValid(player.replaySection) && !bHeld[player.replaySection]);
        bHeld[player.replaySection] = true;
        FUZZ_CHECK(PlayerData_Repair(&player) == 0);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeNothing();
    Fuzz_EnterScratchFolder();
    Fuzz_WriteFile(GAMEDATA_SAVE_FILE, pData, size);

    GameData::Clear();
    GameData::LoadSave();
    Fuzz_CheckProfiles();
    int32 count = GameData::GetPlayerCount();
    for (int32 i = 0; i < count; i++)
    {
        GameData::SetCurrentPlayer(i);
        FUZZ_CHECK(Replay::GetCurrentSection() == GameData::GetPlayer(0)->replaySection);
        GameData::LastCompletedLevel(0);
    }

    std::vector<PlayerData> loaded;
    for (int32 i = 0; i < count; i++)
        loaded.push_back(*GameData::GetPlayer(i));
    int32 current = GameData::GetCurrentPlayer();
    GameData::SaveGame();
    GameData::Clear();
    GameData::LoadSave();
    if (count > 0)
    {
        FUZZ_CHECK(GameData::GetPlayerCount() == count && GameData::GetCurrentPlayer() == current);
        for (int32 i = 0; i < count; i++)
            FUZZ_CHECK(std::memcmp(&loaded[i], GameData::GetPlayer(i), sizeof(PlayerData)) == 0);
    }
    GameData::Clear();
    return 0;
}

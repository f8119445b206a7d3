// "gamedata.ini" from arbitrary text, with every level file it names served as one valid level: read the
// configuration, then every level, ice colour and the language as the game reads them.
#include "FuzzSupport.h"
#include "GameData.h"

static const char LEVEL_FILE[] = "[General]\r\nfilenameRink = rink\r\nfilenameLevel = path01\r\npathType = single\r\n"
                                 "tricksAvailable = mohawk, sitspin\r\n\r\n[Player]\r\nstartPosition = 1, 2, 3\r\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeFile("gamedata.ini", pData, size);
    Fuzz_AddFallback(".ini", (const uint8_t*)LEVEL_FILE, sizeof(LEVEL_FILE) - 1);
    Fuzz_EnterScratchFolder();

    GameData::Init("gamedata.ini");
    int32 levelCount = GameData::GetLevelCount();
    FUZZ_CHECK(levelCount >= 0);
    for (int32 level = 0; level < levelCount; level++)
    {
        FUZZ_CHECK(std::strlen(GameData::GetLevelName(level)) < GAMEDATA_NAME_SIZE);
        FUZZ_CHECK(GameData::GetLevel(level)->pathType == LEVELPATH_SINGLE);
    }
    for (int32 set = 0; set < ICE_COLOUR_SET_COUNT; set++)
    {
        float colour[4];
        GameData::GetIceColour(colour, set, 0);
        GameData::GetIceColour(colour, set, 1);
    }
    FUZZ_CHECK(std::strlen(GameData::GetLanguage()) <= 2);
    GameData::Clear();
    return 0;
}

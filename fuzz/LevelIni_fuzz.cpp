// A level's INI file from arbitrary text, read through a "gamedata.ini" that names that one level; every field
// the game uses must come out terminated and in range.
#include "FuzzSupport.h"
#include "GameData.h"

// Each run serves two files from memory: a fixed "gamedata.ini" and, as "fuzzlevel.ini", the
// arbitrary bytes. The name "fuzzlevel" in the fixed text ties the two together, so it must match
// the name the input is added under. GameData::Init reads the pair, and the checks then go over
// the one level record before it is cleared.
static const char GAMEDATA_INI[] = "[Level_Data]\r\nlevelNames = fuzzlevel\r\n\r\n[Ice_Colours]\r\n"
                                   "iceColour = 0.1, 0.2, 0.3\r\niceColour = 1, 1, 1\r\niceColour = 0, 0, 0\r\n"
                                   "iceColour = 0, 0, 0\r\niceColour = 0, 0, 0\r\niceColour = 0, 0, 0\r\n"
                                   "iceColour = 0, 0, 0\r\niceColour = 0, 0, 0\r\niceColour = 0, 0, 0\r\n"
                                   "iceColour = 0, 0, 0\r\niceColour = 0, 0, 0\r\niceColour = 0, 0, 0\r\n"
                                   "iceColour = 0, 0, 0\r\niceColour = 0, 0, 0\r\niceColour = 0, 0, 0\r\n"
                                   "iceColour = 0, 0, 0\r\n\r\n[Localisation]\r\nlanguage = EN\r\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    // This call empties the served files first, so the level can only be added after it. The size
    // leaves out the literal's closing NUL.
    Fuzz_ServeFile("gamedata.ini", (const uint8_t*)GAMEDATA_INI, sizeof(GAMEDATA_INI) - 1);
    Fuzz_AddFile("fuzzlevel.ini", pData, size);
    Fuzz_EnterScratchFolder();

    GameData::Init("gamedata.ini");
    // The count comes from the fixed text alone, so no input may change it.
    FUZZ_CHECK(GameData::GetLevelCount() == 1);
    const LevelData* pLevel = GameData::GetLevel(0);
    const char* const names[] = {pLevel->filenameRink,       pLevel->filenameBarrier,          pLevel->filenameSky,
                                 pLevel->filenameReflection, pLevel->filenameObjectProperties, pLevel->filenameMusic0,
                                 pLevel->filenameMusic1,     pLevel->filenameMusic2,           pLevel->filenameLevel};
    // memchr stops at the field's size, where strlen would run on past a name with no terminator.
    for (const char* pName : names)
        FUZZ_CHECK(std::memchr(pName, 0, GAMEDATA_NAME_SIZE) != NULL);
    FUZZ_CHECK(pLevel->pathType >= LEVELPATH_NONE && pLevel->pathType <= LEVELPATH_SEGMENTED);
    for (int32 trick : pLevel->tricksAvailable)
        FUZZ_CHECK(trick >= TRICK_NONE && trick < TRICK_COUNT);
    // The fourth component must stay zero whatever the text gives for the position.
    FUZZ_CHECK(pLevel->startPosition[3] == 0.0f);
    GameData::Clear();
    return 0;
}

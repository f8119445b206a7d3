#include "PlayerData.h"

#include <cstring>

const int32 COSTUME_ACCESSORIES[COSTUME_COUNT] = {1, 3, 32, 36, 40, 48, 1,  1, 3,  1, 3, 3, 3,
                                                  1, 3, 1,  48, 32, 1,  32, 1, 34, 1, 1, 48};

// Ranges of the stored choices.
#define SKATER_COUNT 3
#define DIFFICULTY_COUNT 4
#define PLAYERMODE_COUNT 5
#define TOUR_COSTUME_COUNT 5
#define ROUTINE_COUNT 3                        // routines per location
#define EXHIBITION_CHOICES (PLAYER_LEVELS * 3) // location x 3 + choice
#define SEGMENT_CHOICES 3                      // per segment, on the fifth location
#define ICE_COLOUR_SETS 8
#define TOUR_PROP_CHOICES 8 // list entries of one location's props
#define USER_PROP_COUNT 40
#define SONG_COUNT 3

void PlayerData_InitNew(PlayerData* pPlayer, const char* pName, int32 replaySection)
{
    std::memset(pPlayer, 0, sizeof(*pPlayer));
    if (pName)
        std::strncpy(pPlayer->name, pName, PLAYER_NAME_SIZE - 1);
    pPlayer->mode = PLAYERMODE_PRACTICE;
    std::memset(pPlayer->props, 0xFF, sizeof(pPlayer->props));
    pPlayer->replaySection = replaySection;
}

void PlayerData_Read(PlayerData* pPlayer, const uint8* pStored)
{
    std::memset(pPlayer->name, 0, sizeof(pPlayer->name));
    std::memcpy(pPlayer->name, pStored, PLAYER_NAME_SIZE);
    std::memcpy(&pPlayer->skater, pStored + PLAYERDATA_STORED(skater), PLAYERDATA_SIZE - PLAYER_NAME_SIZE);
}

void PlayerData_Write(const PlayerData* pPlayer, uint8* pStored)
{
    std::memcpy(pStored, pPlayer->name, PLAYER_NAME_SIZE);
    std::memcpy(pStored + PLAYERDATA_STORED(skater), &pPlayer->skater, PLAYERDATA_SIZE - PLAYER_NAME_SIZE);
}

// Resets each of the count values outside lowest..highest to newValue; true when one was reset.
static bool PlayerData_RepairRange(int32* pValues, int32 count, int32 lowest, int32 highest, int32 newValue)
{
    bool bRepaired = false;
    for (int32 i = 0; i < count; i++)
    {
        if (pValues[i] < lowest || pValues[i] > highest)
        {
            pValues[i] = newValue;
            bRepaired = true;
        }
    }
    return bRepaired;
}

uint32 PlayerData_Repair(PlayerData* pPlayer)
{
    struct Range
    {
        int32* pValues;
        int32 count;
        int32 lowest;
        int32 highest;
        int32 newValue;
        uint32 field;
    };
    PlayerData& p = *pPlayer;
    const Range ranges[] = {
        {&p.skater, 1, 0, SKATER_COUNT - 1, 0, PLAYERFIELD_SKATER},
        {&p.difficulty, 1, 0, DIFFICULTY_COUNT - 1, 0, PLAYERFIELD_DIFFICULTY},
        {&p.level, 1, 0, PLAYER_LEVELS - 1, 0, PLAYERFIELD_LEVEL},
        {&p.mode, 1, 0, PLAYERMODE_COUNT - 1, PLAYERMODE_PRACTICE, PLAYERFIELD_MODE},
        {&p.costume[0][0], PLAYER_LEVELS * PLAYER_SKATERS, 0, TOUR_COSTUME_COUNT - 1, 0, PLAYERFIELD_COSTUME},
        {p.exhibitionCostume, PLAYER_SKATERS, 0, COSTUME_COUNT - 1, 0, PLAYERFIELD_EXHIBITIONCOSTUME},
        {p.routine, PLAYER_LEVELS, 0, ROUTINE_COUNT - 1, 0, PLAYERFIELD_ROUTINE},
        {&p.exhibitionRoutine, 1, 0, EXHIBITION_CHOICES - 1, 0, PLAYERFIELD_EXHIBITIONROUTINE},
        // Entries 0 to 3 pick among the fifth location's three tricks per segment, 4 to 7 among every location's.
        {&p.segmentTricks[0], 4, 0, SEGMENT_CHOICES - 1, 0, PLAYERFIELD_SEGMENTTRICKS},
        {&p.segmentTricks[4], 4, 0, EXHIBITION_CHOICES - 1, 0, PLAYERFIELD_SEGMENTTRICKS},
        {&p.iceColourSet, 1, 0, ICE_COLOUR_SETS - 1, 0, PLAYERFIELD_ICECOLOURSET},
        // Block 0 holds list entries of the location's eight props, block 1 user prop ids; block 2 is never
        // used, so it is kept byte for byte.
        {&p.props[0][0][0], PLAYER_LEVELS * PLAYER_PROP_SLOTS, -1, TOUR_PROP_CHOICES - 1, -1, PLAYERFIELD_PROPS},
        {&p.props[1][0][0], PLAYER_LEVELS * PLAYER_PROP_SLOTS, -1, USER_PROP_COUNT - 1, -1, PLAYERFIELD_PROPS},
        {p.song, PLAYER_LEVELS, 0, SONG_COUNT - 1, 0, PLAYERFIELD_SONG},
        {&p.exhibitionSong, 1, 0, EXHIBITION_CHOICES - 1, 0, PLAYERFIELD_EXHIBITIONSONG},
    };
    uint32 repaired = 0;
    for (const Range& range : ranges)
    {
        if (PlayerData_RepairRange(range.pValues, range.count, range.lowest, range.highest, range.newValue))
            repaired |= range.field;
    }
    return repaired;
}

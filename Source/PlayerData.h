// One player profile: name, tour progress, prompts heard and every choice of the selection screen. The same
// 4,308-byte record is stored in "Game.dat" and in every replay header, so its stored layout is fixed below.
#pragma once

#include "Types.h"

#include <cstddef>

#define PLAYER_NAME_SIZE 32  // stored bytes of a name
#define PLAYERDATA_SIZE 4308 // stored bytes of a profile
#define PLAYER_LEVELS 5      // tour levels, which are also the five locations
#define PLAYER_SKATERS 3
#define PLAYER_PROP_BLOCKS 3 // 0 tour shows, 1 both exhibition modes, 2 unused
#define PLAYER_PROP_SLOTS 20 // placement points per location
#define PLAYER_SEGMENT_TRICKS 8
#define PLAYER_RESERVED_SIZE 2880
#define MAX_PLAYERS 10 // one replay section each

enum PlayerMode
{
    PLAYERMODE_SHOW = 0,
    PLAYERMODE_EXHIBITION = 1,
    PLAYERMODE_EXHIBITION_COMPLETE = 2,
    PLAYERMODE_PRACTICE = 3,
    PLAYERMODE_REPLAY = 4,
};

enum Difficulty
{
    DIFFICULTY_BEGINNER = 0,
    DIFFICULTY_INTERMEDIATE = 1,
    DIFFICULTY_ADVANCED = 2,
    DIFFICULTY_FREESKATE = 3,
};

// Accessory bits of each costume id 0 to 24.
#define COSTUME_COUNT 25
extern const int32 COSTUME_ACCESSORIES[COSTUME_COUNT];

// In memory the name has room for a terminator after its 32 stored bytes (the game writes names of 32
// characters), so every later field sits PLAYERDATA_NAME_SLACK bytes after its stored offset. Read and write
// the stored form only through PlayerData_Read and PlayerData_Write.
#define PLAYERDATA_NAME_SLACK 4

struct PlayerData
{
    char name[PLAYER_NAME_SIZE + PLAYERDATA_NAME_SLACK]; // always terminated in memory
    int32 skater;                                        // 0 Solvie, 1 Kestine, 2 Avrine
    int32 difficulty;                                    // Difficulty
    int32 level;                                         // current tour level and location 0 to 4
    uint8 complete[PLAYER_LEVELS];
    uint8 practised[PLAYER_LEVELS];
    uint8 reserved0[2];
    uint32 heardPrompts;
    uint32 flags; // bit 0: the freeskate intro line was played
    int32 mode;   // PlayerMode
    int32 costume[PLAYER_LEVELS][PLAYER_SKATERS];
    int32 exhibitionCostume[PLAYER_SKATERS];
    int32 routine[PLAYER_LEVELS];
    int32 exhibitionRoutine;
    int32 segmentTricks[PLAYER_SEGMENT_TRICKS]; // 0 to 3 outside mode 2, 4 to 7 in mode 2
    int32 iceColourSet;
    uint8 reserved1[PLAYER_RESERVED_SIZE];
    int32 props[PLAYER_PROP_BLOCKS][PLAYER_LEVELS][PLAYER_PROP_SLOTS]; // -1 = none
    int32 song[PLAYER_LEVELS];
    int32 exhibitionSong; // location x 3 + song choice
    int32 replaySection;  // 0 to 9
};

// Stored offsets: the memory offset less the name's slack.
#define PLAYERDATA_STORED(field) (offsetof(PlayerData, field) - PLAYERDATA_NAME_SLACK)
static_assert(PLAYERDATA_STORED(skater) == 0x0020, "stored profile layout");
static_assert(PLAYERDATA_STORED(difficulty) == 0x0024, "stored profile layout");
static_assert(PLAYERDATA_STORED(level) == 0x0028, "stored profile layout");
static_assert(PLAYERDATA_STORED(complete) == 0x002C, "stored profile layout");
static_assert(PLAYERDATA_STORED(practised) == 0x0031, "stored profile layout");
static_assert(PLAYERDATA_STORED(reserved0) == 0x0036, "stored profile layout");
static_assert(PLAYERDATA_STORED(heardPrompts) == 0x0038, "stored profile layout");
static_assert(PLAYERDATA_STORED(flags) == 0x003C, "stored profile layout");
static_assert(PLAYERDATA_STORED(mode) == 0x0040, "stored profile layout");
static_assert(PLAYERDATA_STORED(costume) == 0x0044, "stored profile layout");
static_assert(PLAYERDATA_STORED(exhibitionCostume) == 0x0080, "stored profile layout");
static_assert(PLAYERDATA_STORED(routine) == 0x008C, "stored profile layout");
static_assert(PLAYERDATA_STORED(exhibitionRoutine) == 0x00A0, "stored profile layout");
static_assert(PLAYERDATA_STORED(segmentTricks) == 0x00A4, "stored profile layout");
static_assert(PLAYERDATA_STORED(iceColourSet) == 0x00C4, "stored profile layout");
static_assert(PLAYERDATA_STORED(reserved1) == 0x00C8, "stored profile layout");
static_assert(PLAYERDATA_STORED(props) == 0x0C08, "stored profile layout");
static_assert(PLAYERDATA_STORED(song) == 0x10B8, "stored profile layout");
static_assert(PLAYERDATA_STORED(exhibitionSong) == 0x10CC, "stored profile layout");
static_assert(PLAYERDATA_STORED(replaySection) == 0x10D0, "stored profile layout");
static_assert(sizeof(PlayerData) == PLAYERDATA_SIZE + PLAYERDATA_NAME_SLACK, "no gap after the last field");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "profiles are stored little-endian as they lie in memory");

// A new profile: all 0 but the name (cut to 31 characters), mode 3, no props and the given replay section.
void PlayerData_InitNew(PlayerData* pPlayer, const char* pName, int32 replaySection);

// The stored form: PLAYERDATA_SIZE bytes. Reading keeps all 32 name bytes and terminates the name in memory;
// writing gives back the same bytes.
void PlayerData_Read(PlayerData* pPlayer, const uint8* pStored);
void PlayerData_Write(const PlayerData* pPlayer, uint8* pStored);

// Fields that PlayerData_Repair can reset, one bit each.
enum PlayerDataField
{
    PLAYERFIELD_SKATER = 1 << 0,
    PLAYERFIELD_DIFFICULTY = 1 << 1,
    PLAYERFIELD_LEVEL = 1 << 2,
    PLAYERFIELD_MODE = 1 << 3,
    PLAYERFIELD_COSTUME = 1 << 4,
    PLAYERFIELD_EXHIBITIONCOSTUME = 1 << 5,
    PLAYERFIELD_ROUTINE = 1 << 6,
    PLAYERFIELD_EXHIBITIONROUTINE = 1 << 7,
    PLAYERFIELD_SEGMENTTRICKS = 1 << 8,
    PLAYERFIELD_ICECOLOURSET = 1 << 9,
    PLAYERFIELD_PROPS = 1 << 10,
    PLAYERFIELD_SONG = 1 << 11,
    PLAYERFIELD_EXHIBITIONSONG = 1 << 12,
};

// Resets every choice the game reads that lies outside its range to its new-profile value, entry by entry, so
// that a damaged or foreign file never makes the game index past a table; the unused props block 2 is left as
// read. The replay section is the owner's to check (it depends on the other profiles). Returns the
// PlayerDataField bits of the fields reset.
uint32 PlayerData_Repair(PlayerData* pPlayer);

inline bool PlayerData_IsSectionValid(int32 section)
{
    return section >= 0 && section < MAX_PLAYERS;
}

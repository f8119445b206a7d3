/*
 * Holds the game's settings, levels and player profiles in one heap-allocated record, made on
 * first use and reached through static accessors. Init fills it in a fixed order: the game ini
 * gives the level names, each name leads to that level's own ini, and then the saved profiles are
 * loaded and repaired and the default controls set. Changes to the profile list keep the current
 * profile and the replay section in step, and adding or removing a profile also writes the save.
 * Saves go through a temporary file and a rename, so the old file stays whole until the new one is
 * complete. Deinit saves before it frees the record.
 */
#include "GameData.h"

#include "Assert.h"
#include "File.h"
#include "FileSys.h"
#include "Heap.h"
#include "Replay.h"
#include "Str.h"
#include "TyndoIni.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <new>
#include <unistd.h>

#define GAMEDATA_SAVE_HEAD 8 // player count, current player
#define GAMEDATA_SAVE_MAX (GAMEDATA_SAVE_HEAD + MAX_PLAYERS * PLAYERDATA_SIZE)
#define ICE_COLOUR_LINES (ICE_COLOUR_SET_COUNT * ICE_COLOURS_PER_SET)

// NULL until the first Get and again after Deinit, so a Get after Deinit makes a new, empty record
// rather than failing.
static GameData* gpGameData = NULL;

static const int32 DEFAULT_KEYS[GAMEDATA_KEYS] = {38, 40, 37, 39, 32, 67, 86, 66, 84}; // arrows, space, C V B T
static const int32 DEFAULT_PADS[GAMEDATA_PADS] = {12, 13, 14, 15, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The position in this table is the trick's id, as GetTrickId returns it and tricksAvailable
// stores it: "none" is 0, "sitspin" is 7, "tripleaxel" is 24. Inserting a name in the middle
// renumbers the ones after it. The table must also hold TRICK_COUNT names, since a shorter one
// would leave NULL entries for GetTrickId to compare.
static const char* const TRICK_NAMES[TRICK_COUNT] = {
    "none",          "mohawk",     "spiral_01",     "spiral_02",   "spiral_03",     "bunnyhop",        "charlotte",
    "sitspin",       "camelspin",  "uprightspin",   "laybackspin", "flyingsitspin", "flyingcamelspin", "splitz",
    "russiansplitz", "waltzjump",  "delayedaxel",   "stagjump",    "butterfly",     "combospin_01",    "combospin_02",
    "tripletoeloop", "triplelutz", "triplesalchow", "tripleaxel"};

// ---------------------------------------------------------------------------------------------------------------
// Plain files of the working folder

static GameDataSaveFault gSaveFault = GAMEDATA_FAULT_NONE;
static int32 gSaveFaultAfter = 0;

// The fault stays armed for each later write until it is set back to GAMEDATA_FAULT_NONE. It
// strikes only when afterBytes is less than the size of the save; a smaller save goes through
// whole.
void GameData_TestSetSaveFault(GameDataSaveFault fault, int32 afterBytes)
{
    gSaveFault = fault;
    gSaveFaultAfter = afterBytes;
}

bool GameData_FindLocalPath(const char* pName, char* pPath, int32 pathSize)
{
    return File_FindHostPath(pName, pPath, pathSize);
}

// Returns the number of bytes read, -1 when there is no such file and -2 for other failures.
// LoadSave depends on the difference: -1 means a fresh start without profiles, while -2 must block
// later saves.
int32 GameData_LoadLocalFile(const char* pPath, void* pBuffer, int32 size)
{
    int fd = open(pPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? -1 : -2;
    int32 total = File_Read(fd, pBuffer, size);
    File_Close(fd);
    return total < 0 ? -2 : total;
}

static int32 GameData_PartsSize(const GameDataBytes* pParts, int32 nmbrOfParts)
{
    int32 size = 0;
    for (int32 i = 0; i < nmbrOfParts; i++)
        size += pParts[i].size;
    return size;
}

// Writes every part in turn; the test fault stops it after its byte count.
static bool GameData_WriteAll(int fd, const GameDataBytes* pParts, int32 nmbrOfParts)
{
    int32 size = GameData_PartsSize(pParts, nmbrOfParts);
    // With no fault, or one beyond the end, left is the full size and the loop writes everything.
    // With parts of 60 and 80 bytes and a fault after 100, it writes 60, then 40 of the second
    // part, and stops.
    int32 left = gSaveFault != GAMEDATA_FAULT_NONE && gSaveFaultAfter < size ? gSaveFaultAfter : size;
    for (int32 i = 0; i < nmbrOfParts && left > 0; i++)
    {
        int32 count = pParts[i].size < left ? pParts[i].size : left;
        if (count > 0 && File_Write(fd, pParts[i].pData, count) != count)
            return false;
        left -= count;
    }
    if (gSaveFault != GAMEDATA_FAULT_NONE && gSaveFaultAfter < size)
    {
        // SIGKILL ends the process on the spot, so the temporary file stays behind half written,
        // as after a crash. The next save that has to write opens it with O_TRUNC and starts it
        // afresh. The other faults return false, and the caller removes the file.
        if (gSaveFault == GAMEDATA_FAULT_KILL)
            raise(SIGKILL);
        return false;
    }
    return true;
}

// Makes the rename itself durable.
static void GameData_SyncFolder(const char* pPath)
{
    // Cuts the path down to its folder: "data/Game.dat" gives "data", "/Game.dat" keeps its slash
    // and gives "/", and a bare "Game.dat" gives ".".
    char folder[GAMEDATA_PATH_SIZE];
    std::snprintf(folder, sizeof(folder), "%s", pPath);
    char* pSlash = std::strrchr(folder, '/');
    if (pSlash)
        pSlash[pSlash == folder ? 1 : 0] = 0;
    else
        std::strcpy(folder, ".");
    // A folder that cannot be opened or flushed is passed over: the rename has already happened,
    // so the save still counts as done.
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}

// True when the file at pPath is a plain file that holds exactly the parts, one after another.
static bool GameData_FileHolds(const char* pPath, const GameDataBytes* pParts, int32 nmbrOfParts)
{
    // Every part the game saves fits in one read.
    static uint8 gCompareChunk[64 * 1024];
    // Not blocking: something other than a plain file in the file's place is only to be found different.
    int fd = open(pPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // Comparing the total size first rules out a file with extra bytes at its end, which the loop
    // below would not notice because it reads only as far as the parts go.
    bool bSame = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                 info.st_size == (off_t)GameData_PartsSize(pParts, nmbrOfParts);
    for (int32 i = 0; bSame && i < nmbrOfParts; i++)
    {
        const uint8* pData = (const uint8*)pParts[i].pData;
        // A part larger than the buffer is compared piece by piece: 150000 bytes are read as
        // 65536, 65536 and 18928. A short read or the first difference ends both loops.
        for (int32 at = 0; bSame && at < pParts[i].size; at += (int32)sizeof(gCompareChunk))
        {
            int32 left = pParts[i].size - at;
            int32 want = left < (int32)sizeof(gCompareChunk) ? left : (int32)sizeof(gCompareChunk);
            bSame =
                File_Read(fd, gCompareChunk, want) == want && std::memcmp(gCompareChunk, pData + at, (size_t)want) == 0;
        }
    }
    File_Close(fd);
    return bSame;
}

// 0 saved (or already on disk), 1 the temporary file could not be created, 2 a write failed.
static int32 GameData_SaveFile(const char* pPath, const GameDataBytes* pParts, int32 nmbrOfParts)
{
    // Most saves change nothing: a file already holding the bytes is left alone, which spares its flush.
    if (GameData_FileHolds(pPath, pParts, nmbrOfParts))
        return 0;
    // The eight extra bytes hold ".tmp" and the terminator even when pPath fills its buffer. The
    // temporary file lies in the same folder as the target, so the rename stays within one file
    // system and replaces the old file in one step.
    char temporary[GAMEDATA_PATH_SIZE + 8];
    std::snprintf(temporary, sizeof(temporary), "%s.tmp", pPath);
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    // The data must be flushed before the rename. Otherwise a power loss could leave the final
    // name pointing at contents that never reached the disk, with the old file already gone.
    bool bWritten = GameData_WriteAll(fd, pParts, nmbrOfParts) && fsync(fd) == 0;
    // The descriptor is closed whether or not the write worked, and an error reported only at
    // closing also counts as a failed write, so the old file is not replaced.
    if (close(fd) != 0)
        bWritten = false;
    if (bWritten && rename(temporary, pPath) != 0)
        bWritten = false;
    if (!bWritten)
    {
        // The file at pPath has not been touched at this point; only the unfinished copy is
        // dropped.
        unlink(temporary);
        return 2;
    }
    GameData_SyncFolder(pPath);
    return 0;
}

// True also when the file already held these bytes and nothing was written. The parts are stored
// one after another without separators, so a reader has to know their sizes.
bool GameData_SaveLocalFileParts(const char* pPath, const GameDataBytes* pParts, int32 nmbrOfParts)
{
    return GameData_SaveFile(pPath, pParts, nmbrOfParts) == 0;
}

bool GameData_SaveLocalFile(const char* pPath, const void* pData, int32 size)
{
    GameDataBytes whole = {pData, size};
    return GameData_SaveFile(pPath, &whole, 1) == 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The singleton

GameData* GameData::Get()
{
    if (!gpGameData)
        gpGameData = new (Heap_MemAlloc(sizeof(GameData))) GameData();
    return gpGameData;
}

// The order matters: ReadGameIni supplies levelCount, which sizes the level array, and levelNames,
// from which ReadLevelFile builds its file names. The controls come last because Clear zeroes
// them.
void GameData::Init(const char* pFileName)
{
    GameData* pData = Get();
    Clear();
    ReadGameIni(pFileName);
    if (pData->levelCount > 0)
    {
        pData->levels = (LevelData*)Heap_MemAlloc(sizeof(LevelData) * pData->levelCount);
        // A level file sets only the fields it names, so this zeroing is what gives absent keys,
        // and trick slots left unfilled, the value 0.
        std::memset(pData->levels, 0, sizeof(LevelData) * pData->levelCount);
        for (int32 level = 0; level < pData->levelCount; level++)
            ReadLevelFile(level);
    }
    LoadSave();
    std::memcpy(pData->keys, DEFAULT_KEYS, sizeof(pData->keys));
    std::memcpy(pData->pads, DEFAULT_PADS, sizeof(pData->pads));
}

void GameData::Deinit()
{
    if (!gpGameData)
        return;
    // Saving has to come before Clear, which frees the profiles and resets their count.
    SaveGame();
    Clear();
    Heap_MemFree(gpGameData);
    gpGameData = NULL;
}

// Frees the three arrays and zeroes the rest, so the pointers are NULL and a second call frees
// nothing twice. The zeroing also lifts bSaveRefused. Nothing is saved here, so profile changes
// not yet written are lost.
void GameData::Clear()
{
    GameData* pData = Get();
    if (pData->levelNames)
        Heap_MemFree(pData->levelNames);
    if (pData->levels)
        Heap_MemFree(pData->levels);
    if (pData->players)
        Heap_MemFree(pData->players);
    std::memset(pData, 0, sizeof(*pData));
}

// Points into the shared record, so writing through it changes the bindings for everyone. They are
// not part of the save: Init puts the defaults back each time. The pointer is dead after Deinit.
int32* GameData::GetKeys()
{
    return Get()->keys;
}
int32* GameData::GetPads()
{
    return Get()->pads;
}
const char* GameData::GetLanguage()
{
    return Get()->language;
}
int32 GameData::GetLevelCount()
{
    return Get()->levelCount;
}

// Fills the caller's array and returns the same pointer, so the call can stand inside an
// expression. An index out of range gives four zeros after the warning.
float* GameData::GetIceColour(float out[4], int32 set, int32 which)
{
    bool bValid = set >= 0 && set < ICE_COLOUR_SET_COUNT && which >= 0 && which < ICE_COLOURS_PER_SET;
    WARNING(bValid, Str_Printf("Ice colour (%d, %d) out of range (0-%d, 0-%d)", set, which, ICE_COLOUR_SET_COUNT - 1,
                               ICE_COLOURS_PER_SET - 1));
    if (!bValid)
    {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return out;
    }
    const IceColourEntry& entry = Get()->iceColours[set][which];
    out[0] = entry.r;
    out[1] = entry.g;
    out[2] = entry.b;
    out[3] = entry.a;
    return out;
}

// A record for callers that go on after a range check was reported while another report was open.
static LevelData gNoLevel;

const char* GameData::GetLevelName(int32 level)
{
    GameData* pData = Get();
    bool bValid = level >= 0 && level < pData->levelCount;
    WARNING(bValid, Str_Printf("Level value (%d) out of range (0-%d)", level, pData->levelCount));
    return bValid ? pData->levelNames[level] : gNoLevel.filenameLevel;
}

// A bad index gives the shared gNoLevel record instead of NULL, so callers can read fields without
// a check. That holds only while nobody writes through the returned pointer. The record for a good
// index lives until Clear frees the array.
LevelData* GameData::GetLevel(int32 level)
{
    GameData* pData = Get();
    bool bValid = level >= 0 && level < pData->levelCount;
    WARNING(bValid, Str_Printf("Level value (%d) out of range (0-%d)", level, pData->levelCount));
    return bValid ? &pData->levels[level] : &gNoLevel;
}

static bool GameData_HasCurrentPlayer(int32 current, int32 count)
{
    bool bValid = current >= 0 && current < count;
    WARNING(bValid, "Current player is not valid");
    return bValid;
}

// Without a current profile this warns and returns 0, which is also the number of the first level.
int32 GameData::GetCurrentLevel()
{
    GameData* pData = Get();
    if (!GameData_HasCurrentPlayer(pData->currentPlayer, pData->playerCount))
        return 0;
    return pData->players[pData->currentPlayer].level;
}

void GameData::SetCurrentLevel(int32 level)
{
    GameData* pData = Get();
    // A profile holds five tour levels, whatever the level count.
    int32 limit = pData->levelCount < PLAYER_LEVELS ? pData->levelCount : PLAYER_LEVELS;
    // The smaller of the two counts is the limit: with seven levels and five per profile, levels 5
    // and 6 are refused; with three levels, only 0 to 2 pass. The new value stays in memory until
    // the next SaveGame.
    bool bValid = level >= 0 && level < limit;
    WARNING(bValid, Str_Printf("Level value (%d) out of range (0-%d)", level, limit));
    if (bValid && GameData_HasCurrentPlayer(pData->currentPlayer, pData->playerCount))
        pData->players[pData->currentPlayer].level = level;
}

// Returns -1 for an unknown name. "none" is a known name and gives 0, so callers must test for a
// negative id, not for zero.
int32 GameData::GetTrickId(const char* pName)
{
    for (int32 id = 0; id < TRICK_COUNT; id++)
    {
        if (FileSys_CompareNames(pName, TRICK_NAMES[id]) == 0)
            return id;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Profiles

int32 GameData::GetPlayerCount()
{
    return Get()->playerCount;
}
int32 GameData::GetCurrentPlayer()
{
    return Get()->currentPlayer;
}

bool GameData::CheckPlayer(int32 index)
{
    GameData* pData = Get();
    bool bValid = index >= 0 && index < pData->playerCount;
    WARNING(bValid, Str_Printf("Player value (%d) out of range (0-%d)", index, pData->playerCount - 1));
    return bValid;
}

// NULL when the index is out of range. The pointer is good only until the list next changes:
// AddPlayer and RemovePlayer move it to a new block, and SetCurrentPlayer shifts profiles within
// it, so the same address may then hold another profile.
PlayerData* GameData::GetPlayer(int32 index)
{
    if (!CheckPlayer(index))
        return NULL;
    return &Get()->players[index];
}

// The replay store follows the current profile: its section, slot 0.
void GameData::SetReplaySection()
{
    GameData* pData = Get();
    bool bCurrent = pData->currentPlayer >= 0 && pData->currentPlayer < pData->playerCount;
    Replay::SetCurrentSection(bCurrent ? pData->players[pData->currentPlayer].replaySection : 0);
    Replay::SetCurrentAbsoluteSlot(0);
}

// The new profile goes to the front and becomes current, and the others move up by one: A, B
// becomes C, A, B with currentPlayer 0. With a full list or no free replay section nothing
// changes. The result is saved at once.
void GameData::AddPlayer(const char* pName)
{
    GameData* pData = Get();
    // An eleventh profile would make "Game.dat" unreadable.
    WARNING(pData->playerCount < MAX_PLAYERS,
            Str_Printf("Player value (%d) out of range (0-%d)", pData->playerCount, MAX_PLAYERS - 1));
    int32 section = Replay::FindFreeSection();
    if (pData->playerCount >= MAX_PLAYERS || section < 0)
        return;
    PlayerData* pPlayers = (PlayerData*)Heap_MemAlloc(sizeof(PlayerData) * (pData->playerCount + 1));
    if (pData->players)
    {
        // The profiles are copied as raw bytes, here and in SetCurrentPlayer, so PlayerData must
        // stay plain data without pointers to itself or members that need constructors.
        std::memcpy(pPlayers + 1, pData->players, sizeof(PlayerData) * pData->playerCount);
        Heap_MemFree(pData->players);
    }
    pData->players = pPlayers;
    pData->playerCount++;
    PlayerData_InitNew(&pPlayers[0], pName, section);
    pData->currentPlayer = 0;
    SetReplaySection();
    SaveGame();
}

// newCurrent counts in the list as it is after the removal; -1 or a value out of range picks the
// last profile. Removing index 1 from A, B, C with newCurrent 1 leaves A, C with C current. When
// the only profile goes, newCurrent is ignored and currentPlayer becomes -1.
void GameData::RemovePlayer(int32 index, int32 newCurrent)
{
    GameData* pData = Get();
    if (!CheckPlayer(index))
        return;
    // Must come first: the section number is read from the profile that is about to be dropped.
    Replay::ClearSection(pData->players[index].replaySection);
    if (pData->playerCount == 1)
    {
        Heap_MemFree(pData->players);
        pData->players = NULL;
        pData->playerCount = 0;
        pData->currentPlayer = -1;
    }
    else
    {
        int32 newCount = pData->playerCount - 1;
        bool bValid = newCurrent >= -1 && newCurrent < newCount;
        WARNING(bValid, Str_Printf("Player value (%d) out of range (0-%d)", newCurrent, newCount - 1));
        PlayerData* pPlayers = (PlayerData*)Heap_MemAlloc(sizeof(PlayerData) * newCount);
        int32 to = 0;
        for (int32 from = 0; from < pData->playerCount; from++)
        {
            if (from != index)
                pPlayers[to++] = pData->players[from];
        }
        Heap_MemFree(pData->players);
        pData->players = pPlayers;
        pData->playerCount = newCount;
        pData->currentPlayer = newCurrent == -1 || !bValid ? newCount - 1 : newCurrent;
    }
    // Needs the new list and currentPlayer in place, since it looks up the section through them.
    SetReplaySection();
    SaveGame();
    Replay::SaveAll();
}

// Moves the chosen profile to the front instead of only noting its index, which keeps the list in
// order of latest use: choosing index 2 of A, B, C, D gives C, A, B, D. It does not save.
void GameData::SetCurrentPlayer(int32 index)
{
    GameData* pData = Get();
    if (!CheckPlayer(index))
        return;
    if (index > 0)
    {
        // The copy is needed because the shift below overwrites this slot. The two ranges overlap,
        // so memmove is required rather than memcpy.
        PlayerData chosen = pData->players[index];
        std::memmove(pData->players + 1, pData->players, sizeof(PlayerData) * index);
        pData->players[0] = chosen;
    }
    pData->currentPlayer = 0;
    SetReplaySection();
}

// Searches from the top, so gaps do not matter: with levels 0 and 3 complete it returns 3. The
// result is -1 both when no level is complete and when the index is bad.
int32 GameData::LastCompletedLevel(int32 index)
{
    GameData* pData = Get();
    if (!CheckPlayer(index))
        return -1;
    int32 levels = pData->levelCount < PLAYER_LEVELS ? pData->levelCount : PLAYER_LEVELS;
    for (int32 level = levels - 1; level >= 0; level--)
    {
        if (pData->players[index].complete[level])
            return level;
    }
    return -1;
}

// Loaded profiles are repaired in place: a choice out of range takes its new-profile value, and a replay
// section that is out of range or held by an earlier profile becomes the lowest one free.
void GameData::RepairPlayers()
{
    GameData* pData = Get();
    bool bHeld[MAX_PLAYERS] = {};
    bool bNeedsSection[MAX_PLAYERS] = {};
    // This pass only records which sections are rightly held. Handing out new ones here could give
    // away a section that a later profile holds validly. bHeld has MAX_PLAYERS entries, so
    // PlayerData_IsSectionValid must accept nothing beyond them.
    for (int32 i = 0; i < pData->playerCount; i++)
    {
        PlayerData* pPlayer = &pData->players[i];
        PlayerData_Repair(pPlayer);
        if (PlayerData_IsSectionValid(pPlayer->replaySection) && !bHeld[pPlayer->replaySection])
            bHeld[pPlayer->replaySection] = true;
        else
            bNeedsSection[i] = true;
    }
    for (int32 i = 0; i < pData->playerCount; i++)
    {
        if (!bNeedsSection[i])
            continue;
        // Stored sections 2, 2, 0 become 2, 1, 0: the first and third profiles keep theirs and the
        // second takes the lowest free one. The search ends within the array, because there are as
        // many sections as profiles allowed and this profile holds none yet.
        int32 section = 0;
        while (bHeld[section])
            section++;
        bHeld[section] = true;
        pData->players[i].replaySection = section;
    }
    if (pData->playerCount == 0)
        pData->currentPlayer = -1;
    else if (pData->currentPlayer < 0 || pData->currentPlayer >= pData->playerCount)
        pData->currentPlayer = 0;
}

// The stored form of "Game.dat", at most ten profiles.
static uint8 gSaveImage[GAMEDATA_SAVE_MAX];

// Copying the bytes avoids an unaligned read. The value is taken in the machine's own byte order,
// as SaveGame writes it.
static int32 GameData_ReadInt32(const uint8* pBytes)
{
    int32 value;
    std::memcpy(&value, pBytes, sizeof(value));
    return value;
}

// Replaces the profiles in memory with the saved ones. A missing file simply means none, while a
// file that is unreadable, too short or holds an impossible count leaves the list empty and makes
// SaveGame do nothing until Clear resets the flag.
void GameData::LoadSave()
{
    GameData* pData = Get();
    if (pData->players)
        Heap_MemFree(pData->players);
    pData->players = NULL;
    pData->playerCount = 0;
    pData->currentPlayer = -1;

    char path[GAMEDATA_PATH_SIZE];
    int32 loaded = GameData_FindLocalPath(GAMEDATA_SAVE_FILE, path, sizeof(path))
                       ? GameData_LoadLocalFile(path, gSaveImage, sizeof(gSaveImage))
                       : -2;
    if (loaded == -1)
        return; // no profiles yet
    int32 count = loaded >= GAMEDATA_SAVE_HEAD ? GameData_ReadInt32(gSaveImage) : -1;
    // The count is checked before it is multiplied, so a damaged value cannot overflow the size.
    // Bytes beyond the last counted profile are tolerated. An empty file fails here, since a count
    // of 0 still needs the 8-byte head.
    bool bWhole = count >= 0 && count <= MAX_PLAYERS && loaded >= GAMEDATA_SAVE_HEAD + count * PLAYERDATA_SIZE;
    if (!bWhole)
    {
        // Writing over a file that could not be read would lose every profile in it.
        pData->bSaveRefused = 1;
        Assert_Fail("WARNING", "Error could not read from file", __FILE__, __LINE__);
        return;
    }
    if (count > 0)
    {
        pData->players = (PlayerData*)Heap_MemAlloc(sizeof(PlayerData) * count);
        for (int32 i = 0; i < count; i++)
            PlayerData_Read(&pData->players[i], gSaveImage + GAMEDATA_SAVE_HEAD + i * PLAYERDATA_SIZE);
    }
    pData->playerCount = count;
    pData->currentPlayer = GameData_ReadInt32(gSaveImage + 4);
    RepairPlayers();
}

// The image is the player count in bytes 0 to 3, the current index in bytes 4 to 7, then the
// profiles, with number i at 8 + i * PLAYERDATA_SIZE. It fits because AddPlayer and LoadSave both
// hold the count to MAX_PLAYERS. A failed save is reported as a warning, and the profiles stay in
// memory.
void GameData::SaveGame()
{
    GameData* pData = Get();
    if (pData->bSaveRefused)
        return;
    std::memcpy(gSaveImage, &pData->playerCount, 4);
    std::memcpy(gSaveImage + 4, &pData->currentPlayer, 4);
    for (int32 i = 0; i < pData->playerCount; i++)
        PlayerData_Write(&pData->players[i], gSaveImage + GAMEDATA_SAVE_HEAD + i * PLAYERDATA_SIZE);
    GameDataBytes whole = {gSaveImage, GAMEDATA_SAVE_HEAD + pData->playerCount * PLAYERDATA_SIZE};
    char path[GAMEDATA_PATH_SIZE];
    int32 result =
        GameData_FindLocalPath(GAMEDATA_SAVE_FILE, path, sizeof(path)) ? GameData_SaveFile(path, &whole, 1) : 1;
    WARNING(result != 1, Str_Printf("Could not open file '%s' for writing!", GAMEDATA_SAVE_FILE));
    WARNING(result != 2, "Error could not write to file");
}

// ---------------------------------------------------------------------------------------------------------------
// "gamedata.ini" and the level files

// Copies a name value into a 32-character field, cut to 31 characters.
static void GameData_CopyName(char* pField, const char* pValue)
{
    std::memset(pField, 0, GAMEDATA_NAME_SIZE);
    std::strncpy(pField, pValue, GAMEDATA_NAME_SIZE - 1);
}

// The line at index while it still belongs to the section being walked: the section ends at the first line
// without a key, which is also every line that opens a section.
static TyndoIniLine* GameData_SectionLine(TyndoIni* pIni, int32 index)
{
    TyndoIniLine* pLine = pIni->GetLine(index);
    if (!pLine || !pLine->GetKey() || pLine->GetSection())
        return NULL;
    return pLine;
}

// Works by pointer difference, so pLine must come from this same ini. Callers add 1 to step past
// the line that opens the section, which would otherwise end the walk at once.
static int32 GameData_LineIndex(TyndoIni* pIni, TyndoIniLine* pLine)
{
    return (int32)(pLine - pIni->GetLine(0));
}

static bool GameData_IsKey(const TyndoIniLine* pLine, const char* pKey)
{
    return FileSys_CompareNames(pLine->GetKey(), pKey) == 0;
}

static void GameData_InvalidField(const TyndoIniLine* pLine)
{
    Assert_Fail("WARNING", Str_Printf("Invalid field. Line: %d", pLine->GetLineNumber()), __FILE__, __LINE__);
}

static void GameData_BadData(const TyndoIniLine* pLine)
{
    Assert_Fail("WARNING",
                Str_Printf("Field contains incorrect or missing field data. Line: %d", pLine->GetLineNumber()),
                __FILE__, __LINE__);
}

// A missing section is reported and the next one still read, so one fault in the file does not
// cost the rest of the settings.
void GameData::ReadGameIni(const char* pFileName)
{
    GameData* pData = Get();
    if (!pFileName)
    {
        Assert_Fail("WARNING", "Filename passed is invalid", __FILE__, __LINE__);
        return;
    }
    TyndoIni ini;
    ini.Open(pFileName);

    TyndoIniLine* pSection = ini.FindSection("Level_Data");
    WARNING(pSection, "Could not find section 'Level_Data'");
    if (pSection)
    {
        for (int32 i = GameData_LineIndex(&ini, pSection) + 1; TyndoIniLine* pLine = GameData_SectionLine(&ini, i); i++)
        {
            if (!GameData_IsKey(pLine, "levelNames"))
            {
                GameData_InvalidField(pLine);
                continue;
            }
            int32 count = pLine->GetNmbrOfValues();
            WARNING(count >= 1, "Level names count cannot be zero");
            if (count < 1)
                continue;
            // A later line replaces the names of an earlier one.
            if (pData->levelNames)
                Heap_MemFree(pData->levelNames);
            pData->levelNames = (char(*)[GAMEDATA_NAME_SIZE])Heap_MemAlloc(GAMEDATA_NAME_SIZE * count);
            // A name that cannot be read keeps its zeroed slot and is still counted, so the names
            // after it keep their level numbers.
            std::memset(pData->levelNames, 0, GAMEDATA_NAME_SIZE * count);
            pData->levelCount = count;
            for (int32 n = 0; n < count; n++)
            {
                const char* pValue = NULL;
                if (pLine->ReadString(n, &pValue))
                    GameData_CopyName(pData->levelNames[n], pValue);
                else
                    GameData_BadData(pLine);
            }
        }
        WARNING(pData->levelCount >= 1, "Level names count cannot be zero");
    }

    pSection = ini.FindSection("Ice_Colours");
    WARNING(pSection, "Could not find section 'Ice_Colours'");
    if (pSection)
    {
        int32 i = GameData_LineIndex(&ini, pSection) + 1;
        while (TyndoIniLine* pLine = GameData_SectionLine(&ini, i))
        {
            if (!GameData_IsKey(pLine, "iceColour"))
            {
                GameData_InvalidField(pLine);
                i++;
                continue;
            }
            // Sixteen lines from here fill the table whatever their keys; the line after them is passed over.
            if (i + ICE_COLOUR_LINES > ini.GetNmbrOfLines())
            {
                Assert_Fail("WARNING",
                            Str_Printf("Sixteen ice colour lines expected, the file ends first. Line: %d",
                                       pLine->GetLineNumber()),
                            __FILE__, __LINE__);
                break;
            }
            for (int32 n = 0; n < ICE_COLOUR_LINES; n++)
            {
                TyndoIniLine* pColourLine = ini.GetLine(i + n);
                float rgb[3];
                for (int32 c = 0; c < 3; c++)
                {
                    if (!pColourLine->ReadFloat(c, &rgb[c]))
                    {
                        rgb[c] = 0.0f;
                        GameData_BadData(pColourLine);
                    }
                }
                // The lines fill one set completely before the next begins: the quotient is the
                // set and the remainder the place in it. A further block in the section overwrites
                // the same table.
                IceColourEntry& entry = pData->iceColours[n / ICE_COLOURS_PER_SET][n % ICE_COLOURS_PER_SET];
                entry.r = rgb[0];
                entry.g = rgb[1];
                entry.b = rgb[2];
            }
            // A block starting at index 10 covers 10 to 25, and the walk resumes at 27.
            i += ICE_COLOUR_LINES + 1;
        }
    }

    TyndoIniLine* pLanguage = ini.Find("Localisation", "language");
    WARNING(pLanguage, "Could not find section 'Localisation'");
    if (pLanguage)
    {
        const char* pValue = NULL;
        // The length is measured only when a value was read. An invalid language leaves the field
        // as Clear zeroed it.
        bool bValid = pLanguage->ReadString(0, &pValue) && std::strlen(pValue) == 2;
        WARNING(bValid, "Invalid language specified in gamedata.ini");
        // Three bytes: the two letters and their terminator.
        if (bValid)
            std::memcpy(pData->language, pValue, 3);
    }
    ini.Close();
}

// The file-name keys of a level's General section, in the order of their LevelData fields.
static const char* const LEVEL_FILE_KEYS[LEVEL_FILE_NAMES] = {
    "filenameRink",   "filenameBarrier", "filenameSky",    "filenameReflection", "filenameObjectProperties",
    "filenameMusic0", "filenameMusic1",  "filenameMusic2", "filenameLevel"};
// These two tables pair by position with pFloatFields and pIntFields in GameData_ReadLevelGeneral,
// whose loops run to a literal 4 and 2. A new key needs its field at the same place and a larger
// loop bound.
static const char* const LEVEL_FLOAT_KEYS[] = {"planeNear", "planeFar", "fogNear", "fogFar"};
static const char* const LEVEL_INT_KEYS[] = {"collisionTableSize", "objectPlacementGridCount"};

// The format must take the key as %s first and the line number as %d second.
static void GameData_FieldMessage(const char* pFormat, const TyndoIniLine* pLine)
{
    Assert_Fail("WARNING", Str_Printf(pFormat, pLine->GetKey(), pLine->GetLineNumber()), __FILE__, __LINE__);
}

// Tries the line's key against each group in turn; the first match handles the line and returns,
// even when its value is bad. Only a key that matches nothing reaches the report at the end.
static void GameData_ReadLevelGeneral(LevelData* pLevel, const TyndoIniLine* pLine)
{
    char* pFileFields[LEVEL_FILE_NAMES] = {
        pLevel->filenameRink,       pLevel->filenameBarrier,          pLevel->filenameSky,
        pLevel->filenameReflection, pLevel->filenameObjectProperties, pLevel->filenameMusic0,
        pLevel->filenameMusic1,     pLevel->filenameMusic2,           pLevel->filenameLevel};
    float* pFloatFields[] = {&pLevel->planeNear, &pLevel->planeFar, &pLevel->fogNear, &pLevel->fogFar};
    int32* pIntFields[] = {&pLevel->collisionTableSize, &pLevel->objectPlacementGridCount};
    const char* pBadData = "Field '%s' contains incorrect or missing field data. Line: %d";

    for (int32 f = 0; f < LEVEL_FILE_NAMES; f++)
    {
        if (!GameData_IsKey(pLine, LEVEL_FILE_KEYS[f]))
            continue;
        const char* pValue = NULL;
        // "NULL" clears the field only for the reflection and the object properties; in the other
        // fields it is stored as an ordinary file name.
        if (!pLine->ReadString(0, &pValue))
            GameData_FieldMessage(pBadData, pLine);
        else if ((pFileFields[f] == pLevel->filenameReflection || pFileFields[f] == pLevel->filenameObjectProperties) &&
                 FileSys_CompareNames(pValue, "NULL") == 0)
            std::memset(pFileFields[f], 0, GAMEDATA_NAME_SIZE);
        else
            GameData_CopyName(pFileFields[f], pValue);
        return;
    }
    for (int32 f = 0; f < 4; f++)
    {
        if (GameData_IsKey(pLine, LEVEL_FLOAT_KEYS[f]))
        {
            if (!pLine->ReadFloat(0, pFloatFields[f]))
                GameData_FieldMessage(pBadData, pLine);
            return;
        }
    }
    for (int32 f = 0; f < 2; f++)
    {
        if (GameData_IsKey(pLine, LEVEL_INT_KEYS[f]))
        {
            if (!pLine->ReadInt(0, pIntFields[f]))
                GameData_FieldMessage(pBadData, pLine);
            return;
        }
    }
    if (GameData_IsKey(pLine, "tricksAvailable"))
    {
        // A value's position is its slot, so a bad name leaves its own slot alone and does not
        // shift the rest: sitspin, an unknown word, splitz gives 7, 0, 13 in a freshly zeroed
        // level. Values beyond the last slot are reported once and dropped, and the earlier ones
        // are kept.
        for (int32 v = 0; v < pLine->GetNmbrOfValues(); v++)
        {
            if (v >= LEVEL_TRICK_SLOTS)
            {
                GameData_FieldMessage("Field '%s' contains too many tricks. Line: %d", pLine);
                return;
            }
            const char* pValue = NULL;
            if (!pLine->ReadString(v, &pValue))
            {
                GameData_FieldMessage("Field '%s' is missing data. Line: %d", pLine);
                continue;
            }
            int32 id = GameData::GetTrickId(pValue);
            if (id < 0)
                GameData_FieldMessage("Field '%s' contains incorrect data. Line: %d", pLine);
            else
                pLevel->tricksAvailable[v] = id;
        }
        return;
    }
    if (GameData_IsKey(pLine, "pathType"))
    {
        const char* pValue = NULL;
        if (!pLine->ReadString(0, &pValue))
            return; // a line without a value is ignored
        if (FileSys_CompareNames(pValue, "single") == 0)
            pLevel->pathType = LEVELPATH_SINGLE;
        else if (FileSys_CompareNames(pValue, "segmented") == 0)
            pLevel->pathType = LEVELPATH_SEGMENTED;
        else
            GameData_FieldMessage("Field '%s' contains incorrect data. Line: %d", pLine);
        return;
    }
    GameData_InvalidField(pLine);
}

static void GameData_ReadLevelPlayer(LevelData* pLevel, const TyndoIniLine* pLine)
{
    if (GameData_IsKey(pLine, "startPosition"))
    {
        // Each component is read by itself, so one bad value is reported while the others still
        // take effect.
        for (int32 c = 0; c < 3; c++)
        {
            if (!pLine->ReadFloat(c, &pLevel->startPosition[c]))
                GameData_BadData(pLine);
        }
    }
    else if (GameData_IsKey(pLine, "startRotation"))
    {
        if (!pLine->ReadFloat(0, &pLevel->startRotation))
            GameData_BadData(pLine);
    }
    else
        GameData_InvalidField(pLine);
}

// Needs levelNames and the zeroed levels array from Init, and an index below levelCount, which is
// not checked here. A missing section is reported and its fields keep their zeros.
void GameData::ReadLevelFile(int32 level)
{
    GameData* pData = Get();
    LevelData* pLevel = &pData->levels[level];
    TyndoIni ini;
    ini.Open(Str_Printf("%s.ini", pData->levelNames[level]));

    TyndoIniLine* pSection = ini.FindSection("General");
    WARNING(pSection, "Could not find section 'General'");
    if (pSection)
    {
        for (int32 i = GameData_LineIndex(&ini, pSection) + 1; TyndoIniLine* pLine = GameData_SectionLine(&ini, i); i++)
            GameData_ReadLevelGeneral(pLevel, pLine);
    }
    pSection = ini.FindSection("Player");
    WARNING(pSection, "Could not find section 'Player'");
    if (pSection)
    {
        for (int32 i = GameData_LineIndex(&ini, pSection) + 1; TyndoIniLine* pLine = GameData_SectionLine(&ini, i); i++)
            GameData_ReadLevelPlayer(pLevel, pLine);
    }
    // The file supplies only the first three components, so the fourth is set here whatever the
    // Player section held.
    pLevel->startPosition[3] = 0.0f;
    ini.Close();
}

// The game's configuration: "gamedata.ini" (level names, ice colours, language), one INI file per level, the
// control bindings, and the player profiles with their file "Game.dat" in the working folder.
#pragma once

#include "PlayerData.h"
#include "Types.h"

#define GAMEDATA_NAME_SIZE 32
#define GAMEDATA_KEYS 20 // up, down, left, right, then sixteen actions
#define GAMEDATA_PADS 16
#define ICE_COLOUR_SET_COUNT 8
#define ICE_COLOURS_PER_SET 2
#define LEVEL_TRICK_SLOTS 8
#define LEVEL_FILE_NAMES 9
#define GAMEDATA_SAVE_FILE "Game.dat"
#define GAMEDATA_PATH_SIZE 512

enum Trick
{
    TRICK_NONE = 0,
    TRICK_MOHAWK,
    TRICK_SPIRAL_01,
    TRICK_SPIRAL_02,
    TRICK_SPIRAL_03,
    TRICK_BUNNYHOP,
    TRICK_CHARLOTTE,
    TRICK_SITSPIN,
    TRICK_CAMELSPIN,
    TRICK_UPRIGHTSPIN,
    TRICK_LAYBACKSPIN,
    TRICK_FLYINGSITSPIN,
    TRICK_FLYINGCAMELSPIN,
    TRICK_SPLITZ,
    TRICK_RUSSIANSPLITZ,
    TRICK_WALTZJUMP,
    TRICK_DELAYEDAXEL,
    TRICK_STAGJUMP,
    TRICK_BUTTERFLY,
    TRICK_COMBOSPIN_01,
    TRICK_COMBOSPIN_02,
    TRICK_TRIPLETOELOOP,
    TRICK_TRIPLELUTZ,
    TRICK_TRIPLESALCHOW,
    TRICK_TRIPLEAXEL,
    TRICK_COUNT
};

enum LevelPathType
{
    LEVELPATH_NONE = 0,
    LEVELPATH_SINGLE = 1,
    LEVELPATH_SEGMENTED = 2,
};

// One level, as read from its INI file; a key that is absent leaves 0 or an empty name.
struct LevelData
{
    char filenameRink[GAMEDATA_NAME_SIZE];
    char filenameBarrier[GAMEDATA_NAME_SIZE];
    char filenameSky[GAMEDATA_NAME_SIZE];
    char filenameReflection[GAMEDATA_NAME_SIZE];       // "NULL" in the file leaves it empty
    char filenameObjectProperties[GAMEDATA_NAME_SIZE]; // "NULL" in the file leaves it empty
    char filenameMusic0[GAMEDATA_NAME_SIZE];
    char filenameMusic1[GAMEDATA_NAME_SIZE];
    char filenameMusic2[GAMEDATA_NAME_SIZE];
    char filenameLevel[GAMEDATA_NAME_SIZE]; // the skating path's file name is built from it
    float planeNear;
    float planeFar;
    float fogNear;
    float fogFar;
    int32 collisionTableSize;
    float startPosition[4]; // x, y, z, 0
    float startRotation;
    int32 objectPlacementGridCount;
    int32 tricksAvailable[LEVEL_TRICK_SLOTS]; // Trick ids
    int32 pathType;                           // LevelPathType
};

struct IceColourEntry
{
    float r, g, b, a; // a stays 0
};

class GameData
{
  public:
    // Clears, reads the game INI file and every level file, then "Game.dat", and sets the default bindings.
    static void Init(const char* pFileName);
    // Saves "Game.dat" and frees everything.
    static void Deinit();
    static void Clear();

    static int32* GetKeys();
    static int32* GetPads();
    // Copies ice colour [set][which] into out and returns out.
    static float* GetIceColour(float out[4], int32 set, int32 which);
    static const char* GetLanguage();
    static int32 GetLevelCount();
    static const char* GetLevelName(int32 level);
    static LevelData* GetLevel(int32 level);
    // The level of the current profile.
    static int32 GetCurrentLevel();
    static void SetCurrentLevel(int32 level);
    // The Trick id of a name (without regard to case), -1 when unknown.
    static int32 GetTrickId(const char* pName);

    static int32 GetPlayerCount();
    static int32 GetCurrentPlayer(); // -1 none
    static PlayerData* GetPlayer(int32 index);
    // New profile at index 0, made current, with the lowest free replay section; saves "Game.dat".
    static void AddPlayer(const char* pName);
    // newCurrent -1 makes the new last profile current. Empties the profile's replay section and saves
    // "Game.dat" and every replay file.
    static void RemovePlayer(int32 index, int32 newCurrent);
    // Moves the profile to index 0 and makes it current.
    static void SetCurrentPlayer(int32 index);
    // Highest level whose complete flag is set in that profile, -1 when none.
    static int32 LastCompletedLevel(int32 index);

    static void LoadSave();
    static void SaveGame();

  private:
    int32 keys[GAMEDATA_KEYS];
    int32 pads[GAMEDATA_PADS];
    char (*levelNames)[GAMEDATA_NAME_SIZE];
    int32 levelCount;
    IceColourEntry iceColours[ICE_COLOUR_SET_COUNT][ICE_COLOURS_PER_SET];
    char language[4];
    int32 playerCount;
    int32 currentPlayer;
    PlayerData* players;
    LevelData* levels;
    // Set when "Game.dat" could not be read: such a file is never written over.
    uint8 bSaveRefused;

    static GameData* Get();
    static void ReadGameIni(const char* pFileName);
    static void ReadLevelFile(int32 level);
    static bool CheckPlayer(int32 index);
    static void SetReplaySection();
    static void RepairPlayers();
};

// Plain files of the working folder ("Game.dat", the replays, "Intro.dat"): each part of a name is found
// without regard to case; a part found nowhere is kept as written. False when the result does not fit.
bool GameData_FindLocalPath(const char* pName, char* pPath, int32 pathSize);
// Reads at most size bytes of a file; the bytes read, or -1 when the file is missing. A file that exists but
// cannot be read gives -2.
int32 GameData_LoadLocalFile(const char* pPath, void* pBuffer, int32 size);
// Writes a whole file crash-safe: into a temporary file beside it, flushed to disk, then renamed over the old
// one; a file that already holds exactly these bytes is left as it is. A failure leaves the old file whole and
// returns false.
bool GameData_SaveLocalFile(const char* pPath, const void* pData, int32 size);
// The same for a file made of parts, one after another.
struct GameDataBytes
{
    const void* pData;
    int32 size;
};
bool GameData_SaveLocalFileParts(const char* pPath, const GameDataBytes* pParts, int32 nmbrOfParts);

// Test hook: makes the next saves stop after afterBytes bytes, as a full disk (GAMEDATA_FAULT_FAIL) or a
// killed process (GAMEDATA_FAULT_KILL, which ends the process there with SIGKILL) would.
enum GameDataSaveFault
{
    GAMEDATA_FAULT_NONE,
    GAMEDATA_FAULT_FAIL,
    GAMEDATA_FAULT_KILL,
};
void GameData_TestSetSaveFault(GameDataSaveFault fault, int32 afterBytes);

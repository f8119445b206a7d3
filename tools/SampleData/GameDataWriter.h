// Writers of the game's own files: "gamedata.ini", the level INI files, "Game.dat" (player profiles) and the
// replay files. The sample data's configuration step uses them too: "gamedata.ini", five levels, an empty
// "Replays" folder and the demo recording "Intro.dat".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One profile, field by field; GameDataWriter_Profile lays it out as stored.
struct GameDataWriterProfile
{
    std::string name; // at most 32 bytes are stored
    int32_t skater = 0;
    int32_t difficulty = 0;
    int32_t level = 0;
    uint8_t complete[5] = {};
    uint8_t practised[5] = {};
    uint32_t heardPrompts = 0;
    uint32_t flags = 0;
    int32_t mode = 3; // practice
    int32_t costume[5][3] = {};
    int32_t exhibitionCostume[3] = {};
    int32_t routine[5] = {};
    int32_t exhibitionRoutine = 0;
    int32_t segmentTricks[8] = {};
    int32_t iceColourSet = 0;
    int32_t props[3][5][20]; // -1 = none
    int32_t song[5] = {};
    int32_t exhibitionSong = 0;
    int32_t replaySection = 0;

    GameDataWriterProfile();
};

#define GAMEDATA_WRITER_PROFILE_SIZE 4308
#define GAMEDATA_WRITER_REPLAY_HEADER_SIZE 4348
#define GAMEDATA_WRITER_REPLAY_PACKETS 4096
#define GAMEDATA_WRITER_REPLAY_FILE_SIZE (GAMEDATA_WRITER_REPLAY_HEADER_SIZE + GAMEDATA_WRITER_REPLAY_PACKETS * 8)

// The 4,308 stored bytes of a profile.
std::vector<uint8_t> GameDataWriter_Profile(const GameDataWriterProfile& profile);
// "Game.dat": the count and the current profile as given (they may lie, for tests), then the records.
std::vector<uint8_t> GameDataWriter_GameDat(int32_t count, int32_t current,
                                            const std::vector<GameDataWriterProfile>& profiles);
// Convenience: the count is the number of records.
std::vector<uint8_t> GameDataWriter_GameDat(int32_t current, const std::vector<GameDataWriterProfile>& profiles);

// One run of a recording: an input byte held for count update steps.
struct GameDataWriterRun
{
    uint8_t input;
    uint32_t count;
};

// A replay file: header (version, header size, name, profile) and 4,096 packets, the runs first, then empty
// packets. More runs than packets is a writer error.
std::vector<uint8_t> GameDataWriter_Replay(const std::string& name, const GameDataWriterProfile& profile,
                                           const std::vector<GameDataWriterRun>& runs, uint32_t version = 4,
                                           uint32_t headerSize = GAMEDATA_WRITER_REPLAY_HEADER_SIZE);
// The file name of a replay slot in the working folder.
std::string GameDataWriter_ReplayName(int section, int slot);

struct GameDataWriterColour
{
    float r, g, b;
};

// "gamedata.ini".
struct GameDataWriterConfig
{
    std::vector<std::string> levelNames;
    GameDataWriterColour iceColours[16]; // sets 0 to 7, two entries each
    std::string language;
};
std::string GameDataWriter_GameDataIni(const GameDataWriterConfig& config);

// One level's INI file ("<level name>.ini"): [General] and [Player].
struct GameDataWriterLevel
{
    std::string filenameRink;
    std::string filenameBarrier;
    std::string filenameSky;
    std::string filenameReflection;       // "NULL" for none
    std::string filenameObjectProperties; // "NULL" for none
    std::string filenameMusic[3];
    std::string filenameLevel; // path files are named from it less its last two characters
    float planeNear = 1.0f;
    float planeFar = 1000.0f;
    float fogNear = 200.0f;
    float fogFar = 900.0f;
    int32_t collisionTableSize = 64;
    float startPosition[3] = {0.0f, 0.0f, 0.0f};
    float startRotation = 0.0f;
    int32_t objectPlacementGridCount = 0;
    std::vector<std::string> tricksAvailable; // trick names
    std::string pathType;                     // "single" or "segmented"
};
std::string GameDataWriter_LevelIni(const GameDataWriterLevel& level);

// The sample data's configuration: five levels "Scene_01" to "Scene_05", the fifth with a segmented path.
#define GAMEDATA_SAMPLE_LEVELS 5
GameDataWriterConfig GameDataWriter_SampleConfig();
GameDataWriterLevel GameDataWriter_SampleLevel(int level);
// The demo recording the sample data holds as "Intro.dat".
std::vector<GameDataWriterRun> GameDataWriter_SampleIntroRuns();

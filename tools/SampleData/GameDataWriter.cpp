/*
 * Builds the game's data files in memory, both the binary ones (profiles, the save file, replays)
 * and the text ones (the game's and the levels' settings), and writes a sample set of them.
 * GameDataWriter_Profile is the base of the binary side: the save file appends its records after
 * two header words, and a replay embeds one between its name and its input runs. The Sample
 * functions supply the values, and the step at the end passes them through the writers to disk.
 * Level names and level files both follow the "Scene_%02d" pattern, which has to stay the same in
 * the two functions that form it.
 */
#include "GameDataWriter.h"

#include "ObjectTypeWriter.h"

#include "IniWriter.h"
#include "SampleData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A slot set to -1 is written as 0xFFFFFFFF, so a profile nobody has filled in differs from one
// with prop 0 in each slot.
GameDataWriterProfile::GameDataWriterProfile()
{
    for (auto& block : props)
        for (auto& location : block)
            for (int32_t& slot : location)
                slot = -1;
}

// Little-endian on any host; the caller has to size the buffer, as offset is not checked.
static void GameDataWriter_Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[offset + i] = (uint8_t)(value >> (8 * i));
}

// The two- and three-dimensional callers pass the address of their first element and the total
// count, so rows follow one another with the last index running fastest.
static void GameDataWriter_PutArray(std::vector<uint8_t>& bytes, size_t offset, const int32_t* pValues, int count)
{
    for (int i = 0; i < count; i++)
        GameDataWriter_Put32(bytes, offset + 4 * i, (uint32_t)pValues[i]);
}

// Fields go to fixed offsets in a zeroed record, so gaps between them read as 0. The last word
// ends at 0x10D4, so GAMEDATA_WRITER_PROFILE_SIZE must be no smaller than that.
std::vector<uint8_t> GameDataWriter_Profile(const GameDataWriterProfile& p)
{
    std::vector<uint8_t> bytes(GAMEDATA_WRITER_PROFILE_SIZE, 0);
    // The name field ends where the next one starts, at 0x20. A shorter name is padded with zeros;
    // one of 32 bytes or more is cut and has no terminator.
    std::memcpy(bytes.data(), p.name.data(), p.name.size() < 32 ? p.name.size() : 32);
    GameDataWriter_Put32(bytes, 0x20, (uint32_t)p.skater);
    GameDataWriter_Put32(bytes, 0x24, (uint32_t)p.difficulty);
    GameDataWriter_Put32(bytes, 0x28, (uint32_t)p.level);
    std::memcpy(&bytes[0x2C], p.complete, 5);
    // Ends at 0x35; the two bytes after it stay 0 so that the next word starts on a multiple of
    // four.
    std::memcpy(&bytes[0x31], p.practised, 5);
    GameDataWriter_Put32(bytes, 0x38, p.heardPrompts);
    GameDataWriter_Put32(bytes, 0x3C, p.flags);
    GameDataWriter_Put32(bytes, 0x40, (uint32_t)p.mode);
    GameDataWriter_PutArray(bytes, 0x44, &p.costume[0][0], 15);
    GameDataWriter_PutArray(bytes, 0x80, p.exhibitionCostume, 3);
    GameDataWriter_PutArray(bytes, 0x8C, p.routine, 5);
    GameDataWriter_Put32(bytes, 0xA0, (uint32_t)p.exhibitionRoutine);
    GameDataWriter_PutArray(bytes, 0xA4, p.segmentTricks, 8);
    GameDataWriter_Put32(bytes, 0xC4, (uint32_t)p.iceColourSet);
    // 300 words of 4 bytes take 0x4B0, which ends exactly at 0x10B8, where the songs begin. The
    // stretch from 0xC8 up to here stays 0.
    GameDataWriter_PutArray(bytes, 0xC08, &p.props[0][0][0], 300);
    GameDataWriter_PutArray(bytes, 0x10B8, p.song, 5);
    GameDataWriter_Put32(bytes, 0x10CC, (uint32_t)p.exhibitionSong);
    GameDataWriter_Put32(bytes, 0x10D0, (uint32_t)p.replaySection);
    return bytes;
}

// The count is written as given and not compared with the number of records, so a file can
// announce more or fewer profiles than it holds. Record i starts at 8 + i *
// GAMEDATA_WRITER_PROFILE_SIZE.
std::vector<uint8_t> GameDataWriter_GameDat(int32_t count, int32_t current,
                                            const std::vector<GameDataWriterProfile>& profiles)
{
    std::vector<uint8_t> bytes(8, 0);
    GameDataWriter_Put32(bytes, 0, (uint32_t)count);
    GameDataWriter_Put32(bytes, 4, (uint32_t)current);
    for (const GameDataWriterProfile& profile : profiles)
    {
        std::vector<uint8_t> record = GameDataWriter_Profile(profile);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// Takes the count from the list, so header and records agree.
std::vector<uint8_t> GameDataWriter_GameDat(int32_t current, const std::vector<GameDataWriterProfile>& profiles)
{
    return GameDataWriter_GameDat((int32_t)profiles.size(), current, profiles);
}

std::vector<uint8_t> GameDataWriter_Replay(const std::string& name, const GameDataWriterProfile& profile,
                                           const std::vector<GameDataWriterRun>& runs, uint32_t version,
                                           uint32_t headerSize)
{
    // The file has a fixed number of run slots, and a run beyond them would be written past the
    // buffer. Too many runs end the whole program with status 1.
    if (runs.size() > GAMEDATA_WRITER_REPLAY_PACKETS)
    {
        std::fprintf(stderr, "GameDataWriter: %zu runs do not fit a replay\n", runs.size());
        std::exit(1);
    }
    // The size is the same for any number of runs; slots after the last run stay zero, with a
    // count of 0.
    std::vector<uint8_t> bytes(GAMEDATA_WRITER_REPLAY_FILE_SIZE, 0);
    GameDataWriter_Put32(bytes, 0, version);
    // Only the stored word follows the argument: the runs below are placed by the constant,
    // whatever is passed here.
    GameDataWriter_Put32(bytes, 4, headerSize);
    std::memcpy(&bytes[8], name.data(), name.size() < 32 ? name.size() : 32);
    std::vector<uint8_t> record = GameDataWriter_Profile(profile);
    // Offset 40 is the two header words plus the 32-byte name.
    std::memcpy(&bytes[40], record.data(), record.size());
    for (size_t i = 0; i < runs.size(); i++)
    {
        // A slot is the input byte, three zero bytes and the count: {0x01, 240} becomes 01 00 00
        // 00 F0 00 00 00.
        size_t offset = GAMEDATA_WRITER_REPLAY_HEADER_SIZE + 8 * i;
        bytes[offset] = runs[i].input;
        GameDataWriter_Put32(bytes, offset + 4, runs[i].count);
    }
    return bytes;
}

// Numbers are padded to two digits: section 1, slot 2 gives "Replays/REPLAY01_02.DAT".
std::string GameDataWriter_ReplayName(int section, int slot)
{
    char name[64];
    std::snprintf(name, sizeof(name), "Replays/REPLAY%02d_%02d.DAT", section, slot);
    return name;
}

static std::string GameDataWriter_Float(float value)
{
    char text[32];
    // Nine significant digits are enough to get the same float back from the text; 0.1f is written
    // as 0.100000001.
    std::snprintf(text, sizeof(text), "%.9g", (double)value);
    return text;
}

std::string GameDataWriter_GameDataIni(const GameDataWriterConfig& config)
{
    IniWriter ini;
    ini.Comment("Levels in tour order, ice colour sets and the language of the voice and sound files.");
    ini.Section("Level_Data").Key("levelNames", config.levelNames).Blank();
    // Each set takes two lines; the line after the sixteenth is passed over by the reader.
    ini.Section("Ice_Colours");
    // The same key repeats for every colour, so only the order of the lines tells which set and
    // which tint a colour belongs to.
    for (const GameDataWriterColour& colour : config.iceColours)
        ini.Key("iceColour",
                {GameDataWriter_Float(colour.r), GameDataWriter_Float(colour.g), GameDataWriter_Float(colour.b)});
    ini.Blank();
    ini.Section("Localisation").Key("language", config.language);
    return ini.Text();
}

std::string GameDataWriter_LevelIni(const GameDataWriterLevel& level)
{
    IniWriter ini;
    ini.Section("General");
    ini.Key("filenameRink", level.filenameRink);
    ini.Key("filenameBarrier", level.filenameBarrier);
    ini.Key("filenameSky", level.filenameSky);
    ini.Key("filenameReflection", level.filenameReflection);
    ini.Key("filenameObjectProperties", level.filenameObjectProperties);
    for (int i = 0; i < 3; i++)
        ini.Key("filenameMusic" + std::to_string(i), level.filenameMusic[i]);
    ini.Key("filenameLevel", level.filenameLevel);
    ini.Key("planeNear", GameDataWriter_Float(level.planeNear));
    ini.Key("planeFar", GameDataWriter_Float(level.planeFar));
    ini.Key("fogNear", GameDataWriter_Float(level.fogNear));
    ini.Key("fogFar", GameDataWriter_Float(level.fogFar));
    ini.Key("collisionTableSize", level.collisionTableSize);
    ini.Key("objectPlacementGridCount", level.objectPlacementGridCount);
    // An empty trick list or path type leaves its key out altogether instead of writing it without
    // a value.
    if (!level.tricksAvailable.empty())
        ini.Key("tricksAvailable", level.tricksAvailable);
    if (!level.pathType.empty())
        ini.Key("pathType", level.pathType);
    ini.Blank();
    ini.Section("Player");
    ini.Key("startPosition",
            {GameDataWriter_Float(level.startPosition[0]), GameDataWriter_Float(level.startPosition[1]),
             GameDataWriter_Float(level.startPosition[2])});
    ini.Key("startRotation", GameDataWriter_Float(level.startRotation));
    // The level's objects are placed from its own file.
    if (!level.filenameObjectProperties.empty())
    {
        ini.Blank();
        ini.Section("Objects");
    }
    return ini.Text();
}

GameDataWriterConfig GameDataWriter_SampleConfig()
{
    GameDataWriterConfig config;
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Scene_%02d", level + 1);
        config.levelNames.push_back(name);
    }
    // Eight sets of a light and a darker tint, in eighths so the text reads back exactly.
    for (int n = 0; n < 16; n++)
    {
        // n / 2 is the set and the parity of n picks the tint. For n = 5, set 2 in its darker
        // tint, red is 0.5 * 6 / 8 = 0.375, green 0.5 * 5 / 8 = 0.3125 and blue 0.5. Red repeats
        // after four sets, while green falls to 0 in the last.
        float shade = n % 2 == 0 ? 1.0f : 0.5f;
        config.iceColours[n] = {shade * (float)((n / 2) % 4 + 4) / 8.0f, shade * (float)(7 - n / 2) / 8.0f, shade};
    }
    config.language = "EN";
    return config;
}

// The level counts from 0 and must be below GAMEDATA_SAMPLE_LEVELS, as it indexes the trick table
// unchecked. Raising that constant calls for another row of eight names, since a row left out
// would hold null pointers.
GameDataWriterLevel GameDataWriter_SampleLevel(int level)
{
    static const char* const TRICKS[GAMEDATA_SAMPLE_LEVELS][8] = {
        {"mohawk", "spiral_01", "bunnyhop", "waltzjump", "sitspin", "spiral_02", "charlotte", "uprightspin"},
        {"spiral_02", "camelspin", "stagjump", "charlotte", "laybackspin", "mohawk", "waltzjump", "splitz"},
        {"spiral_03", "flyingsitspin", "delayedaxel", "butterfly", "combospin_01", "sitspin", "stagjump", "splitz"},
        {"russiansplitz", "flyingcamelspin", "tripletoeloop", "combospin_02", "laybackspin", "butterfly", "delayedaxel",
         "camelspin"},
        {"triplelutz", "triplesalchow", "tripleaxel", "combospin_02", "flyingcamelspin", "russiansplitz",
         "tripletoeloop", "combospin_01"}};
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "Scene_%02d", level + 1);
    std::string scene = prefix;
    GameDataWriterLevel data;
    data.filenameRink = scene + "_Rink";
    data.filenameBarrier = scene + "_Barrier";
    data.filenameSky = scene + "_Sky";
    data.filenameReflection = scene + "_Reflection";
    data.filenameObjectProperties = scene + "_ObjectProperties";
    // Files are numbered from 1 but the keys from 0: for level 0, filenameMusic0 names
    // "Scene_01_Music_01".
    for (int i = 0; i < 3; i++)
        data.filenameMusic[i] = scene + "_Music_0" + std::to_string(i + 1);
    data.filenameLevel = scene + "_Level_01";
    data.objectPlacementGridCount = 6;
    // The barrier's collision world (64 x 64 cells over the rink, its ice and boards) takes about 160 KB.
    data.collisionTableSize = 256 * 1024;
    data.startPosition[2] = -20.0f;
    data.tricksAvailable.assign(TRICKS[level], TRICKS[level] + 8);
    // The last level alone gets the segmented path.
    data.pathType = level == GAMEDATA_SAMPLE_LEVELS - 1 ? "segmented" : "single";
    return data;
}

// Each entry is an input byte and how long it is held. The counts add up to 1,624, and the number
// of entries must stay within GAMEDATA_WRITER_REPLAY_PACKETS.
std::vector<GameDataWriterRun> GameDataWriter_SampleIntroRuns()
{
    // Skate off, hold the speed, two turns and a trick press, a second speed step, then glide to the end.
    return {{0x00, 60}, {0x01, 240}, {0x00, 120}, {0x04, 90}, {0x00, 60}, {0x08, 90},
            {0x00, 60}, {0x10, 2},   {0x00, 300}, {0x01, 2},  {0x00, 600}};
}

static void GameDataWriter_WriteSample(const std::string& dataDir)
{
    GameDataWriterConfig config = GameDataWriter_SampleConfig();
    SampleData_WriteText(dataDir, "gamedata.ini", GameDataWriter_GameDataIni(config));
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
    {
        const GameDataWriterLevel sample = GameDataWriter_SampleLevel(level);
        // The file takes its name from the list just written to gamedata.ini, so an entry there
        // always has a matching level file.
        SampleData_WriteText(dataDir, config.levelNames[level] + ".ini", GameDataWriter_LevelIni(sample));
        // The level's object types: none yet, and the level file places none.
        SampleData_WriteText(dataDir, sample.filenameObjectProperties + ".ini", ObjectTypeWriter_Text({}));
    }
    // This step only creates the directory; the introduction's replay goes beside it, into the
    // data directory itself.
    SampleData_MakeDir(dataDir + "/Replays");
    // Fields not set here keep their defaults, among them the -1 in the prop slots.
    GameDataWriterProfile demo;
    demo.name = "Intro";
    demo.mode = 1;
    std::vector<uint8_t> intro = GameDataWriter_Replay("Intro", demo, GameDataWriter_SampleIntroRuns());
    SampleData_WriteFile(dataDir, "Intro.dat", intro.data(), intro.size());
}
SAMPLE_DATA_STEP("gamedata.ini", GameDataWriter_WriteSample);

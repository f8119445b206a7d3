// Writes the fuzzers' starting corpora from the fixture writers: MakeFuzzSeeds <corpus folder>.
#include "ArchiveWriter.h"
#include "BytePairCorpus.h"
#include "BytePairPacker.h"
#include "GameDataWriter.h"
#include "IniWriter.h"
#include "SampleData.h"
#include "TranslationWriter.h"

#include <cstdio>
#include <string>
#include <vector>

static std::vector<uint8_t> Seeds_Text(size_t size)
{
    std::vector<uint8_t> bytes(size);
    const char* pWords = "skate glide spin jump land ";
    for (size_t i = 0; i < size; i++)
        bytes[i] = (uint8_t)pWords[(i * 3 / 2) % 27];
    return bytes;
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeFuzzSeeds <corpus folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    int n = 0;
    for (int form :
         {BYTEPAIR_PACK_BEST, BYTEPAIR_PACK_STORED, BYTEPAIR_PACK_BITMAP, BYTEPAIR_PACK_RUNLENGTH, BYTEPAIR_PACK_PLAIN})
    {
        std::vector<uint8_t> data = Seeds_Text(300 + 700 * (size_t)n);
        std::vector<uint8_t> packed = BytePairPacker_Pack(data, form, 512);
        // The fuzzer reads the decoded size, halved, from the first two bytes.
        std::vector<uint8_t> seed = {(uint8_t)((data.size() / 2) & 0xFF), (uint8_t)((data.size() / 2) >> 8)};
        seed.insert(seed.end(), packed.begin(), packed.end());
        SampleData_WriteFile(dir, "BytePair_fuzz/seed" + std::to_string(n++), seed.data(), seed.size());
    }

    // Realistic members of each kind, and one that barely packs.
    for (int kind = 0; kind < BYTEPAIR_CORPUS_KINDS; kind++)
    {
        std::vector<uint8_t> data = BytePairCorpus_Make(kind, 3000 + 1000 * (size_t)kind);
        std::vector<uint8_t> packed = BytePairPacker_Pack(data);
        std::vector<uint8_t> seed = {(uint8_t)((data.size() / 2) & 0xFF), (uint8_t)((data.size() / 2) >> 8)};
        seed.insert(seed.end(), packed.begin(), packed.end());
        SampleData_WriteFile(dir, "BytePair_fuzz/seed" + std::to_string(n++), seed.data(), seed.size());
    }
    {
        std::vector<uint8_t> data;
        std::vector<uint8_t> packed = BytePairPacker_TightMember(2, 16, 2, BYTEPAIR_PACK_BITMAP, 3, &data);
        std::vector<uint8_t> seed = {(uint8_t)((data.size() / 2) & 0xFF), (uint8_t)((data.size() / 2) >> 8)};
        seed.insert(seed.end(), packed.begin(), packed.end());
        SampleData_WriteFile(dir, "BytePair_fuzz/seed" + std::to_string(n++), seed.data(), seed.size());
    }

    ArchiveWriter archive;
    archive.AddStored("gamedata.ini", "[Level_Data]\r\nlevelNames = a, b\r\n");
    archive.AddPacked("level_01.ini", Seeds_Text(3000));
    archive.AddStored("_first", "x");
    archive.AddRaw("hidden", {1, 2, 3}, 3, 0);
    archive.SetOffset("hidden", -1);
    archive.SetDirectoryCount(1);
    std::vector<uint8_t> bytes = archive.Build();
    SampleData_WriteFile(dir, "Archive_fuzz/seed0", bytes.data(), bytes.size());

    IniWriter ini;
    ini.Comment("seed").Section("Level_Data").Key("levelNames", {"a", "b", "c"}).Key("on", "TRUE");
    ini.Line("name Skater // comment").Key("speed", {"1.5", "2e3", "-4"}).Line("[S] k a=b, c\tD");
    SampleData_WriteText(dir, "TyndoIni_fuzz/seed0", ini.Text());
    SampleData_WriteText(dir, "TyndoIni_fuzz/seed1", IniWriter("\r").Section("A").Key("x", 1).Text());

    // The game's own files as the sample data holds them, and a few profiles of every kind of choice.
    std::vector<GameDataWriterProfile> profiles(3);
    profiles[0].name = "Anna";
    profiles[1].name = "A name that fills all 32 bytes..";
    profiles[1].replaySection = 4;
    profiles[1].mode = 2;
    profiles[1].complete[0] = profiles[1].complete[2] = 1;
    profiles[2].name = "Cleo";
    profiles[2].replaySection = 1;
    profiles[2].props[1][2][3] = 7;
    std::vector<uint8_t> gameDat = GameDataWriter_GameDat(1, profiles);
    SampleData_WriteFile(dir, "GameDat_fuzz/seed0", gameDat.data(), gameDat.size());
    gameDat = GameDataWriter_GameDat(0, {profiles[0]});
    SampleData_WriteFile(dir, "GameDat_fuzz/seed1", gameDat.data(), gameDat.size());
    std::vector<uint8_t> replay = GameDataWriter_Replay("Jump", profiles[1], GameDataWriter_SampleIntroRuns());
    SampleData_WriteFile(dir, "Replay_fuzz/seed0", replay.data(), replay.size());
    replay.resize(GAMEDATA_WRITER_REPLAY_HEADER_SIZE + 800);
    SampleData_WriteFile(dir, "Replay_fuzz/seed1", replay.data(), replay.size());
    GameDataWriterConfig config = GameDataWriter_SampleConfig();
    SampleData_WriteText(dir, "GameDataIni_fuzz/seed0", GameDataWriter_GameDataIni(config));
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
        SampleData_WriteText(dir, "LevelIni_fuzz/seed" + std::to_string(level),
                             GameDataWriter_LevelIni(GameDataWriter_SampleLevel(level)));
    // Folder trees: files beside folders, a name in two letter cases, a long name, a link.
    std::vector<uint8_t> tree = {2,   4,   'a', '.', 'i', 'n', 7,   1,   0,   3,   's', 'u',
                                 'b', 2,   4,   'A', '.', 'I', 'N', 9,   2,   2,   40,  'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    tree.insert(tree.end(), 30, 'y');
    tree.insert(tree.end(), {5, 0, 1, 4, 3, 'l', 'n', 'k', 0, 1, 2, 1, 'z', 200, 3, 7, 1, 2});
    SampleData_WriteFile(dir, "LooseFiles_fuzz/seed0", tree.data(), tree.size());

    SampleData_WriteText(dir, "Translation_fuzz/seed0", TranslationWriter_SampleEnglish());
    TranslationWriter translation("\n");
    translation.String("A", "one").Section("PS2").String("B", "two").Section("xbox").StringAt("C", 5, "five");
    translation.Comment("note").Line("D").Section("").Line("E\xA9text");
    SampleData_WriteText(dir, "Translation_fuzz/seed1", translation.Text());
    return 0;
}

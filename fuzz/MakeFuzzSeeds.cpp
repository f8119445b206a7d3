// Writes the fuzzers' starting corpora from the fixture writers: MakeFuzzSeeds <corpus folder>.
#include "AnimScriptWriter.h"
#include "AnimWriter.h"
#include "ArchiveWriter.h"
#include "BytePairCorpus.h"
#include "BytePairPacker.h"
#include "GameDataWriter.h"
#include "ImageWriter.h"
#include "IniWriter.h"
#include "PathFileWriter.h"
#include "SampleData.h"
#include "TranslationWriter.h"
#include "VNAnimScript.h"

#include <cstdio>
#include <string>
#include <vector>

// Builds small sample files in memory with the fixture writers and saves each in the corpus
// subfolder of the fuzzer that reads it. The groups in main stand alone, apart from the profiles,
// which serve both the save files and the replay, and the running counters that number the seeds.
// Some seeds are well formed, while others are cut short or hold odd values, so that fuzzing
// starts near the edge cases too. Seeds_Text supplies repeatable filler by stepping through a
// phrase one and a half characters per byte: bytes 0 to 4 take characters 0, 1, 3, 4 and 6, giving
// "skteg".
static std::vector<uint8_t> Seeds_Text(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The phrase is 27 characters long with its last space, and the modulus below must change with
    // it.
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
    // Runs on through all three BytePair groups, so that no seed overwrites an earlier one.
    int n = 0;
    for (int form :
         {BYTEPAIR_PACK_BEST, BYTEPAIR_PACK_STORED, BYTEPAIR_PACK_BITMAP, BYTEPAIR_PACK_RUNLENGTH, BYTEPAIR_PACK_PLAIN})
    {
        // n goes up once per form, so the sizes are 300, 1000, 1700, 2400 and 3100. All are even,
        // since halving an odd size would lose a byte.
        std::vector<uint8_t> data = Seeds_Text(300 + 700 * (size_t)n);
        std::vector<uint8_t> packed = BytePairPacker_Pack(data, form, 512);
        // The fuzzer reads the decoded size, halved, from the first two bytes.
        std::vector<uint8_t> seed = {(uint8_t)((data.size() / 2) & 0xFF), (uint8_t)((data.size() / 2) >> 8)};
        // The size goes low byte first: 1000 halves to 500, or 0x01F4, and is stored as F4 01
        // ahead of the packed bytes.
        seed.insert(seed.end(), packed.begin(), packed.end());
        SampleData_WriteFile(dir, "BytePair_fuzz/seed" + std::to_string(n++), seed.data(), seed.size());
    }

    // Realistic members of each kind, and one that barely packs.
    for (int kind = 0; kind < BYTEPAIR_CORPUS_KINDS; kind++)
    {
        std::vector<uint8_t> data = BytePairCorpus_Make(kind, 3000 + 1000 * (size_t)kind);
        std::vector<uint8_t> packed = BytePairPacker_Pack(data);
        // Two bytes hold a halved size of at most 65535, so a member of 131072 bytes or more would
        // not fit this prefix.
        std::vector<uint8_t> seed = {(uint8_t)((data.size() / 2) & 0xFF), (uint8_t)((data.size() / 2) >> 8)};
        seed.insert(seed.end(), packed.begin(), packed.end());
        SampleData_WriteFile(dir, "BytePair_fuzz/seed" + std::to_string(n++), seed.data(), seed.size());
    }
    {
        std::vector<uint8_t> data;
        // The decoded bytes come back through the last argument, so the size prefix can only be
        // built after this call.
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
    // Four members were added, so a count of 1 disagrees with them on purpose. Both overrides have
    // to come before Build.
    archive.SetDirectoryCount(1);
    std::vector<uint8_t> bytes = archive.Build();
    SampleData_WriteFile(dir, "Archive_fuzz/seed0", bytes.data(), bytes.size());

    IniWriter ini;
    ini.Comment("seed").Section("Level_Data").Key("levelNames", {"a", "b", "c"}).Key("on", "TRUE");
    // Raw lines bring in forms that the Key calls do not: a key with no equals sign, a trailing
    // comment, and a section, keys, a comma and a tab all on one line.
    ini.Line("name Skater // comment").Key("speed", {"1.5", "2e3", "-4"}).Line("[S] k a=b, c\tD");
    SampleData_WriteText(dir, "TyndoIni_fuzz/seed0", ini.Text());
    SampleData_WriteText(dir, "TyndoIni_fuzz/seed1", IniWriter("\r").Section("A").Key("x", 1).Text());

    // The game's own files as the sample data holds them, and a few profiles of every kind of choice.
    std::vector<GameDataWriterProfile> profiles(3);
    profiles[0].name = "Anna";
    // Exactly 32 characters, which leaves a 32-byte field no room for a terminating NUL.
    profiles[1].name = "A name that fills all 32 bytes..";
    // Loaded profiles must be on different replay sections, so this one gets 4 and the next gets
    // 1.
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
    // Keeps the header and exactly 800 bytes after it: a longer recording is cut off there, and a
    // shorter one would be padded with zeros. The full replay has to be saved before this.
    replay.resize(GAMEDATA_WRITER_REPLAY_HEADER_SIZE + 800);
    SampleData_WriteFile(dir, "Replay_fuzz/seed1", replay.data(), replay.size());
    GameDataWriterConfig config = GameDataWriter_SampleConfig();
    SampleData_WriteText(dir, "GameDataIni_fuzz/seed0", GameDataWriter_GameDataIni(config));
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
        SampleData_WriteText(dir, "LevelIni_fuzz/seed" + std::to_string(level),
                             GameDataWriter_LevelIni(GameDataWriter_SampleLevel(level)));
    SampleData_WriteText(dir, "SkatingPath_fuzz/seed0", PathFileWriter_Path(PathFileWriter_SampleDemo().path));
    SampleData_WriteText(dir, "SkatingPath_fuzz/seed1",
                         PathFileWriter_Path(PathFileWriter_SampleSegment(4, 2, 3).path));
    // Folder trees: files beside folders, a name in two letter cases, a long name, a link.
    std::vector<uint8_t> tree = {2,   4,   'a', '.', 'i', 'n', 7,   1,   0,   3,   's', 'u',
                                 'b', 2,   4,   'A', '.', 'I', 'N', 9,   2,   2,   40,  'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // The tree reader takes an entry's first byte modulo 5: 0 opens a folder, 1 goes back up, 4
    // makes a link, and 2 or 3 writes a file. A name starts with its length modulo 64, so adding
    // or removing one byte shifts the meaning of all that follow.
    tree.insert(tree.end(), 30, 'y');
    tree.insert(tree.end(), {5, 0, 1, 4, 3, 'l', 'n', 'k', 0, 1, 2, 1, 'z', 200, 3, 7, 1, 2});
    SampleData_WriteFile(dir, "LooseFiles_fuzz/seed0", tree.data(), tree.size());

    SampleData_WriteText(dir, "Translation_fuzz/seed0", TranslationWriter_SampleEnglish());
    TranslationWriter translation("\n");
    translation.String("A", "one").Section("PS2").String("B", "two").Section("xbox").StringAt("C", 5, "five");
    // The lone byte A9 is not valid UTF-8. The "t" after it is no hex digit, so it ends the
    // escape.
    translation.Comment("note").Line("D").Section("").Line("E\xA9text");
    SampleData_WriteText(dir, "Translation_fuzz/seed1", translation.Text());

    AnimWriter anm;
    anm.nmbrOfFrames = 12;
    anm.nodes.push_back({{0, 1, 0}, -1, {AnimWriter_Key(0), AnimWriter_TurnKey(5, 0, 1, 0, 1.5f), AnimWriter_Key(11)}});
    // Two keys share the number 6, which leaves a gap of zero between neighbours that a reader
    // must not divide by.
    anm.nodes.push_back({{0, 2, 0}, 0, {AnimWriter_Key(0), AnimWriter_Key(6), AnimWriter_Key(6)}});
    anm.defs = {{"walk", 2, 0, 5, 1}, {"stand", 1, 6, 11, 0}};
    std::vector<uint8_t> anmBytes = anm.Build();
    SampleData_WriteFile(dir, "Animation_fuzz/seed0", anmBytes.data(), anmBytes.size());

    AnimScriptDesc script = {"skater.mdl",
                             "skater.anm",
                             {{"walk", VNANIM_CYCLE_LOOP, {{0, 4, 1, {{"step", 2, 2}}}, {5, 9, 2, {}}}},
                              {"still", VNANIM_CYCLE_STOP, {}},
                              {"bounce", VNANIM_CYCLE_REBOUND, {{0, 3, -1, {{"up", 0, 3}}}}}}};
    // The first byte picks the form: odd ".was", even ".bad".
    std::vector<uint8_t> was = AnimScriptWriter_Was(script);
    // The form byte goes in front of the finished script, so it is not part of the ".was" data
    // itself.
    was.insert(was.begin(), 1);
    SampleData_WriteFile(dir, "VNAnimScript_fuzz/seed0", was.data(), was.size());
    SampleData_WriteText(dir, "VNAnimScript_fuzz/seed1", "\x02" + AnimScriptWriter_Bad(script));

    // Pictures: true colour of both depths and row orders, colour-mapped with both entry sizes, an ID field.
    TgaWriterImage picture;
    picture.width = 3;
    picture.height = 2;
    // One value per pixel, so the count must equal width times height, here 3 by 2.
    picture.pixels = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu, 0x00000000u, 0x12345678u};
    picture.id = "seed";
    // Numbers both picture groups: the true-colour loops write seeds 0 to 3 and the colour-mapped
    // loop writes 4 and 5.
    int nmbrOfPictures = 0;
    for (int depth : {24, 32})
        for (bool bTopFirst : {false, true})
        {
            picture.pixelDepth = depth;
            picture.bTopFirst = bTopFirst;
            const std::vector<uint8_t> tga = TgaWriter_Write(picture);
            SampleData_WriteFile(dir, "Image_fuzz/seed" + std::to_string(nmbrOfPictures++), tga.data(), tga.size());
        }
    TgaWriterImage mapped;
    mapped.width = 2;
    mapped.height = 2;
    mapped.pixelDepth = 8;
    // Type 1 is TGA's uncompressed colour-mapped kind, in which each pixel is an index into the
    // palette.
    mapped.imageType = 1;
    mapped.palette = {0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u};
    // Four indices for 2 by 2 pixels, each below the palette's three entries. Index 0 is used
    // twice.
    mapped.indices = {0, 1, 2, 0};
    for (int entrySize : {24, 32})
    {
        mapped.colourMapEntrySize = entrySize;
        const std::vector<uint8_t> tga = TgaWriter_Write(mapped);
        SampleData_WriteFile(dir, "Image_fuzz/seed" + std::to_string(nmbrOfPictures++), tga.data(), tga.size());
    }
    return 0;
}

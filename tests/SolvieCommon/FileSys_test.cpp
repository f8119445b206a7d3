/*
 * Exercises lookup and loading over loose files and two archives. Apart from the name comparison,
 * the tests write files into a DataScratch, call Start so that FileSys opens the archives and
 * indexes the loose files, then query by name. What is changed after Start goes unnoticed by the
 * index, which several tests rely on. A name is sought among the loose files first, then in the
 * patch archive, then in the data archive. Failed loads end the process, so EXPECT_EXIT runs them
 * in a child process and the parent's state stays as it was.
 */
#include "FileSys.h"

#include "ArchiveWriter.h"
#include "BytePairPacker.h"
#include "DataScratch.h"
#include "File.h"
#include "Heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static std::vector<uint8_t> FileSysTest_Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The 14-character phrase repeats, which gives the packer something to shorten, and the
    // letters shift by 0, 1 or 2 in turn for each 700 bytes: byte 0 is 's', byte 700 is 's' + 1,
    // byte 1400 is 's' + 2 and byte 2100 is 's' again.
    for (size_t i = 0; i < size; i++)
        bytes[i] = (uint8_t)("skate the ice "[i % 14] + (i / 700) % 3);
    return bytes;
}

TEST(FileSys, LooseFileBeatsTheArchives)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    // gamedata.ini is in both archives and twice among the loose files, patched.ini is in both
    // archives and only_data.ini is in one, so each name tests a different step of the lookup
    // order.
    ArchiveWriter data, patch;
    data.AddStored("gamedata.ini", "from data");
    data.AddStored("only_data.ini", "data only");
    patch.AddStored("gamedata.ini", "from patch");
    patch.AddStored("patched.ini", "patch copy");
    data.AddStored("patched.ini", "data copy");
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    ASSERT_TRUE(patch.Write("Patch_PC.vfa"));
    scratch.Write("levels/deep/gamedata.ini", "deep loose");
    scratch.Write("other/gamedata.ini", "loose copy");
    scratch.Start();

    EXPECT_EQ(DataScratch_Load("gamedata.ini"), "loose copy"); // the shorter folder path wins
    EXPECT_EQ(DataScratch_Load("patched.ini"), "patch copy");
    EXPECT_EQ(DataScratch_Load("only_data.ini"), "data only");
    int32 length = 0;
    EXPECT_TRUE(FileSys_Exists("GAMEDATA.INI", &length));
    EXPECT_EQ(length, 10);
    EXPECT_TRUE(FileSys_Exists("Only_Data.INI", &length));
    EXPECT_EQ(length, 9);
    EXPECT_EQ(DataScratch_Load("ONLY_DATA.ini"), "data only");
    EXPECT_FALSE(FileSys_Exists("nothere.ini", &length));
}

TEST(FileSys, ArchiveNamesAreFoundWithoutRegardToCase)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    ArchiveWriter data;
    data.AddStored("a.txt", "in the data archive");
    ASSERT_TRUE(data.Write("DATA_pc.VFA"));
    scratch.Start();
    // A handle of 0 or more means the archive is open; -1 means it is absent.
    EXPECT_GE(FileSys_GetDataArchive()->handle, 0);
    EXPECT_EQ(FileSys_GetPatchArchive()->handle, -1);
    EXPECT_EQ(DataScratch_Load("a.txt"), "in the data archive");
}

TEST(FileSys, BinarySearchFollowsTheFoldedByteOrder)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    // Added out of order and in mixed case. Folded, the table order is 0zero, _first, a[x, a_b,
    // a_c, aab, b, b_2, m.mdl, zeta, zz, ~tilde. Folding to upper case would put aab before a_b
    // instead, as 'A' is 0x41 and '_' is 0x5F, and a binary search that disagrees with the order
    // of the table can miss entries.
    const char* names[] = {"_first", "a_b", "aab", "a_c", "A[x", "Zeta", "zz", "b", "B_2", "~tilde", "0zero", "m.mdl"};
    ArchiveWriter data;
    for (const char* pName : names)
        data.AddStored(pName, std::string("content of ") + pName);
    data.SetDirectoryCount(2);
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    scratch.Start();
    FileSysArchive* pArchive = FileSys_GetDataArchive();
    ASSERT_EQ(pArchive->nmbrOfEntries, 12);
    EXPECT_EQ(pArchive->nmbrOfDirs, 2);
    // "_" (0x5F) sorts before the letters once they are folded to lower case.
    EXPECT_STREQ(pArchive->pEntries[0].name, "0zero");
    EXPECT_STREQ(pArchive->pEntries[1].name, "_first");
    EXPECT_STREQ(pArchive->pEntries[2].name, "A[x");
    EXPECT_STREQ(pArchive->pEntries[3].name, "a_b");
    for (int32 i = 0; i < pArchive->nmbrOfEntries; i++)
    {
        EXPECT_EQ(pArchive->pEntries[i].work[0], 0u);
        EXPECT_EQ(pArchive->pEntries[i].work[1], 0u);
    }
    for (const char* pName : names)
    {
        SCOPED_TRACE(pName);
        // Looking up all twelve names makes the search end at every position of the table, both
        // ends included.
        FileSysEntry* pEntry = FileSys_FindEntry(pArchive, pName);
        ASSERT_NE(pEntry, nullptr);
        EXPECT_STREQ(pEntry->name, pName);
        EXPECT_EQ(DataScratch_Load(pName), std::string("content of ") + pName);
    }
    // a_d would belong between a_c and aab, so the search has to end in a gap; the empty name
    // would sort before the first entry.
    EXPECT_EQ(FileSys_FindEntry(pArchive, "a_d"), nullptr);
    EXPECT_EQ(FileSys_FindEntry(pArchive, ""), nullptr);
}

TEST(FileSys, NegativeOffsetCountsAsAbsent)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    ArchiveWriter data, patch;
    patch.AddStored("hidden.ini", "patch");
    patch.AddStored("shadowed.ini", "patch");
    // The entry stays in the directory with its name intact, but the negative offset hides it.
    // hidden.ini has no other copy and so does not exist, while shadowed.ini falls through to the
    // data archive.
    patch.SetOffset("hidden.ini", -1);
    patch.SetOffset("shadowed.ini", -100);
    data.AddStored("shadowed.ini", "data");
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    ASSERT_TRUE(patch.Write("Patch_PC.vfa"));
    scratch.Start();
    EXPECT_EQ(FileSys_FindEntry(FileSys_GetPatchArchive(), "hidden.ini"), nullptr);
    EXPECT_FALSE(FileSys_Exists("hidden.ini", NULL));
    EXPECT_EQ(DataScratch_Load("shadowed.ini"), "data");
}

TEST(FileSys, StoredAndPackedMembersLoadExactly)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    std::vector<uint8_t> big = FileSysTest_Pattern(9000);
    ArchiveWriter data;
    data.AddStored("stored.bin", big);
    // A packed length of 0 means that the bytes are stored as they are.
    data.AddRaw("zero_packed_length.bin", big, (int32)big.size(), 0);
    data.AddPacked("best.bin", big);
    data.AddPacked("bitmap.bin", big, BYTEPAIR_PACK_BITMAP);
    data.AddPacked("runlength.bin", big, BYTEPAIR_PACK_RUNLENGTH);
    data.AddPacked("plain.bin", big, BYTEPAIR_PACK_PLAIN);
    // 9,000 bytes need five packets of at most 2,048 decoded bytes, each with a 4-byte header,
    // which gives 9,000 + 20 = 9,020 bytes.
    data.AddPacked("stored_packets.bin", big, BYTEPAIR_PACK_STORED);
    data.AddStored("empty.bin", std::vector<uint8_t>());
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    scratch.Start();
    for (const char* pName : {"stored.bin", "zero_packed_length.bin", "best.bin", "bitmap.bin", "runlength.bin"})
    {
        SCOPED_TRACE(pName);
        int32 length = -1;
        // With no buffer passed, FileSys_Load allocates the block and the caller has to release it
        // with Heap_MemFree.
        uint8* pData = (uint8*)FileSys_Load(pName, &length, NULL, -1);
        ASSERT_EQ(length, (int32)big.size());
        EXPECT_EQ(std::memcmp(pData, big.data(), big.size()), 0);
        Heap_MemFree(pData);
    }
    // Stored and plain packets are larger than their data (headers), so such members cannot decode in place.
    EXPECT_EXIT(DataScratch_Load("stored_packets.bin"), ::testing::ExitedWithCode(1),
                "packed size 9020 is above its size 9000");
    EXPECT_EXIT(DataScratch_Load("plain.bin"), ::testing::ExitedWithCode(1), "File plain.bin");
    // Packed into a caller's buffer sized from FileSys_Exists.
    int32 length = 0;
    ASSERT_TRUE(FileSys_Exists("best.bin", &length));
    std::vector<uint8_t> buffer((size_t)length);
    int32 loaded = -1;
    // A size of -1 states no limit of its own: the buffer is then taken to hold as many bytes as
    // FileSys_Exists reports, so it must not be smaller than that.
    EXPECT_EQ(FileSys_Load("best.bin", &loaded, buffer.data(), -1), buffer.data());
    EXPECT_EQ(loaded, length);
    EXPECT_EQ(buffer, big);
    // A zero-length member loads as an empty block.
    int32 emptyLength = -1;
    void* pEmpty = FileSys_Load("empty.bin", &emptyLength, NULL, -1);
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(emptyLength, 0);
    Heap_MemFree(pEmpty);
}

// Appends the two counts that end an archive, entries first, each as four little-endian bytes: 2
// and 0 become 02 00 00 00 00 00 00 00. The vector is passed by value, so the caller's own copy is
// unchanged.
static std::vector<uint8_t> FileSysTest_Trailer(std::vector<uint8_t> bytes, uint32_t nEntries, uint32_t nDirs)
{
    for (uint32_t word : {nEntries, nDirs})
        for (int i = 0; i < 4; i++)
            bytes.push_back((uint8_t)(word >> (8 * i)));
    return bytes;
}

TEST(FileSys, ArchiveTablesThatDoNotFitMakeTheArchiveAbsent)
{
    std::vector<uint8_t> good = []
    {
        ArchiveWriter writer;
        writer.AddStored("a.txt", "abc");
        return writer.Build();
    }();
    // The 64 zero bytes are all the room there is for the tables. The counts are signed, so
    // 0xFFFFFFFF is -1, and a negative count would pass a plain test that the table is no larger
    // than the file. The large positive counts pass a sign test, but multiplied by the size of a
    // record they can wrap in 32 bits to a small number that seems to fit.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool bPresent;
    } cases[] = {
        {"well formed", good, true},
        {"no entries at all", FileSysTest_Trailer({}, 0, 0), true},
        {"empty file", {}, false},
        {"shorter than the counts", {1, 0, 0}, false},
        {"entries past the start", FileSysTest_Trailer(std::vector<uint8_t>(64), 2, 0), false},
        {"directories past the start", FileSysTest_Trailer(std::vector<uint8_t>(64), 1, 1), false},
        {"negative entry count", FileSysTest_Trailer(std::vector<uint8_t>(64), 0xFFFFFFFFu, 0), false},
        {"negative directory count", FileSysTest_Trailer(std::vector<uint8_t>(64), 1, 0x80000000u), false},
        {"counts that overflow 32 bits", FileSysTest_Trailer(std::vector<uint8_t>(64), 0x04000001u, 0x01000000u),
         false},
        {"huge entry count", FileSysTest_Trailer(std::vector<uint8_t>(64), 0x7FFFFFFFu, 0x7FFFFFFFu), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DataScratch scratch;
        ASSERT_TRUE(scratch.Ok());
        scratch.Write("Data_PC.vfa", c.bytes);
        scratch.Start();
        EXPECT_EQ(FileSys_GetDataArchive()->handle >= 0, c.bPresent);
        // The well-formed archive holds a.txt. The one with no entries is just its 8 count bytes:
        // present, but without the member.
        EXPECT_EQ(FileSys_Exists("a.txt", NULL), c.bPresent && c.bytes.size() > 8);
        // The lookup has to accept an absent archive too and return null for it.
        EXPECT_EQ(FileSys_FindEntry(FileSys_GetDataArchive(), "x"), nullptr);
    }
}

TEST(FileSys, EntriesWhoseDataLiesOutsideTheFileAreAbsent)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    ArchiveWriter data;
    data.AddStored("fine.bin", "0123456789");
    // AddRaw takes the size and then the packed size as claimed, whatever the data really holds.
    // packed_too_long.bin has a fitting size of 3, so it is the packed size that puts it outside
    // the file.
    data.AddRaw("too_long.bin", DataScratch_Bytes("abc"), 0x7FFFFF00, 0);
    data.AddRaw("packed_too_long.bin", DataScratch_Bytes("abc"), 3, 0x7FFFFF00);
    data.AddRaw("negative_length.bin", DataScratch_Bytes("abc"), -5, 0);
    data.AddRaw("negative_packed.bin", DataScratch_Bytes("abc"), 3, -1);
    // The limit is 512 decoded bytes for each packed byte: 8 packed bytes may claim 4,096 but not
    // 4,097. The accepted member is looked up but not loaded, as its bytes are not real packets.
    data.AddRaw("claims_too_much.bin", DataScratch_Bytes("12345678"), 8 * 512 + 1, 8);
    data.AddRaw("claims_the_most.bin", DataScratch_Bytes("12345678"), 8 * 512, 8);
    data.AddStored("far_offset.bin", "abc");
    data.SetOffset("far_offset.bin", 0x7FFFFFF0);
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    scratch.Start();
    FileSysArchive* pArchive = FileSys_GetDataArchive();
    EXPECT_NE(FileSys_FindEntry(pArchive, "fine.bin"), nullptr);
    EXPECT_NE(FileSys_FindEntry(pArchive, "claims_the_most.bin"), nullptr);
    for (const char* pName : {"too_long.bin", "packed_too_long.bin", "negative_length.bin", "negative_packed.bin",
                              "far_offset.bin", "claims_too_much.bin"})
    {
        SCOPED_TRACE(pName);
        EXPECT_EQ(FileSys_FindEntry(pArchive, pName), nullptr);
        EXPECT_FALSE(FileSys_Exists(pName, NULL));
    }
}

TEST(FileSys, NamesCompareWithinTheir32Bytes)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    std::string full(32, 'n'); // fills the field: no terminator in the file
    ArchiveWriter data;
    data.AddStored(full, "full");
    data.AddStored("short", "short");
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    scratch.Start();
    EXPECT_EQ(DataScratch_Load(full.c_str()), "full");
    // One character more or one fewer than the 32 in the field must not match: the comparison has
    // to stop at the end of the field without taking a longer name or a prefix for the same one.
    EXPECT_FALSE(FileSys_Exists((full + "x").c_str(), NULL));
    EXPECT_FALSE(FileSys_Exists(full.substr(0, 31).c_str(), NULL));
    EXPECT_TRUE(FileSys_Exists("SHORT", NULL));
}

TEST(FileSys, DamagedPackedMemberIsAFatalCheckNamingTheFile)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    std::vector<uint8_t> packed = BytePairPacker_Pack(FileSysTest_Pattern(3000), BYTEPAIR_PACK_BITMAP);
    std::vector<uint8_t> unmarked = packed;
    // Clears the last-packet mark of the final packet: the member has no last packet.
    size_t at = 0;
    while (true)
    {
        // A packet starts with a 4-byte little-endian header. Bit 30 marks the last packet, and
        // the low 14 bits give the distance from this header to the next.
        uint32_t header =
            unmarked[at] | (unmarked[at + 1] << 8) | (unmarked[at + 2] << 16) | ((uint32_t)unmarked[at + 3] << 24);
        if (header & 0x40000000u)
        {
            // Bit 30 is bit 6 of the fourth byte, since 30 - 24 = 6. Masking with 0xBF clears it
            // and keeps the other seven bits.
            unmarked[at + 3] &= 0xBF;
            break;
        }
        at += header & 0x3FFF;
    }
    ArchiveWriter data;
    data.AddRaw("unmarked.bin", unmarked, 3000, (int32)unmarked.size());
    // The directory says 2,999 bytes while the packets decode to 3,000, so the damage shows in the
    // total and not in a packet.
    data.AddRaw("wrong_total.bin", packed, 2999, (int32)packed.size());
    data.AddRaw("packed_above_size.bin", packed, 16, (int32)packed.size());
    // A packet that claims more than 2,048 decoded bytes is the decoder's own check.
    std::vector<uint8_t> oversized = BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, {'a'}, 1, false);
    // The two packets claim 1 + 2,049 = 2,050 bytes, the size given to AddRaw below, and the
    // packed size is far smaller. The checks on total and packed size therefore have nothing to
    // object to, and the packet's own length is what fails.
    std::vector<uint8_t> bigPacket = BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, {'b', 'c'}, 2049, true);
    oversized.insert(oversized.end(), bigPacket.begin(), bigPacket.end());
    data.AddRaw("oversized.bin", oversized, 2050, (int32)oversized.size());
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    scratch.Start();
    struct Case
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"unmarked.bin", "File unmarked\\.bin: damaged packed data in Data_PC\\.vfa"},
        {"wrong_total.bin", "File wrong_total\\.bin: damaged packed data in Data_PC\\.vfa"},
        {"packed_above_size.bin", "File packed_above_size\\.bin: packed size [0-9]+ is above its size 16"},
        {"oversized.bin", "decompressedLength <= BYTEPAIR_PACKET_SIZE.*Oversized packet"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(DataScratch_Load(c.name), ::testing::ExitedWithCode(1), c.message) << c.name;
}

TEST(FileSys, NamesCompareByFoldingOnlyAsciiLetters)
{
    struct Case
    {
        const char* a;
        const char* b;
        int32 n; // 0: the whole names
        int sign;
    } cases[] = {
        {"Ingame", "INGAME", 0, 0}, {"_a", "aa", 0, -1}, // "_" sorts before the letters
        {"\xc9", "\xe9", 0, -1},                         // other bytes are compared as they are
        {"abc", "ab", 0, 1},        {"-DebugModeCamera", "-DEBUGMODE", 10, 0},
        {"ab", "AC", 1, 0},         {"a", "ab", 2, -1},
    };
    for (const Case& c : cases)
    {
        // A limit ends the comparison early: 10 characters cover -DEBUGMODE, so the Camera that
        // follows is ignored, and "ab" equals "AC" at 1. A name that ends within the limit still
        // sorts first, as "a" does before "ab" at 2.
        int32 order = c.n ? FileSys_CompareNamesN(c.a, c.b, c.n) : FileSys_CompareNames(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so that the test depends on its sign and not on its
        // size.
        EXPECT_EQ(c.sign, (order > 0) - (order < 0)) << c.a << " " << c.b;
    }
}

TEST(FileSys, MissingFileIsAFatalCheck)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Start();
    // A name that is found nowhere ends the process instead of returning null, so a caller that
    // can do without the file has to ask FileSys_Exists first.
    EXPECT_EXIT(FileSys_Load("nothere.ini", NULL, NULL, -1), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(false\\).*File not found: nothere.ini");
}

TEST(FileSys, MemberLargerThanTheCallersBufferIsAFatalCheck)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    ArchiveWriter data;
    data.AddStored("ten.bin", "0123456789");
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    scratch.Start();
    char buffer[10];
    // The fourth argument is the size of the buffer in bytes. A size of 4 is refused for the
    // 10-byte member rather than filled with part of it, while exactly 10 is accepted below.
    EXPECT_EXIT(FileSys_Load("ten.bin", NULL, buffer, 4), ::testing::ExitedWithCode(1),
                "4 bytes allocated for file ten.bin \\(10 bytes\\)");
    int32 length = 0;
    EXPECT_EQ(FileSys_Load("ten.bin", &length, buffer, 10), buffer);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
}

TEST(FileSys, LooseFileThatChangedStaysWithinTheBuffer)
{
    const struct
    {
        const char* what;
        const char* before;
        const char* after;
        const char* loaded; // into a buffer sized from the index
    } cases[] = {
        {"grew", "0123456789", "0123456789abcdefghij", "0123456789"},
        {"shrank", "0123456789", "0123", "0123"},
        {"emptied", "0123456789", "", ""},
        {"unchanged", "0123456789", "0123456789", "0123456789"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DataScratch scratch;
        ASSERT_TRUE(scratch.Ok());
        scratch.Write("changes.txt", c.before);
        scratch.Start();
        // Written after Start, so the index still has the old size and FileSys_Exists reports 10
        // in all four cases.
        scratch.Write("changes.txt", c.after);
        int32 length = 0;
        ASSERT_TRUE(FileSys_Exists("changes.txt", &length));
        ASSERT_EQ(length, (int32)std::strlen(c.before));
        std::vector<char> buffer((size_t)length); // a write past it shows under AddressSanitizer
        int32 loaded = -1;
        EXPECT_EQ(FileSys_Load("changes.txt", &loaded, buffer.data(), -1), buffer.data());
        // The loaded count is what was read, not the size in the index: 4 for the file that
        // shrank, 10 of the 20 bytes for the one that grew. std::max keeps a negative count from
        // turning into a huge string length.
        EXPECT_EQ(std::string(buffer.data(), (size_t)std::max(loaded, 0)), c.loaded);
        // Without a buffer the file is read as it is now.
        EXPECT_EQ(DataScratch_Load("changes.txt"), c.after);
    }
}

TEST(FileSys, LooseFileThatVanishedFallsBackOnlyWhenTheMemberFits)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    ArchiveWriter data;
    data.AddStored("small.txt", "tiny");
    data.AddStored("large.txt", "much larger than the loose copy was");
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    scratch.Write("small.txt", "loose small copy");
    scratch.Write("large.txt", "loose");
    scratch.Start();
    // Deleting the files after Start leaves them in the index, so FileSys_Exists goes on reporting
    // their 16 and 5 bytes.
    ASSERT_EQ(unlink("small.txt"), 0);
    ASSERT_EQ(unlink("large.txt"), 0);

    int32 length = 0;
    ASSERT_TRUE(FileSys_Exists("small.txt", &length));
    std::vector<char> buffer((size_t)length);
    int32 loaded = 0;
    // The 4-byte archive copy fits the 16-byte buffer and takes the place of the deleted file. The
    // caller has to use the loaded count, as fewer bytes arrive than FileSys_Exists reported.
    FileSys_Load("small.txt", &loaded, buffer.data(), -1);
    EXPECT_EQ(loaded, 4);
    EXPECT_EQ(std::string(buffer.data(), 4), "tiny");

    ASSERT_TRUE(FileSys_Exists("large.txt", &length));
    ASSERT_EQ(length, 5);
    std::vector<char> small((size_t)length);
    // The archive copy has 35 bytes and the buffer 5, the size reported for the deleted file, so
    // the load has to stop instead of writing past the end.
    EXPECT_EXIT(FileSys_Load("large.txt", NULL, small.data(), -1), ::testing::ExitedWithCode(1),
                "5 bytes allocated for file large.txt \\(35 bytes\\)");
    // Without a buffer the archive copy serves.
    EXPECT_EQ(DataScratch_Load("large.txt"), "much larger than the loose copy was");
}

TEST(FileSys, ZeroLengthLooseFileLoadsAsEmpty)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("empty.ini", "");
    scratch.Start();
    int32 length = -1;
    EXPECT_TRUE(FileSys_Exists("empty.ini", &length));
    EXPECT_EQ(length, 0);
    // Even 0 bytes give a block that is not null, so emptiness shows in the length alone and the
    // block still has to be freed.
    void* pData = FileSys_Load("empty.ini", &length, NULL, -1);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(length, 0);
    Heap_MemFree(pData);
}

TEST(FileSys, HooksAreReplacedAndReturned)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("loose.txt", "loose");
    scratch.Start();
    // The setter returns the hook it replaces. Start has left the loose-file loader in place, so
    // this call returns that, and the next one returns the NULL set here.
    EXPECT_EQ(FileSys_SetLoadHook(NULL), &System_LoadLooseFile);
    EXPECT_EQ(FileSys_SetLoadHook(System_LoadLooseFile), nullptr);
    FileMonitor_Init();
    // The monitor's hook is read by swapping in NULL, so it must be put back before the next load,
    // or the loose file would not be reached.
    FileSysLoadHook monitor = FileSys_SetLoadHook(NULL);
    EXPECT_NE(monitor, &System_LoadLooseFile);
    FileSys_SetLoadHook(monitor);
    EXPECT_EQ(DataScratch_Load("loose.txt"), "loose"); // passes through to the loose-file loader
    FileMonitor_Deinit();
    // The value returned here shows that FileMonitor_Deinit has put the loose-file loader back.
    EXPECT_EQ(FileSys_SetLoadHook(System_LoadLooseFile), &System_LoadLooseFile);
    EXPECT_EQ(FileSys_SetExistsHook(NULL), &System_LooseFileExists);
    EXPECT_FALSE(FileSys_Exists("loose.txt", NULL)); // no hook, no archive
}

TEST(FileSys, ShortReadOfAMemberIsAFatalCheck)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    ArchiveWriter data;
    data.AddStored("member.bin", FileSysTest_Pattern(4000));
    ASSERT_TRUE(data.Write("Data_PC.vfa"));
    scratch.Start();
    // The archive stays open for the whole run: a file cut short since it was opened reads short.
    ASSERT_EQ(truncate("Data_PC.vfa", 100), 0);
    // The directory was read at Start, so the lookup still succeeds. It is the read of the
    // member's 4,000 bytes that comes up short, as the file now ends at byte 100.
    EXPECT_EXIT(DataScratch_Load("member.bin"), ::testing::ExitedWithCode(1),
                "File member.bin: short read from Data_PC.vfa");
}

/*
 * Reads back the bytes that the archive writer and the byte pair packer return and compares them
 * with layouts worked out by hand. One little-endian word helper serves both, so directory entries
 * and packet headers are checked as raw bytes, not through the writers' own types. The archive
 * test adds entries, builds once and then steps through the directory; the packet test steps from
 * header to header until one carries the last mark. Packed data is never decoded here: sizes,
 * forms and flags are what is compared.
 */
#include "ArchiveWriter.h"

#include "BytePairPacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

static uint32_t ArchiveWriterTest_Word(const std::vector<uint8_t>& bytes, size_t at)
{
    // The cast matters for the top byte: a uint8_t promotes to int, and 0x80 or more shifted by 24
    // would reach the sign bit. The caller must leave four bytes from "at" on.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | ((uint32_t)bytes[at + 3] << 24);
}

TEST(ArchiveWriter, WritesDataThenSortedEntriesDirectoriesAndCounts)
{
    ArchiveWriter writer;
    writer.AddStored("Zed.txt", "zz");
    writer.AddStored("_under.txt", "u");
    writer.AddStored("alpha.txt", "aaa");
    writer.AddRaw("packed.bin", {1, 2, 3, 4, 5}, 40, 5);
    // Replaces only the offset in the entry. The two data bytes are still written and counted in
    // dataSize, where they would otherwise sit at offset 9.
    writer.SetOffset("Zed.txt", -7);
    writer.SetDirectoryCount(1);
    std::vector<uint8_t> bytes = writer.Build();

    const size_t dataSize = 2 + 1 + 3 + 5;
    // 11 data bytes, four 64-byte entries, 256 bytes more and the two closing counts: 531.
    ASSERT_EQ(bytes.size(), dataSize + 4 * 64 + 256 + 8);
    EXPECT_EQ(ArchiveWriterTest_Word(bytes, bytes.size() - 8), 4u);
    EXPECT_EQ(ArchiveWriterTest_Word(bytes, bytes.size() - 4), 1u);
    // "_" (0x5F) before the letters folded to lower case; "Zed" folds to "zed", after "packed".
    const struct
    {
        const char* name;
        uint32_t length, packedLength;
        int32_t offset;
    } expected[] = {
        {"_under.txt", 1, 0, 0},
        {"alpha.txt", 3, 0, 1},
        {"packed.bin", 40, 5, 4},
        {"Zed.txt", 2, 0, -7},
    };
    for (size_t i = 0; i < 4; i++)
    {
        SCOPED_TRACE(expected[i].name);
        size_t entry = dataSize + i * 64;
        EXPECT_STREQ((const char*)&bytes[entry], expected[i].name);
        EXPECT_EQ(ArchiveWriterTest_Word(bytes, entry + 36), expected[i].length);
        EXPECT_EQ(ArchiveWriterTest_Word(bytes, entry + 40), expected[i].packedLength);
        EXPECT_EQ((int32_t)ArchiveWriterTest_Word(bytes, entry + 44), expected[i].offset);
    }
    // "alpha.txt" was added third, yet its data follows the single byte of "_under.txt", at offset
    // 1.
    EXPECT_EQ(std::string((const char*)&bytes[1], 3), "aaa"); // data in table order
}

TEST(ArchiveWriter, NameOrderFoldsOnlyAToZWithin32Bytes)
{
    // Folding to upper case would turn this round: 'A' is 0x41, below '_' at 0x5F, while 'a' is
    // 0x61.
    EXPECT_TRUE(ArchiveWriter_NameLess("_a", "a"));
    EXPECT_TRUE(ArchiveWriter_NameLess("A[", "a_")); // '[' 0x5B before '_' 0x5F
    EXPECT_FALSE(ArchiveWriter_NameLess("ABC", "abc"));
    EXPECT_FALSE(ArchiveWriter_NameLess("abc", "ABC"));
    EXPECT_TRUE(ArchiveWriter_NameLess("abc", "abd"));
    EXPECT_TRUE(ArchiveWriter_NameLess("\x7F", "\x80")); // unsigned bytes
    std::string a(32, 'x'), b(32, 'x');
    EXPECT_FALSE(ArchiveWriter_NameLess(a + "1", b + "2")); // equal within the field
}

TEST(BytePairPacker, PacketsHoldAtMost2048DecodedBytesAndMarkTheLast)
{
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)("abcab"[i % 5]);
    for (size_t packetSize : {2048u, 700u})
    {
        SCOPED_TRACE(packetSize);
        std::vector<uint8_t> packed = BytePairPacker_Pack(data, BYTEPAIR_PACK_BEST, packetSize);
        size_t at = 0, decoded = 0, packets = 0;
        bool last = false;
        while (!last)
        {
            ASSERT_LE(at + 4, packed.size());
            uint32_t header = ArchiveWriterTest_Word(packed, at);
            // The low 14 bits give the packet's length with its own four header bytes, so adding
            // it lands on the next header. The next 14 bits give the decoded length, bits 28 and
            // 29 the form, bit 30 the last mark.
            size_t length = header & 0x3FFF;
            size_t decodedLength = (header >> 14) & 0x3FFF;
            last = (header & 0x40000000u) != 0;
            EXPECT_EQ(header & 0x80000000u, 0u);
            EXPECT_LE(decodedLength, packetSize);
            EXPECT_GE(length, 4u);
            at += length;
            decoded += decodedLength;
            packets++;
        }
        EXPECT_EQ(at, packed.size());
        EXPECT_EQ(decoded, data.size());
        // Rounded up: 5000 bytes make 3 packets of 2048 or 8 of 700.
        EXPECT_EQ(packets, (data.size() + packetSize - 1) / packetSize);
    }
}

TEST(BytePairPacker, BestFormStoresWhatDoesNotPack)
{
    std::vector<uint8_t> noise(2048);
    uint32_t seed = 1;
    for (uint8_t& byte : noise)
    {
        // A fixed seed gives the same noise on each run, so the stored result can be expected
        // exactly: 2048 bytes and one header, 2052.
        seed = seed * 214013u + 2531011u;
        byte = (uint8_t)(seed >> 16);
    }
    std::vector<uint8_t> packed = BytePairPacker_Pack(noise);
    ASSERT_EQ(packed.size(), noise.size() + 4);
    EXPECT_EQ((ArchiveWriterTest_Word(packed, 0) >> 28) & 3, (uint32_t)BYTEPAIR_PACK_STORED);
    std::vector<uint8_t> repeated(2048, 'q');
    std::vector<uint8_t> small = BytePairPacker_Pack(repeated);
    EXPECT_LT(small.size(), 200u);
    EXPECT_NE((ArchiveWriterTest_Word(small, 0) >> 28) & 3, (uint32_t)BYTEPAIR_PACK_STORED);
}

/*
 * Checks the byte-pair decoder against packets built by the packer or laid out by hand. A member
 * is a chain of packets, each a 4-byte header with its packet length, decoded length, form and
 * last-packet flag, then a pair table where the form has one, then the coded bytes. The tests
 * begin with the single forms and whole round trips, go on to decoding in place, where input and
 * output share one buffer, and then to malformed members. The last test compares the decoder with
 * a reference loop on packets that were deliberately damaged. Fixtures come from fixed generators,
 * so a failing case can be repeated.
 */
#include "BytePair.h"

#include "BytePairCorpus.h"
#include "BytePairPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

static Bytes BytePairTest_Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Decodes into a fresh buffer of exactly `size` bytes (so AddressSanitizer sees any write past it).
static bool BytePairTest_Decode(const Bytes& packed, size_t size, Bytes* pOut)
{
    // The copy gives the source an allocation of its own size too, so a read past the packed bytes
    // shows up as well, whatever spare capacity the caller's vector had.
    Bytes source(packed);
    // The fill is not zero, so that a byte the decoder leaves unwritten is unlikely to pass for a
    // decoded one.
    pOut->assign(size, 0xEE);
    return BytePair_Decode(source.data(), (int32)source.size(), size ? pOut->data() : NULL, (int32)size);
}

// Pseudo-random bytes: a fixed generator keeps the fixture the same on every run.
static Bytes BytePairTest_Noise(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; i++)
    {
        // The multiplication wraps modulo 2^32. Bits 16 to 23 are used because the low bits of
        // such a generator repeat after short periods. From seed 7 the first state is 7 * 214013 +
        // 2531011 = 4029102, which gives the byte 61.
        seed = seed * 214013u + 2531011u;
        bytes[i] = (uint8_t)(seed >> 16);
    }
    return bytes;
}

// Text with many repeated pairs, so that it packs well. The index i * 7 / 5 runs 0, 1, 2, 4, 5, 7
// and so on, leaving out two letters of every seven. The text has 52 characters, so the result
// repeats after 260 bytes, where the index is 364 = 7 * 52.
static Bytes BytePairTest_Repetitive(size_t size)
{
    Bytes bytes(size);
    const char* pWords = "the skater glides across the ice; the skater spins. ";
    size_t wordsLength = std::strlen(pWords);
    for (size_t i = 0; i < size; i++)
        bytes[i] = (uint8_t)pWords[(i * 7 / 5) % wordsLength];
    return bytes;
}

TEST(BytePair, StoredPacketDecodesUnchanged)
{
    Bytes data = BytePairTest_Text("plain bytes, stored as they are");
    Bytes packet = BytePairPacker_Packet(BYTEPAIR_PACK_STORED, {}, data, (uint32_t)data.size(), true);
    Bytes out;
    ASSERT_TRUE(BytePairTest_Decode(packet, data.size(), &out));
    EXPECT_EQ(out, data);
}

// Either half of a pair may itself be a code, and its expansion must be complete before the bytes
// that follow it. Both table forms carry the same pairs and must give the same text.
TEST(BytePair, NestedPairExpandsDepthFirst)
{
    // 1 -> (2, 'c'), 2 -> ('a', 3), 3 -> ('b', 'b'): code 1 gives "abbc".
    std::vector<BytePairCode> pairs = {{1, 2, 'c'}, {2, 'a', 3}, {3, 'b', 'b'}};
    for (int form : {BYTEPAIR_PACK_BITMAP, BYTEPAIR_PACK_RUNLENGTH})
    {
        SCOPED_TRACE(form);
        // The decoded length is 1 for 'x', 4 for code 1 ("abbc"), 3 for code 2 ("abb") and 1 for
        // 'y', 9 in all.
        Bytes packet = BytePairPacker_Packet(form, pairs, {'x', 1, 2, 'y'}, 9, true);
        Bytes out;
        ASSERT_TRUE(BytePairTest_Decode(packet, 9, &out));
        EXPECT_EQ(std::string(out.begin(), out.end()), "xabbcabby");
    }
}

TEST(BytePair, RunLengthTableSkipsThenPairs)
{
    // 0x85 skips codes 0 to 4; 0x02 gives codes 5 and 6 the two pairs that follow.
    Bytes table = {0x85, 0x02, 'a', 'b', 'c', 'd', 0xFF, 0xFF};
    // Room for the header, which can be filled in once the table and coded bytes are there,
    // because it holds the length of the whole packet: 4 + 8 + 5 = 17.
    Bytes packet = {0, 0, 0, 0};
    packet.insert(packet.end(), table.begin(), table.end());
    Bytes coded = {0, 5, 4, 6, 7};
    packet.insert(packet.end(), coded.begin(), coded.end());
    uint32_t header = BytePairPacker_Header((uint32_t)packet.size(), 7, BYTEPAIR_PACK_RUNLENGTH, true);
    std::memcpy(packet.data(), &header, 4);
    Bytes out;
    ASSERT_TRUE(BytePairTest_Decode(packet, 7, &out));
    EXPECT_EQ(out, (Bytes{0, 'a', 'b', 4, 'c', 'd', 7}));
    // The packer writes the same table for the same pairs.
    EXPECT_EQ(BytePairPacker_RunLengthTable({{5, 'a', 'b'}, {6, 'c', 'd'}}),
              (Bytes{0x85, 0x02, 'a', 'b', 'c', 'd', 0xFF, 0xFA}));
}

// This form has no pair table, so even the lowest and highest byte values must come out as
// themselves.
TEST(BytePair, PlainFormCopiesEveryCodedByte)
{
    Bytes data = {0, 1, 2, 255, 254};
    Bytes packet = BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, data, 5, true);
    Bytes out;
    ASSERT_TRUE(BytePairTest_Decode(packet, 5, &out));
    EXPECT_EQ(out, data);
}

// The place of a packet's output follows from the decoded lengths claimed before it, not from the
// bytes really produced. The claims, 6 + 2, also have to add up to the destination size of 8.
TEST(BytePair, ShortPacketKeepsTheNextPacketsPlace)
{
    // The first packet claims 6 decoded bytes but gives 3; the second still starts at byte 6.
    Bytes first = BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, {'a', 'b', 'c'}, 6, false);
    Bytes second = BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, {'d', 'e'}, 2, true);
    Bytes packed = first;
    packed.insert(packed.end(), second.begin(), second.end());
    Bytes out;
    ASSERT_TRUE(BytePairTest_Decode(packed, 8, &out));
    // Bytes 3 to 5 are not compared, since no coded byte gives them a value.
    EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "abc");
    EXPECT_EQ(std::string(out.begin() + 6, out.end()), "de");
}

// The sizes lie on both sides of the 2048-byte packet limit, where the packer has to start another
// packet. Empty input must still pack to a packet, because a member of no bytes at all is rejected
// as malformed.
TEST(BytePair, PackerRoundTripsInEveryForm)
{
    const struct
    {
        const char* what;
        Bytes data;
    } inputs[] = {
        {"empty", {}},
        {"one byte", {42}},
        {"one packet less one", BytePairTest_Repetitive(2047)},
        {"exactly one packet", BytePairTest_Repetitive(2048)},
        {"one packet and a byte", BytePairTest_Repetitive(2049)},
        {"many packets", BytePairTest_Repetitive(20000)},
        {"noise", BytePairTest_Noise(5000, 7)},
        {"one value", Bytes(3000, 'z')},
        {"every value",
         []
         {
             // Every byte value occurs within a single packet, so no value is free to serve as a
             // code for a pair.
             Bytes all(512);
             for (size_t i = 0; i < all.size(); i++)
                 all[i] = (uint8_t)i;
             return all;
         }()},
    };
    for (const auto& input : inputs)
    {
        for (int form : {BYTEPAIR_PACK_BEST, BYTEPAIR_PACK_STORED, BYTEPAIR_PACK_BITMAP, BYTEPAIR_PACK_RUNLENGTH,
                         BYTEPAIR_PACK_PLAIN})
        {
            SCOPED_TRACE(std::string(input.what) + " form " + std::to_string(form));
            Bytes packed = BytePairPacker_Pack(input.data, form);
            Bytes out;
            ASSERT_TRUE(BytePairTest_Decode(packed, input.data.size(), &out));
            EXPECT_EQ(out, input.data);
        }
    }
    // Round trips alone would also pass if the packer never made a pair, so the size is checked
    // too.
    EXPECT_LT(BytePairPacker_Pack(BytePairTest_Repetitive(20000)).size(), 20000u / 2);
}

// The packed bytes start at the front of the buffer that also receives the output. What matters is
// whether the output catches up with unread input. Suppose the two noise packets at the end take
// 2048 + 4 bytes each: set against the end of a 16384-byte buffer, they would begin at 16384 -
// 4104 = 12280, yet the output before them reaches 12288.
TEST(BytePair, InPlaceDecodeMakesATemporaryBlockOnlyWhenNeeded)
{
    const struct
    {
        const char* what;
        Bytes data;
        int form;
        bool bTemp;
    } cases[] = {
        // Packets that pack well: the output never reaches the unread input.
        {"packs well", BytePairTest_Repetitive(16384), BYTEPAIR_PACK_BEST, false},
        // First packets that barely pack, the rest well: the early output stays below the input.
        {"first packets barely pack",
         []
         {
             Bytes data = BytePairTest_Noise(4096, 3);
             Bytes tail = BytePairTest_Repetitive(12288);
             data.insert(data.end(), tail.begin(), tail.end());
             return data;
         }(),
         BYTEPAIR_PACK_BEST, false},
        // Last packets larger than what they decode to: the output would overtake the input, so the rest of
        // the input moves to a temporary block.
        {"last packets do not pack",
         []
         {
             Bytes data = BytePairTest_Repetitive(12288);
             Bytes tail = BytePairTest_Noise(4096, 5);
             data.insert(data.end(), tail.begin(), tail.end());
             return data;
         }(),
         BYTEPAIR_PACK_BEST, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes packed = BytePairPacker_Pack(c.data, c.form);
        // The buffer has only the decoded size, so a larger packed member would overrun it in the
        // copy below.
        ASSERT_LE(packed.size(), c.data.size());
        Bytes buffer(c.data.size(), 0);
        std::memcpy(buffer.data(), packed.data(), packed.size());
        // The counter runs on across decodes, so the test compares its change and not its value.
        int32 before = BytePair_GetNmbrOfTempBlocks();
        ASSERT_TRUE(BytePair_Decode(buffer.data(), (int32)packed.size(), buffer.data(), (int32)buffer.size()));
        EXPECT_EQ(buffer, c.data);
        EXPECT_EQ(BytePair_GetNmbrOfTempBlocks() - before, c.bTemp ? 1 : 0);
    }
}

static Bytes BytePairTest_Join(const std::vector<Bytes>& parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Replaces the first four bytes, so the packet must have at least that many. It is taken by value,
// which leaves the caller's packet as it was.
static Bytes BytePairTest_WithHeader(Bytes packet, uint32_t header)
{
    std::memcpy(packet.data(), &header, 4);
    return packet;
}

// Each member breaks one rule of the format and must give false, both into a separate buffer and
// in place, without hanging or writing outside the destination.
TEST(BytePair, MalformedMembersGiveFalse)
{
    Bytes good = BytePairPacker_Pack(BytePairTest_Repetitive(3000), BYTEPAIR_PACK_BITMAP);
    Bytes abc = BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, {'a', 'b', 'c'}, 3, true);
    Bytes bitmapTruncated = BytePairPacker_Packet(BYTEPAIR_PACK_BITMAP, {{1, 'a', 'b'}}, {1}, 2, true);
    // Leaves the header and 20 bytes, which end inside the bitmap. The header is rewritten to the
    // new length, so that the packet still fits its member and the table itself is what fails.
    bitmapTruncated.resize(4 + 20);
    bitmapTruncated = BytePairTest_WithHeader(bitmapTruncated, BytePairPacker_Header(24, 2, 1, true));
    // With no coded bytes the packet ends with its table, so dropping one byte cuts the second
    // pair in half.
    Bytes pairsTruncated = BytePairPacker_Packet(BYTEPAIR_PACK_BITMAP, {{1, 'a', 'b'}, {2, 'c', 'd'}}, {}, 4, true);
    pairsTruncated.resize(pairsTruncated.size() - 1);
    pairsTruncated =
        BytePairTest_WithHeader(pairsTruncated, BytePairPacker_Header((uint32_t)pairsTruncated.size(), 4, 1, true));
    // Some cases by their numbers: two uses of pair 1 give 4 bytes where 3 are claimed; pair 1 and
    // 16 plain bytes give 18 where 17 are claimed; skips of 127 + 127 followed by 3 pairs reach
    // code 256. A pair holding itself first expands forever without giving a byte, so the output
    // limit alone cannot end it, whereas one holding itself second gives 'a' again and again until
    // the output is full.
    const struct
    {
        const char* what;
        Bytes packed;
        int32 size;
    } cases[] = {
        {"nothing", {}, 0},
        {"less than a header", {1, 2, 3}, 3},
        {"packet length 0", BytePairTest_WithHeader({0, 0, 0, 0, 'a'}, BytePairPacker_Header(0, 1, 3, true)), 1},
        {"packet length below 4", BytePairTest_WithHeader({0, 0, 0, 0, 'a'}, BytePairPacker_Header(3, 1, 3, true)), 1},
        {"packet past the member", BytePairTest_WithHeader(abc, BytePairPacker_Header(50, 3, 3, true)), 3},
        {"no last packet", BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, {'a', 'b', 'c'}, 3, false), 3},
        {"no last packet after good ones",
         BytePairTest_Join(
             {BytePairPacker_Packet(3, {}, {'a'}, 1, false), BytePairPacker_Packet(3, {}, {'b'}, 1, false)}),
         2},
        {"decodes past its length", BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, {'a', 'b', 'c'}, 2, true), 2},
        {"pair decodes past its length", BytePairPacker_Packet(BYTEPAIR_PACK_BITMAP, {{1, 'a', 'b'}}, {1, 1}, 3, true),
         3},
        {"pair decodes past its length, plain bytes after it",
         BytePairPacker_Packet(BYTEPAIR_PACK_BITMAP, {{1, 'a', 'b'}}, BytePairTest_Join({{1}, Bytes(16, 'x')}), 17,
                               true),
         17},
        {"total below the destination", abc, 4},
        {"total above the destination", abc, 2},
        {"stored copy past its packet",
         BytePairTest_WithHeader({0, 0, 0, 0, 'a', 'b'}, BytePairPacker_Header(6, 5, 0, true)), 5},
        {"bitmap past its packet", bitmapTruncated, 2},
        {"pairs past their packet", pairsTruncated, 4},
        {"run-length controls past their packet",
         BytePairTest_WithHeader({0, 0, 0, 0, 0x85, 0x01, 'a', 'b'}, BytePairPacker_Header(8, 2, 2, true)), 2},
        {"run-length pairs past their packet",
         BytePairTest_WithHeader({0, 0, 0, 0, 0x02, 'a', 'b', 'c'}, BytePairPacker_Header(8, 2, 2, true)), 2},
        {"run past code 255",
         BytePairTest_WithHeader({0, 0, 0, 0, 0xFF, 0xFF, 0x03, 1, 1, 2, 2, 3, 3, 9},
                                 BytePairPacker_Header(14, 1, 2, true)),
         1},
        {"pair holding itself first", BytePairPacker_Packet(BYTEPAIR_PACK_BITMAP, {{1, 1, 'a'}}, {1}, 100, true), 100},
        {"pair holding itself second", BytePairPacker_Packet(BYTEPAIR_PACK_BITMAP, {{1, 'a', 1}}, {1}, 2048, true),
         2048},
        {"two pairs holding each other",
         BytePairPacker_Packet(BYTEPAIR_PACK_RUNLENGTH, {{1, 2, 2}, {2, 1, 1}}, {1}, 2048, true), 2048},
        {"good member, wrong size", good, 2999},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes out;
        EXPECT_FALSE(BytePairTest_Decode(c.packed, (size_t)c.size, &out));
        // In place as well, in a buffer of the given size (or of the packed size when that is larger).
        Bytes buffer(std::max(c.packed.size(), (size_t)c.size) + 1, 0);
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!c.packed.empty())
            std::memcpy(buffer.data(), c.packed.data(), c.packed.size());
        EXPECT_FALSE(BytePair_Decode(buffer.data(), (int32)c.packed.size(), buffer.data(), c.size));
    }
    Bytes out;
    // The same member decodes with its true size, so its failure in the table comes from the size
    // 2999 alone.
    EXPECT_TRUE(BytePairTest_Decode(good, 3000, &out));
}

// The stored form adds a header and saves nothing: 100 bytes become 104. The buffer holds all 104,
// so the refusal comes from the sizes passed in and not from a lack of storage.
TEST(BytePair, PackedSizeAboveTheDecodedSizeCannotDecodeInPlace)
{
    Bytes data = BytePairTest_Noise(100, 9);
    Bytes packed = BytePairPacker_Pack(data, BYTEPAIR_PACK_STORED);
    ASSERT_GT(packed.size(), data.size());
    Bytes buffer(packed);
    EXPECT_FALSE(BytePair_Decode(buffer.data(), (int32)packed.size(), buffer.data(), (int32)data.size()));
    Bytes out;
    EXPECT_TRUE(BytePairTest_Decode(packed, data.size(), &out)); // different buffers: fine
    EXPECT_EQ(out, data);
}

// A claimed length above the packet limit ends the process instead of giving false. Each
// EXPECT_EXIT runs its statement in a child process and matches the message on its error output,
// so the test itself carries on.
TEST(BytePair, OversizedPacketIsTheDecodersFatalCheck)
{
    const char* pCheck = "decompressedLength <= BYTEPAIR_PACKET_SIZE.*Oversized packet";
    Bytes packet = BytePairTest_WithHeader(Bytes(8, 0), BytePairPacker_Header(8, 2049, 3, true));
    Bytes out(4096);
    EXPECT_EXIT(BytePair_DecodePacket(packet.data(), (int32)packet.size(), out.data(), (int32)out.size()),
                ::testing::ExitedWithCode(1), pCheck);
    // A whole member holding such a packet after a good one, decoded apart and in place.
    Bytes member = BytePairTest_Join({BytePairPacker_Packet(BYTEPAIR_PACK_PLAIN, {}, {'a'}, 1, false), packet});
    // The destination matches the sum of both claimed lengths, so a wrong total cannot be what
    // stops the decode.
    const int32 size = 1 + 2049;
    EXPECT_EXIT(BytePairTest_Decode(member, (size_t)size, &out), ::testing::ExitedWithCode(1), pCheck);
    Bytes buffer((size_t)size, 0);
    std::memcpy(buffer.data(), member.data(), member.size());
    EXPECT_EXIT(BytePair_Decode(buffer.data(), (int32)member.size(), buffer.data(), size), ::testing::ExitedWithCode(1),
                pCheck);
}

TEST(BytePair, InPlaceDecodeOfPoorlyPackingPacketsKeepsTheUnreadInput)
{
    // Each packet decodes to at most a few bytes more than it takes, so that in place its output runs up
    // against its own unread bytes: blocks copied near them would destroy them.
    const struct
    {
        const char* what;
        int nmbrOfPairs;
        int form;
    } tables[] = {
        {"few pairs, bitmap", 8, BYTEPAIR_PACK_BITMAP},
        {"few pairs, run-length", 20, BYTEPAIR_PACK_RUNLENGTH},
        {"many pairs, bitmap", 120, BYTEPAIR_PACK_BITMAP},
        {"many pairs, run-length", 200, BYTEPAIR_PACK_RUNLENGTH},
    };
    for (const auto& table : tables)
    {
        // The spare bytes are all the room there is between output and input: over four packets,
        // spare 1 leaves 4 bytes in the whole buffer, and spare 0 leaves none, so the packed
        // member fills it completely.
        for (int spare : {0, 1, 15, 16, 17, 40})
        {
            SCOPED_TRACE(std::string(table.what) + ", spare " + std::to_string(spare));
            Bytes data;
            Bytes packed = BytePairPacker_TightMember(4, table.nmbrOfPairs, spare, table.form, 11 + spare, &data);
            // Confirms that the fixture really is this tight; with more room the in-place decode
            // would prove little.
            ASSERT_EQ(packed.size() + 4 * (size_t)spare, data.size());
            Bytes buffer(data.size(), 0);
            std::memcpy(buffer.data(), packed.data(), packed.size());
            int32 before = BytePair_GetNmbrOfTempBlocks();
            ASSERT_TRUE(BytePair_Decode(buffer.data(), (int32)packed.size(), buffer.data(), (int32)buffer.size()));
            EXPECT_EQ(buffer, data);
            // No temporary block may be made, so the right result has to come from decoding within
            // the shared buffer.
            EXPECT_EQ(BytePair_GetNmbrOfTempBlocks(), before);
            Bytes out;
            ASSERT_TRUE(BytePairTest_Decode(packed, data.size(), &out));
            EXPECT_EQ(out, data);
        }
    }
}

// One packet decoded by BytePair_DecodePacket and by the reference loop: apart (with guard bytes on both sides
// of the output, which neither may touch) and in place as a member decode lays it out (the packet ending
// where its output does). Both must give the same answer, and when it is true the same bytes.
static void BytePairTest_ExpectAsReference(const Bytes& packet)
{
    int32 packetLength, decodedLength, form;
    bool bLast;
    // Packets with an unreadable header are passed over, and so are those above the packet limit,
    // which would end the process at the decoder's fatal check.
    if (!BytePair_ReadHeader(packet.data(), (int32)packet.size(), &packetLength, &decodedLength, &form, &bLast) ||
        decodedLength > BYTEPAIR_PACKET_SIZE)
        return;
    const size_t guard = 32;
    Bytes fast(guard + (size_t)decodedLength + guard, 0xEE), exact(fast);
    bool bFast = BytePair_DecodePacket(packet.data(), (int32)packet.size(), fast.data() + guard, decodedLength);
    bool bExact = BytePair_DecodePacketExact(packet.data(), (int32)packet.size(), exact.data() + guard, decodedLength);
    ASSERT_EQ(bFast, bExact);
    EXPECT_EQ(Bytes(fast.begin(), fast.begin() + guard), Bytes(guard, 0xEE));
    EXPECT_EQ(Bytes(fast.end() - guard, fast.end()), Bytes(guard, 0xEE));
    // After a failure the two may have stopped at different points, so their partial output is not
    // compared. The guard bytes above are checked either way.
    if (bFast)
    {
        EXPECT_EQ(fast, exact);
    }

    // A packet longer than its output would have to begin before the start of the buffer.
    if (packetLength > decodedLength)
        return;
    Bytes inPlace((size_t)decodedLength, 0);
    // A packet of 20 bytes that decodes to 30 lies at bytes 10 to 29, while its output grows from
    // byte 0 towards it.
    std::memcpy(inPlace.data() + decodedLength - packetLength, packet.data(), (size_t)packetLength);
    // Each decoder needs its own copy, because decoding overwrites the packet it reads. The copy
    // must be taken before the first decode.
    Bytes inPlaceExact(inPlace);
    const uint8* pFrom = inPlace.data() + decodedLength - packetLength;
    bFast = BytePair_DecodePacket(pFrom, packetLength, inPlace.data(), decodedLength);
    pFrom = inPlaceExact.data() + decodedLength - packetLength;
    bExact = BytePair_DecodePacketExact(pFrom, packetLength, inPlaceExact.data(), decodedLength);
    ASSERT_EQ(bFast, bExact);
    if (bFast)
    {
        EXPECT_EQ(inPlace, inPlaceExact);
    }
}

// The packets of a member, each cut out with its own bytes.
static std::vector<Bytes> BytePairTest_Packets(const Bytes& member)
{
    std::vector<Bytes> packets;
    size_t at = 0;
    for (;;)
    {
        int32 packetLength, decodedLength, form;
        bool bLast;
        if (!BytePair_ReadHeader(member.data() + at, (int32)(member.size() - at), &packetLength, &decodedLength, &form,
                                 &bLast))
            return packets;
        packets.emplace_back(member.begin() + (long)at, member.begin() + (long)at + packetLength);
        at += (size_t)packetLength;
        if (bLast)
            return packets;
    }
}

// Whether a damaged packet decodes is left open: the damage may well leave it valid. The test asks
// only that the decoder and the reference loop agree, which also covers damage whose outcome
// nobody worked out by hand.
TEST(BytePair, DecodesAsTheReferenceLoopOnDamagedPackets)
{
    std::vector<Bytes> packets;
    for (int kind = 0; kind < BYTEPAIR_CORPUS_KINDS; kind++)
    {
        for (int form : {BYTEPAIR_PACK_BEST, BYTEPAIR_PACK_BITMAP, BYTEPAIR_PACK_RUNLENGTH, BYTEPAIR_PACK_PLAIN})
        {
            // Each sample is 4096 bytes, twice the packet limit, so it gives at least two packets.
            for (const Bytes& packet : BytePairTest_Packets(BytePairPacker_Pack(BytePairCorpus_Make(kind, 4096), form)))
                packets.push_back(packet);
        }
    }
    Bytes data;
    for (const Bytes& packet :
         BytePairTest_Packets(BytePairPacker_TightMember(2, 12, 3, BYTEPAIR_PACK_BITMAP, 5, &data)))
        packets.push_back(packet);
    // Pairs holding themselves, directly or through another, used or not.
    packets.push_back(BytePairPacker_Packet(BYTEPAIR_PACK_BITMAP, {{1, 1, 'a'}, {2, 'b', 'c'}}, {2, 2, 'x'}, 5, true));
    // After 'x', codes 1 and 2 keep expanding into each other at their first half and never give
    // another byte.
    packets.push_back(BytePairPacker_Packet(BYTEPAIR_PACK_BITMAP, {{1, 2, 'a'}, {2, 1, 'c'}}, {'x', 1}, 40, true));
    // After 'x' and 'y', code 7 gives 'a' and then itself, so its output runs into the claimed
    // length of 2048.
    packets.push_back(BytePairPacker_Packet(BYTEPAIR_PACK_RUNLENGTH, {{7, 'a', 7}}, {'x', 'y', 7}, 2048, true));

    // Damage: the header's lengths moved, and bytes of the table or the coded bytes changed, at places and to
    // values drawn from a fixed generator.
    uint32_t seed = 99;
    // Returns a value from 0 to below - 1; below must not be 0. The seed is captured by reference,
    // so every draw continues the same sequence across all packets.
    auto next = [&seed](uint32_t below)
    {
        seed = seed * 214013u + 2531011u;
        return (seed >> 8) % below;
    };
    for (const Bytes& original : packets)
    {
        BytePairTest_ExpectAsReference(original);
        int32 packetLength, decodedLength, form;
        bool bLast;
        ASSERT_TRUE(
            BytePair_ReadHeader(original.data(), (int32)original.size(), &packetLength, &decodedLength, &form, &bLast));
        for (int32 change : {-17, -16, -1, 1, 16})
        {
            // Keeps the claim between 0 and the packet limit: 10 - 17 becomes 0, and 2048 + 16
            // stays 2048, short of the decoder's fatal check.
            int32 decoded = std::min(std::max(decodedLength + change, 0), BYTEPAIR_PACKET_SIZE);
            BytePairTest_ExpectAsReference(
                BytePairTest_WithHeader(original, BytePairPacker_Header(packetLength, decoded, form, bLast)));
            // Takes up to 16 bytes off the end but always leaves the header: a 12-byte packet
            // loses 8 and keeps 4. The new header gives the shorter length, so the loss shows
            // inside the packet and not as a packet running past its data.
            Bytes cut(original.begin(), original.end() - std::min<long>(16, (long)original.size() - 4));
            BytePairTest_ExpectAsReference(BytePairTest_WithHeader(
                cut, BytePairPacker_Header((uint32_t)cut.size(), (uint32_t)decoded, form, bLast)));
        }
        // Each round starts again from the original, so a packet differs from it in one byte at
        // most. The size condition keeps next() from being called with 0 for a packet that is only
        // a header.
        for (int i = 0; i < 24 && original.size() > 4; i++)
        {
            Bytes damaged(original);
            // The offset of 4 spares the header, so the lengths stay readable and the change falls
            // in the table or the coded bytes.
            damaged[4 + next((uint32_t)damaged.size() - 4)] = (uint8_t)next(256);
            BytePairTest_ExpectAsReference(damaged);
        }
    }
}

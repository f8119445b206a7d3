// Byte-pair packer: writes packed members in any of the four packet table forms, and single packets built
// from given parts (for damaged-file fixtures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

enum
{
    BYTEPAIR_PACK_STORED = 0,
    BYTEPAIR_PACK_BITMAP = 1,
    BYTEPAIR_PACK_RUNLENGTH = 2,
    BYTEPAIR_PACK_PLAIN = 3,
    BYTEPAIR_PACK_BEST = -1, // per packet the smallest of the four
};

// One pair code of a packet table: code -> (first, second).
struct BytePairCode
{
    uint8_t code;
    uint8_t first;
    uint8_t second;
};

// Packs data into packets of at most packetSize (1..2,048) decoded bytes; the last packet is marked. An empty
// input gives one empty packet of the form asked for (stored for the smallest).
std::vector<uint8_t> BytePairPacker_Pack(const uint8_t* pData, size_t size, int form = BYTEPAIR_PACK_BEST,
                                         size_t packetSize = 2048);
std::vector<uint8_t> BytePairPacker_Pack(const std::vector<uint8_t>& data, int form = BYTEPAIR_PACK_BEST,
                                         size_t packetSize = 2048);

// The header word of a packet.
uint32_t BytePairPacker_Header(uint32_t packetLength, uint32_t decodedLength, int form, bool bLast);

// One packet from its parts: the header (packet length computed unless packetLength is given), the table of
// `pairs` in the given form (sorted by code for form 1; form 2 writes runs and skips as needed), then `coded`.
std::vector<uint8_t> BytePairPacker_Packet(int form, const std::vector<BytePairCode>& pairs,
                                           const std::vector<uint8_t>& coded, uint32_t decodedLength, bool bLast,
                                           int32_t packetLength = -1);
// The form 2 table of `pairs` on its own.
std::vector<uint8_t> BytePairPacker_RunLengthTable(const std::vector<BytePairCode>& pairs);

// A member that barely packs: each packet takes exactly `spare` bytes fewer than it decodes to (at most 2,048),
// so that decoded in place every packet's output runs up close behind its unread input. Codes 0 to
// nmbrOfPairs - 1 are pairs (each of two plain bytes, but for a chain at the top whose expansions double up to
// 128 bytes), every other byte value is plain; the table is in `form` (1 or 2). `data` gets the decoded bytes.
std::vector<uint8_t> BytePairPacker_TightMember(int nmbrOfPackets, int nmbrOfPairs, int spare, int form, uint32_t seed,
                                                std::vector<uint8_t>* pData);

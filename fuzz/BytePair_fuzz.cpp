// Byte-pair decoding of arbitrary members: into a separate buffer and in place, with the destination size
// taken from the first two bytes.
#include "BytePair.h"
#include "FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeFile("", NULL, 0);
    if (size < 2)
        return 0;
    int32 destSize = (int32)(pData[0] | (pData[1] << 8)) * 2;
    const uint8_t* pMember = pData + 2;
    int32 memberSize = (int32)(size - 2);

    std::vector<uint8_t> source(pMember, pMember + memberSize);
    std::vector<uint8_t> dest((size_t)destSize + 1);
    BytePair_Decode(source.data(), memberSize, dest.data(), destSize);

    // In place: the buffer holds the decoded size (and the packed bytes when those are more).
    std::vector<uint8_t> buffer((size_t)(destSize > memberSize ? destSize : memberSize) + 1);
    std::memcpy(buffer.data(), pMember, (size_t)memberSize);
    BytePair_Decode(buffer.data(), memberSize, buffer.data(), destSize);

    // One packet into a buffer of exactly its room.
    std::vector<uint8_t> packet((size_t)BYTEPAIR_PACKET_SIZE);
    BytePair_DecodePacket(pMember, memberSize, packet.data(), (int32)packet.size());
    return 0;
}

// Byte-pair decoding of arbitrary members: into a separate buffer and in place, with the destination size
// taken from the first two bytes; and the first packet decoded by the decoder and by its one-byte reference
// loop, apart and laid out in place as a member decode lays it out, which must agree.
#include "BytePair.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <vector>

// Both decoders on copies of the same buffer: the same answer, and when it is true the same bytes.
static void Fuzz_Compare(const std::vector<uint8_t>& buffer, size_t packetAt, int32 packetSize, size_t destAt,
                         int32 destSize)
{
    std::vector<uint8_t> fast(buffer), exact(buffer);
    bool bFast = BytePair_DecodePacket(fast.data() + packetAt, packetSize, fast.data() + destAt, destSize);
    bool bExact = BytePair_DecodePacketExact(exact.data() + packetAt, packetSize, exact.data() + destAt, destSize);
    FUZZ_CHECK(bFast == bExact);
    if (bFast)
        FUZZ_CHECK(fast == exact);
    // Nothing outside the output is written, whatever the answer.
    FUZZ_CHECK(std::equal(fast.begin(), fast.begin() + (long)destAt, buffer.begin()));
    FUZZ_CHECK(
        std::equal(fast.begin() + (long)destAt + destSize, fast.end(), buffer.begin() + (long)destAt + destSize));
}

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

    int32 packetLength, decodedLength, form;
    bool bLast;
    if (!BytePair_ReadHeader(pMember, memberSize, &packetLength, &decodedLength, &form, &bLast) ||
        decodedLength > BYTEPAIR_PACKET_SIZE)
        return 0;
    // Apart, with guard bytes after the output.
    std::vector<uint8_t> apart(pMember, pMember + packetLength);
    apart.resize((size_t)packetLength + (size_t)decodedLength + 16, 0xEE);
    Fuzz_Compare(apart, 0, packetLength, (size_t)packetLength, decodedLength);
    // In place: the packet ends where its output does, or (when it is longer) starts where its output does.
    std::vector<uint8_t> inPlace((size_t)(decodedLength > packetLength ? decodedLength : packetLength));
    size_t packetAt = inPlace.size() - (size_t)packetLength;
    std::memcpy(inPlace.data() + packetAt, pMember, (size_t)packetLength);
    Fuzz_Compare(inPlace, packetAt, packetLength, 0, decodedLength);
    return 0;
}

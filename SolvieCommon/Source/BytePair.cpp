#include "BytePair.h"

#include "Assert.h"
#include "Heap.h"

#include <cstdint>
#include <cstring>

// A table without cycles nests at most 256 deep, so this many pending bytes always suffice; more means a pair
// that contains itself.
#define BYTEPAIR_STACK_SIZE 512

static int32 gNmbrOfTempBlocks = 0;

int32 BytePair_GetNmbrOfTempBlocks()
{
    return gNmbrOfTempBlocks;
}

static uint32 BytePair_ReadWord(const uint8* p)
{
    return (uint32)p[0] | ((uint32)p[1] << 8) | ((uint32)p[2] << 16) | ((uint32)p[3] << 24);
}

// A packet may decode to at most 2,048 bytes; more is the decoder's fatal check, wherever the header is read.
static bool BytePair_CheckDecodedLength(int32 decodedLength)
{
    if (decodedLength <= BYTEPAIR_PACKET_SIZE)
        return true;
    Assert_Fail("packetHdr.decompressedLength <= BYTEPAIR_PACKET_SIZE", "Oversized packet", __FILE__, __LINE__);
    return false;
}

bool BytePair_ReadHeader(const uint8* pSrc, int32 srcSize, int32* pPacketLength, int32* pDecodedLength, int32* pForm,
                         bool* pbLast)
{
    *pPacketLength = 0;
    *pDecodedLength = 0;
    *pForm = 0;
    *pbLast = false;
    if (srcSize < BYTEPAIR_HEADER_SIZE)
        return false;
    uint32 header = BytePair_ReadWord(pSrc);
    int32 packetLength = (int32)(header & BYTEPAIR_LENGTH_MASK);
    *pPacketLength = packetLength;
    *pDecodedLength = (int32)((header >> BYTEPAIR_DECODED_SHIFT) & BYTEPAIR_LENGTH_MASK);
    *pForm = (int32)((header >> BYTEPAIR_FORM_SHIFT) & 3u);
    *pbLast = (header & BYTEPAIR_LAST_PACKET) != 0;
    return packetLength >= BYTEPAIR_HEADER_SIZE && packetLength <= srcSize;
}

// One packet opened for decoding: its coded bytes and its pair table. length[code] is 1 for a plain code; for a
// pair code it is 0 until the pair's expansion is measured, then that expansion's length. at[code] is where in
// the packet's sources (BytePairSources) the code's expansion can be copied from: for a plain code its own
// byte there, for a pair its expansion once that is written, BYTEPAIR_NOT_WRITTEN before.
#define BYTEPAIR_MEASURING 0xFFFF
#define BYTEPAIR_NOT_WRITTEN 0xFFFF
// An expansion longer than any packet's output: every pair on a cycle, and any that grows past 2,048 bytes.
#define BYTEPAIR_TOO_LONG (BYTEPAIR_PACKET_SIZE + 1)
// Expansions up to this long are copied as one block when there is room for the whole block.
#define BYTEPAIR_BLOCK 16
// A packet with fewer pairs than this is mostly plain bytes (as in packed floats): it is copied run by run.
#define BYTEPAIR_FEW_PAIRS 64

struct BytePairPacket
{
    const uint8* pCoded;
    const uint8* pEnd;
    int32 decodedLength;
    int32 form;
    int32 nmbrOfPairCodes;
    uint8 pairCodes[256];
    uint8 pairs[256][2];
    uint16 length[256];
    uint16 at[256];
};

static void BytePair_SetPair(BytePairPacket* pPacket, int32 code, const uint8* p)
{
    pPacket->pairCodes[pPacket->nmbrOfPairCodes++] = (uint8)code;
    pPacket->length[code] = 0;
    pPacket->at[code] = BYTEPAIR_NOT_WRITTEN;
    pPacket->pairs[code][0] = p[0];
    pPacket->pairs[code][1] = p[1];
}

// Fills the pair table of a form 1 or 2 packet and sets pCoded to the first coded byte. False when the table
// runs past the packet's end or a run goes past code 255.
static bool BytePair_ReadTable(BytePairPacket* pPacket)
{
    const uint8* p = pPacket->pCoded;
    const uint8* pEnd = pPacket->pEnd;
    if (pPacket->form == BYTEPAIR_FORM_BITMAP)
    {
        if (pEnd - p < 32)
            return false;
        const uint8* pBitmap = p;
        p += 32;
        for (int32 byte = 0; byte < 32; byte++)
        {
            for (uint32 bits = pBitmap[byte]; bits != 0; bits &= bits - 1)
            {
                if (pEnd - p < 2)
                    return false;
                BytePair_SetPair(pPacket, byte * 8 + __builtin_ctz(bits), p);
                p += 2;
            }
        }
        pPacket->pCoded = p;
        return true;
    }
    int32 code = 0;
    while (code < 256)
    {
        if (p >= pEnd)
            return false;
        uint8 control = *p++;
        if (control & 0x80)
        {
            code += control & 0x7F;
            continue;
        }
        if (code + control > 256 || pEnd - p < 2 * control)
            return false;
        for (int32 i = 0; i < control; i++, code++)
        {
            BytePair_SetPair(pPacket, code, p);
            p += 2;
        }
    }
    pPacket->pCoded = p;
    return true;
}

// Reads a packet's header and table. A stored packet is copied here and needs nothing more (*pbDone).
static bool BytePair_OpenPacket(const uint8* pSrc, int32 srcSize, uint8* pDest, int32 destSize, BytePairPacket* pPacket,
                                bool* pbDone)
{
    int32 packetLength;
    bool bLast;
    *pbDone = true;
    if (!BytePair_ReadHeader(pSrc, srcSize, &packetLength, &pPacket->decodedLength, &pPacket->form, &bLast) ||
        !BytePair_CheckDecodedLength(pPacket->decodedLength) || pPacket->decodedLength > destSize)
        return false;
    pPacket->pCoded = pSrc + BYTEPAIR_HEADER_SIZE;
    pPacket->pEnd = pSrc + packetLength;
    if (pPacket->form == BYTEPAIR_FORM_STORED)
    {
        if (pPacket->pEnd - pPacket->pCoded < pPacket->decodedLength)
            return false;
        if (pPacket->decodedLength > 0)
            std::memmove(pDest, pPacket->pCoded, (size_t)pPacket->decodedLength);
        return true;
    }
    *pbDone = false;
    pPacket->nmbrOfPairCodes = 0;
    for (int32 code = 0; code < 256; code++)
    {
        pPacket->length[code] = 1;
        pPacket->at[code] = (uint16)code;
    }
    return pPacket->form == BYTEPAIR_FORM_PLAIN || BytePair_ReadTable(pPacket);
}

// The reference decode of an opened packet: one byte at a time, a pair pushing its two halves onto a stack.
static bool BytePair_RunExact(const BytePairPacket* pPacket, uint8* pDest)
{
    const uint8* p = pPacket->pCoded;
    uint8 stack[BYTEPAIR_STACK_SIZE];
    int32 stackCount = 0;
    int32 written = 0;
    for (;;)
    {
        uint8 code;
        if (stackCount > 0)
            code = stack[--stackCount];
        else if (p < pPacket->pEnd)
            code = *p++;
        else
            return true;
        if (pPacket->length[code] != 1)
        {
            if (stackCount + 2 > BYTEPAIR_STACK_SIZE)
                return false;
            stack[stackCount++] = pPacket->pairs[code][1];
            stack[stackCount++] = pPacket->pairs[code][0];
        }
        else
        {
            if (written >= pPacket->decodedLength)
                return false;
            pDest[written++] = code;
        }
    }
}

bool BytePair_DecodePacketExact(const uint8* pSrc, int32 srcSize, uint8* pDest, int32 destSize)
{
    BytePairPacket packet;
    bool bDone;
    if (!BytePair_OpenPacket(pSrc, srcSize, pDest, destSize, &packet, &bDone))
        return false;
    return bDone || BytePair_RunExact(&packet, pDest);
}

// One block of output at pTo from pFrom (pFrom may lie ahead of pTo in the same buffer: the block is read
// before it is written).
static void BytePair_CopyBlock(uint8* pTo, const uint8* pFrom)
{
    uint8 block[BYTEPAIR_BLOCK];
    std::memcpy(block, pFrom, BYTEPAIR_BLOCK);
    std::memcpy(pTo, block, BYTEPAIR_BLOCK);
}

// What a packet's codes expand to: the 256 byte values, then every pair's expansion written out once, each
// behind the last, with room for a block read from the end of the last one. Every pair that a realistic
// packet can use fits; a packet whose pairs do not is left to the reference loop.
#define BYTEPAIR_EXPANSIONS_SIZE (2 * BYTEPAIR_PACKET_SIZE)
struct BytePairSources
{
    uint8 bytes[256 + BYTEPAIR_EXPANSIONS_SIZE + BYTEPAIR_BLOCK];
    int32 used;
    bool bFull;
};

// Measures a pair's whole expansion, at most BYTEPAIR_TOO_LONG, and, when the packet could write it, writes it
// behind the others and remembers where it is; its halves are measured and written first, so it is copied from
// theirs. A pair met again while it is being measured holds itself: its expansion never ends. Each level of the
// recursion is a different pair, so it goes at most 256 deep. A pair that does not fit sets bFull.
static int32 BytePair_PreparePair(BytePairPacket* pPacket, uint8 code, BytePairSources* pSources)
{
    int32 length = pPacket->length[code];
    if (length == BYTEPAIR_MEASURING)
        return BYTEPAIR_TOO_LONG;
    if (length != 0)
        return length;
    pPacket->length[code] = BYTEPAIR_MEASURING;
    uint8 first = pPacket->pairs[code][0], second = pPacket->pairs[code][1];
    int32 firstLength = pPacket->length[first];
    if (firstLength == 0 || firstLength == BYTEPAIR_MEASURING)
        firstLength = BytePair_PreparePair(pPacket, first, pSources);
    int32 secondLength = pPacket->length[second];
    if (secondLength == 0 || secondLength == BYTEPAIR_MEASURING)
        secondLength = BytePair_PreparePair(pPacket, second, pSources);
    length = firstLength + secondLength;
    if (length > BYTEPAIR_TOO_LONG)
        length = BYTEPAIR_TOO_LONG;
    pPacket->length[code] = (uint16)length;
    // A pair longer than the packet's output can never be written: the packet fails first.
    if (length > pPacket->decodedLength || pSources->bFull)
        return length;
    if (pSources->used + length > (int32)sizeof(pSources->bytes) - BYTEPAIR_BLOCK)
    {
        pSources->bFull = true;
        return length;
    }
    uint8* pTo = pSources->bytes + pSources->used;
    const uint8* pFirst = pSources->bytes + pPacket->at[first];
    const uint8* pSecond = pSources->bytes + pPacket->at[second];
    // The buffer's spare room takes a block written past the end.
    if (firstLength <= BYTEPAIR_BLOCK)
        BytePair_CopyBlock(pTo, pFirst);
    else
        std::memcpy(pTo, pFirst, (size_t)firstLength);
    if (secondLength <= BYTEPAIR_BLOCK)
        BytePair_CopyBlock(pTo + firstLength, pSecond);
    else
        std::memcpy(pTo + firstLength, pSecond, (size_t)secondLength);
    pPacket->at[code] = (uint16)pSources->used;
    pSources->used += length;
    return length;
}

// Writes the expansions of the coded bytes. `slack` is the decoded length less the bytes written and the coded
// bytes still to read, each of which gives at least one more: it only shrinks (by a pair's length less one),
// and the packet fails as soon as it goes below 0, exactly when the reference loop would fail on it. Until then
// every write ends within the bytes the packet is still sure to write, so a block of 16 is used while at least
// 16 coded bytes are left and written over later; in place, NEAR_INPUT also keeps each block below the next
// unread coded byte (when the output ends at least 16 bytes before the packet does, no block can reach it).
// PLAIN_RUNS copies a run of plain codes straight from the coded bytes, for packets that are mostly plain.
template <bool NEAR_INPUT, bool PLAIN_RUNS>
static bool BytePair_WriteCoded(const BytePairPacket* pPacket, const BytePairSources* pSources, uint8* pDest,
                                int32 slack)
{
    uint8* pTo = pDest;
    const uint8* p = pPacket->pCoded;
    const uint8* pEnd = pPacket->pEnd;
    // The last place from which BYTEPAIR_BLOCK coded bytes are left.
    const uint8* pLastBlock = pEnd - p >= BYTEPAIR_BLOCK ? pEnd - BYTEPAIR_BLOCK : p - 1;
    while (p <= pLastBlock)
    {
        int32 length = pPacket->length[*p];
        if (PLAIN_RUNS && length == 1)
        {
            // Four codes at a time while all are plain (lengths are at least 1, so only plain ones OR to 1).
            const uint16* pLength = pPacket->length;
            int32 run = 1;
            while (run <= BYTEPAIR_BLOCK - 4 &&
                   (pLength[p[run]] | pLength[p[run + 1]] | pLength[p[run + 2]] | pLength[p[run + 3]]) == 1)
                run += 4;
            while (run < BYTEPAIR_BLOCK && pLength[p[run]] == 1)
                run++;
            if (!NEAR_INPUT || p + run - pTo >= BYTEPAIR_BLOCK)
                BytePair_CopyBlock(pTo, p);
            else
                std::memmove(pTo, p, (size_t)run);
            pTo += run;
            p += run;
            continue;
        }
        slack -= length - 1;
        if (slack < 0)
            return false;
        const uint8* pSource = pSources->bytes + pPacket->at[*p++];
        if (length <= BYTEPAIR_BLOCK && (!NEAR_INPUT || p - pTo >= BYTEPAIR_BLOCK))
            BytePair_CopyBlock(pTo, pSource);
        else
            std::memcpy(pTo, pSource, (size_t)length);
        pTo += length;
    }
    while (p < pEnd)
    {
        uint8 code = *p++;
        int32 length = pPacket->length[code];
        slack -= length - 1;
        if (slack < 0)
            return false;
        if (length == 1)
            *pTo = code;
        else
            std::memcpy(pTo, pSources->bytes + pPacket->at[code], (size_t)length);
        pTo += length;
    }
    return true;
}

// Writes each pair's expansion once, then one expansion per coded byte. A packet whose expansions would pass
// its decoded length, or that uses a pair holding itself, gives false, as the reference loop does; what is
// written never passes the bytes the packet decodes to. When the input lies in the output buffer (decoding in
// place) no write reaches a coded byte not yet read: each coded byte still to read gives at least one byte, so
// a packet that stays within its length writes below it.
bool BytePair_DecodePacket(const uint8* pSrc, int32 srcSize, uint8* pDest, int32 destSize)
{
    BytePairPacket packet;
    bool bDone;
    if (!BytePair_OpenPacket(pSrc, srcSize, pDest, destSize, &packet, &bDone))
        return false;
    if (bDone)
        return true;
    uintptr_t outStart = (uintptr_t)pDest, outEnd = outStart + (uintptr_t)packet.decodedLength;
    uintptr_t inStart = (uintptr_t)pSrc, inEnd = (uintptr_t)packet.pEnd;
    bool bInPlace = outStart < inEnd && inStart < outEnd;
    // Output that runs past the packet's own end while overlapping it would read bytes it has written itself;
    // only the reference loop gives the answer for that.
    if (bInPlace && outEnd > inEnd)
        return BytePair_RunExact(&packet, pDest);

    int32 slack = packet.decodedLength - (int32)(packet.pEnd - packet.pCoded);
    if (slack < 0)
        return false;
    if (packet.form == BYTEPAIR_FORM_PLAIN)
    {
        // An empty member may have no buffer at all.
        if (packet.pEnd > packet.pCoded)
            std::memmove(pDest, packet.pCoded, (size_t)(packet.pEnd - packet.pCoded));
        return true;
    }
    BytePairSources sources;
    for (int32 i = 0; i < 256; i++)
        sources.bytes[i] = (uint8)i;
    sources.used = 256;
    sources.bFull = false;
    for (int32 i = 0; i < packet.nmbrOfPairCodes; i++)
        BytePair_PreparePair(&packet, packet.pairCodes[i], &sources);
    if (sources.bFull)
        return BytePair_RunExact(&packet, pDest);
    bool bNearInput = bInPlace && inEnd - outEnd < BYTEPAIR_BLOCK;
    if (packet.nmbrOfPairCodes < BYTEPAIR_FEW_PAIRS)
        return bNearInput ? BytePair_WriteCoded<true, true>(&packet, &sources, pDest, slack)
                          : BytePair_WriteCoded<false, true>(&packet, &sources, pDest, slack);
    return bNearInput ? BytePair_WriteCoded<true, false>(&packet, &sources, pDest, slack)
                      : BytePair_WriteCoded<false, false>(&packet, &sources, pDest, slack);
}

// Walks the headers of a member: total packed bytes up to the end of the last packet and total decoded bytes.
static bool BytePair_Measure(const uint8* pSrc, int32 srcSize, int32* pPacked, int32* pDecoded)
{
    int32 offset = 0;
    int32 decoded = 0;
    for (;;)
    {
        int32 packetLength, decodedLength, form;
        bool bLast;
        if (!BytePair_ReadHeader(pSrc + offset, srcSize - offset, &packetLength, &decodedLength, &form, &bLast) ||
            !BytePair_CheckDecodedLength(decodedLength))
            return false;
        offset += packetLength;
        decoded += decodedLength;
        // Keeps the sum in range for any member a 32-bit size can describe.
        if (decoded > 0x7FFFFFFF - BYTEPAIR_PACKET_SIZE)
            return false;
        if (bLast)
            break;
    }
    *pPacked = offset;
    *pDecoded = decoded;
    return true;
}

bool BytePair_Decode(const void* pSrcBytes, int32 srcSize, void* pDestBytes, int32 destSize)
{
    const uint8* pSrc = (const uint8*)pSrcBytes;
    uint8* pDest = (uint8*)pDestBytes;
    int32 packed, decoded;
    if (srcSize < 0 || destSize < 0 || !BytePair_Measure(pSrc, srcSize, &packed, &decoded) || decoded != destSize)
        return false;

    if (pSrc != pDest)
    {
        int32 in = 0, out = 0;
        for (;;)
        {
            int32 packetLength, decodedLength, form;
            bool bLast;
            BytePair_ReadHeader(pSrc + in, packed - in, &packetLength, &decodedLength, &form, &bLast);
            if (!BytePair_DecodePacket(pSrc + in, packed - in, pDest + out, destSize - out))
                return false;
            in += packetLength;
            out += decodedLength;
            if (bLast)
                return true;
        }
    }

    // In place: the packed bytes move to the end of the buffer and are decoded forward into its start. Each
    // input byte gives at least one output byte, so a packet whose output ends no later than its own input
    // ends never writes over a byte it has still to read. When a packet's output would end past that, the
    // rest of the input goes to a temporary block.
    if (packed > decoded)
        return false;
    std::memmove(pDest + decoded - packed, pDest, (size_t)packed);
    const uint8* pIn = pDest + decoded - packed;
    int32 remaining = packed;
    uint8* pTemp = NULL;
    int32 out = 0;
    bool ok = true;
    for (;;)
    {
        int32 packetLength, decodedLength, form;
        bool bLast;
        BytePair_ReadHeader(pIn, remaining, &packetLength, &decodedLength, &form, &bLast);
        if (!pTemp && pDest + out + decodedLength > pIn + packetLength)
        {
            pTemp = (uint8*)Heap_MemAlloc((size_t)remaining);
            gNmbrOfTempBlocks++;
            std::memcpy(pTemp, pIn, (size_t)remaining);
            pIn = pTemp;
        }
        if (!BytePair_DecodePacket(pIn, remaining, pDest + out, destSize - out))
        {
            ok = false;
            break;
        }
        pIn += packetLength;
        remaining -= packetLength;
        out += decodedLength;
        if (bLast)
            break;
    }
    if (pTemp)
        Heap_MemFree(pTemp);
    return ok;
}

#include "BytePair.h"

#include "Assert.h"
#include "Heap.h"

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

// Fills the pair table of a form 1 or 2 packet. Returns the first coded byte, or NULL when the table runs past
// the packet's end or a run goes past code 255.
static const uint8* BytePair_ReadTable(const uint8* p, const uint8* pEnd, int32 form, uint8 pairs[256][2],
                                       bool isPair[256])
{
    if (form == BYTEPAIR_FORM_BITMAP)
    {
        if (pEnd - p < 32)
            return NULL;
        const uint8* pBitmap = p;
        p += 32;
        for (int32 code = 0; code < 256; code++)
        {
            if ((pBitmap[code >> 3] >> (code & 7)) & 1)
            {
                if (pEnd - p < 2)
                    return NULL;
                isPair[code] = true;
                pairs[code][0] = p[0];
                pairs[code][1] = p[1];
                p += 2;
            }
        }
        return p;
    }
    int32 code = 0;
    while (code < 256)
    {
        if (p >= pEnd)
            return NULL;
        uint8 control = *p++;
        if (control & 0x80)
        {
            code += control & 0x7F;
            continue;
        }
        if (code + control > 256 || pEnd - p < 2 * control)
            return NULL;
        for (int32 i = 0; i < control; i++, code++)
        {
            isPair[code] = true;
            pairs[code][0] = p[0];
            pairs[code][1] = p[1];
            p += 2;
        }
    }
    return p;
}

bool BytePair_DecodePacket(const uint8* pSrc, int32 srcSize, uint8* pDest, int32 destSize)
{
    int32 packetLength, decodedLength, form;
    bool bLast;
    if (!BytePair_ReadHeader(pSrc, srcSize, &packetLength, &decodedLength, &form, &bLast) ||
        !BytePair_CheckDecodedLength(decodedLength) || decodedLength > destSize)
        return false;
    const uint8* p = pSrc + BYTEPAIR_HEADER_SIZE;
    const uint8* pEnd = pSrc + packetLength;
    if (form == BYTEPAIR_FORM_STORED)
    {
        if (pEnd - p < decodedLength)
            return false;
        if (decodedLength > 0)
            std::memmove(pDest, p, (size_t)decodedLength);
        return true;
    }

    uint8 pairs[256][2];
    bool isPair[256];
    std::memset(isPair, 0, sizeof(isPair));
    if (form != BYTEPAIR_FORM_PLAIN)
    {
        p = BytePair_ReadTable(p, pEnd, form, pairs, isPair);
        if (!p)
            return false;
    }

    uint8 stack[BYTEPAIR_STACK_SIZE];
    int32 stackCount = 0;
    int32 written = 0;
    for (;;)
    {
        uint8 code;
        if (stackCount > 0)
            code = stack[--stackCount];
        else if (p < pEnd)
            code = *p++;
        else
            return true;
        if (isPair[code])
        {
            if (stackCount + 2 > BYTEPAIR_STACK_SIZE)
                return false;
            stack[stackCount++] = pairs[code][1];
            stack[stackCount++] = pairs[code][0];
        }
        else
        {
            if (written >= decodedLength)
                return false;
            pDest[written++] = code;
        }
    }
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

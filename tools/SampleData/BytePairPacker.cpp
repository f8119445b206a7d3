#include "BytePairPacker.h"

#include <algorithm>
#include <cstring>

uint32_t BytePairPacker_Header(uint32_t packetLength, uint32_t decodedLength, int form, bool bLast)
{
    return (packetLength & 0x3FFFu) | ((decodedLength & 0x3FFFu) << 14) | ((uint32_t)(form & 3) << 28) |
           (bLast ? 0x40000000u : 0u);
}

static void BytePairPacker_PutWord(std::vector<uint8_t>& out, size_t at, uint32_t word)
{
    for (int i = 0; i < 4; i++)
        out[at + i] = (uint8_t)(word >> (8 * i));
}

std::vector<uint8_t> BytePairPacker_RunLengthTable(const std::vector<BytePairCode>& pairsIn)
{
    std::vector<BytePairCode> pairs = pairsIn;
    std::sort(pairs.begin(), pairs.end(), [](const BytePairCode& a, const BytePairCode& b) { return a.code < b.code; });
    std::vector<uint8_t> table;
    int code = 0;
    size_t next = 0;
    while (code < 256)
    {
        if (next < pairs.size() && pairs[next].code == code)
        {
            // A run of consecutive pair codes, at most 127 per control byte.
            size_t end = next;
            while (end < pairs.size() && end - next < 127 && pairs[end].code == code + (int)(end - next))
                end++;
            table.push_back((uint8_t)(end - next));
            for (size_t i = next; i < end; i++)
            {
                table.push_back(pairs[i].first);
                table.push_back(pairs[i].second);
            }
            code += (int)(end - next);
            next = end;
        }
        else
        {
            int until = next < pairs.size() ? pairs[next].code : 256;
            int skip = std::min(until - code, 127);
            table.push_back((uint8_t)(0x80 | skip));
            code += skip;
        }
    }
    return table;
}

std::vector<uint8_t> BytePairPacker_Packet(int form, const std::vector<BytePairCode>& pairs,
                                           const std::vector<uint8_t>& coded, uint32_t decodedLength, bool bLast,
                                           int32_t packetLength)
{
    std::vector<uint8_t> out(4, 0);
    if (form == BYTEPAIR_PACK_BITMAP)
    {
        std::vector<BytePairCode> sorted = pairs;
        std::sort(sorted.begin(), sorted.end(),
                  [](const BytePairCode& a, const BytePairCode& b) { return a.code < b.code; });
        uint8_t bitmap[32] = {0};
        for (const BytePairCode& pair : sorted)
            bitmap[pair.code >> 3] |= (uint8_t)(1u << (pair.code & 7));
        out.insert(out.end(), bitmap, bitmap + 32);
        for (const BytePairCode& pair : sorted)
        {
            out.push_back(pair.first);
            out.push_back(pair.second);
        }
    }
    else if (form == BYTEPAIR_PACK_RUNLENGTH)
    {
        std::vector<uint8_t> table = BytePairPacker_RunLengthTable(pairs);
        out.insert(out.end(), table.begin(), table.end());
    }
    out.insert(out.end(), coded.begin(), coded.end());
    uint32_t length = packetLength >= 0 ? (uint32_t)packetLength : (uint32_t)out.size();
    BytePairPacker_PutWord(out, 0, BytePairPacker_Header(length, decodedLength, form, bLast));
    return out;
}

// Replaces the most frequent pair with an unused byte value while that saves bytes.
static std::vector<uint8_t> BytePairPacker_Pair(const uint8_t* pData, size_t size, std::vector<BytePairCode>* pPairs)
{
    std::vector<uint8_t> coded(pData, pData + size);
    bool used[256] = {false};
    for (uint8_t byte : coded)
        used[byte] = true;
    std::vector<uint32_t> counts(65536);
    for (;;)
    {
        int freeCode = -1;
        for (int c = 0; c < 256 && freeCode < 0; c++)
        {
            if (!used[c])
                freeCode = c;
        }
        if (freeCode < 0 || coded.size() < 2)
            break;
        std::fill(counts.begin(), counts.end(), 0);
        for (size_t i = 0; i + 1 < coded.size(); i++)
        {
            counts[(coded[i] << 8) | coded[i + 1]]++;
            // "aaa" holds one pair "aa" that can be replaced, not two.
            if (i + 2 < coded.size() && coded[i] == coded[i + 1] && coded[i + 1] == coded[i + 2])
                i++;
        }
        size_t best = (size_t)(std::max_element(counts.begin(), counts.end()) - counts.begin());
        if (counts[best] < 3)
            break;
        uint8_t first = (uint8_t)(best >> 8), second = (uint8_t)best;
        std::vector<uint8_t> next;
        next.reserve(coded.size());
        for (size_t i = 0; i < coded.size(); i++)
        {
            if (i + 1 < coded.size() && coded[i] == first && coded[i + 1] == second)
            {
                next.push_back((uint8_t)freeCode);
                i++;
            }
            else
                next.push_back(coded[i]);
        }
        coded.swap(next);
        used[freeCode] = true;
        pPairs->push_back({(uint8_t)freeCode, first, second});
    }
    return coded;
}

static std::vector<uint8_t> BytePairPacker_OnePacket(const uint8_t* pData, size_t size, int form, bool bLast)
{
    if (form == BYTEPAIR_PACK_STORED || form == BYTEPAIR_PACK_PLAIN)
        return BytePairPacker_Packet(form, {}, std::vector<uint8_t>(pData, pData + size), (uint32_t)size, bLast);
    std::vector<BytePairCode> pairs;
    std::vector<uint8_t> coded = BytePairPacker_Pair(pData, size, &pairs);
    if (form != BYTEPAIR_PACK_BEST)
        return BytePairPacker_Packet(form, pairs, coded, (uint32_t)size, bLast);
    std::vector<uint8_t> best = BytePairPacker_Packet(BYTEPAIR_PACK_STORED, {},
                                                      std::vector<uint8_t>(pData, pData + size), (uint32_t)size, bLast);
    for (int candidate : {BYTEPAIR_PACK_BITMAP, BYTEPAIR_PACK_RUNLENGTH})
    {
        std::vector<uint8_t> packet = BytePairPacker_Packet(candidate, pairs, coded, (uint32_t)size, bLast);
        if (packet.size() < best.size())
            best.swap(packet);
    }
    return best;
}

std::vector<uint8_t> BytePairPacker_Pack(const uint8_t* pData, size_t size, int form, size_t packetSize)
{
    packetSize = std::max<size_t>(1, std::min<size_t>(packetSize, 2048));
    std::vector<uint8_t> out;
    size_t at = 0;
    do
    {
        size_t chunk = std::min(packetSize, size - at);
        std::vector<uint8_t> packet = BytePairPacker_OnePacket(pData + at, chunk, form, at + chunk == size);
        out.insert(out.end(), packet.begin(), packet.end());
        at += chunk;
    } while (at < size);
    return out;
}

std::vector<uint8_t> BytePairPacker_Pack(const std::vector<uint8_t>& data, int form, size_t packetSize)
{
    return BytePairPacker_Pack(data.data(), data.size(), form, packetSize);
}

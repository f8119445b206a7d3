/*
 * Packs data into packets by replacing frequent byte pairs with byte values the packet does not
 * use, and writes the pair table in front of the coded bytes. Data is cut into chunks of at most
 * 2048 bytes; each is paired on its own, so no table is shared between packets. The packet builder
 * is also usable directly with a given table and given coded bytes, which is how the last function
 * makes members that decode to only slightly more than their packed size.
 */
#include "BytePairPacker.h"

#include <algorithm>
#include <cstring>

// Bits 0-13 hold the packet length, 14-27 the decoded length, 28-29 the form and bit 30 marks the
// last packet. Lengths above 16383 lose their high bits. A packet of 100 bytes that decodes to 200
// has 200 * 16384 + 100 = 3276900 in the two length fields.
uint32_t BytePairPacker_Header(uint32_t packetLength, uint32_t decodedLength, int form, bool bLast)
{
    return (packetLength & 0x3FFFu) | ((decodedLength & 0x3FFFu) << 14) | ((uint32_t)(form & 3) << 28) |
           (bLast ? 0x40000000u : 0u);
}

// Overwrites four bytes that must already exist, low byte first.
static void BytePairPacker_PutWord(std::vector<uint8_t>& out, size_t at, uint32_t word)
{
    for (int i = 0; i < 4; i++)
        out[at + i] = (uint8_t)(word >> (8 * i));
}

// Describes all 256 codes in ascending order: a control byte below 0x80 is followed by that many
// pairs, one with the top bit set skips codes. Each code may occur only once in the input. Codes
// 0, 1 and 5 give 2 and two pairs, 0x83 for codes 2 to 4, 1 and one pair, then 0xFF and 0xFB for
// the remaining 127 + 123 codes.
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
            // The count has only seven bits, so a longer gap takes several control bytes.
            int skip = std::min(until - code, 127);
            table.push_back((uint8_t)(0x80 | skip));
            code += skip;
        }
    }
    return table;
}

// A packetLength of 0 or more is written into the header as given, without changing the bytes that
// follow; a negative one means the real size. The pairs are ignored by forms other than bitmap and
// run-length.
std::vector<uint8_t> BytePairPacker_Packet(int form, const std::vector<BytePairCode>& pairs,
                                           const std::vector<uint8_t>& coded, uint32_t decodedLength, bool bLast,
                                           int32_t packetLength)
{
    // Room for the header, which is filled in last because it needs the size of the table and the
    // coded bytes.
    std::vector<uint8_t> out(4, 0);
    if (form == BYTEPAIR_PACK_BITMAP)
    {
        std::vector<BytePairCode> sorted = pairs;
        // The pairs are written without their codes, so only ascending order ties each one to its
        // bit in the bitmap.
        std::sort(sorted.begin(), sorted.end(),
                  [](const BytePairCode& a, const BytePairCode& b) { return a.code < b.code; });
        uint8_t bitmap[32] = {0};
        // Code 10, for example, sets bit 2 of byte 1.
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
    // Example: "abababab" holds "ab" four times and becomes four bytes of code 0. The next round
    // counts the pair of two zeros only twice, so the work stops there.
    std::vector<uint8_t> coded(pData, pData + size);
    // Marks original bytes and codes already given out. A value stays marked even when it vanishes
    // from the coded bytes, because a pair in the table may still stand for it literally.
    bool used[256] = {false};
    for (uint8_t byte : coded)
        used[byte] = true;
    // Indexed by the pair as first * 256 + second. All counts must be zero at the start of a
    // round.
    std::vector<uint32_t> counts(65536);
    std::vector<uint16_t> seen;
    for (;;)
    {
        // The lowest unused value becomes the next code; with none left the pairing ends.
        int freeCode = -1;
        for (int c = 0; c < 256 && freeCode < 0; c++)
        {
            if (!used[c])
                freeCode = c;
        }
        if (freeCode < 0 || coded.size() < 2)
            break;
        // Only the pairs present are counted and cleared again, so a packet costs its length per pair made.
        seen.clear();
        for (size_t i = 0; i + 1 < coded.size(); i++)
        {
            uint16_t pair = (uint16_t)((coded[i] << 8) | coded[i + 1]);
            if (counts[pair]++ == 0)
                seen.push_back(pair);
            // "aaa" holds one pair "aa" that can be replaced, not two.
            if (i + 2 < coded.size() && coded[i] == coded[i + 1] && coded[i + 1] == coded[i + 2])
                i++;
        }
        // The most frequent pair; of equal counts the lowest pair value.
        size_t best = seen[0];
        for (uint16_t pair : seen)
        {
            if (counts[pair] > counts[best] || (counts[pair] == counts[best] && pair < best))
                best = pair;
        }
        uint32_t bestCount = counts[best];
        for (uint16_t pair : seen)
            counts[pair] = 0;
        // Each replacement saves one byte and the pair costs two in the table, so three uses are
        // the fewest that gain anything: 3 - 2 = 1.
        if (bestCount < 3)
            break;
        uint8_t first = (uint8_t)(best >> 8), second = (uint8_t)best;
        std::vector<uint8_t> next;
        next.reserve(coded.size());
        for (size_t i = 0; i < coded.size(); i++)
        {
            // Goes from left to right and steps over both bytes of a match, so replacements do not
            // overlap, in line with the counting above.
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
        // The halves are original bytes or codes made in earlier rounds, so expansions can nest
        // but cannot form a loop.
        pPairs->push_back({(uint8_t)freeCode, first, second});
    }
    return coded;
}

static std::vector<uint8_t> BytePairPacker_OnePacket(const uint8_t* pData, size_t size, int form, bool bLast)
{
    // Both of these forms hold the bytes as they are and differ only in the form number in the
    // header.
    if (form == BYTEPAIR_PACK_STORED || form == BYTEPAIR_PACK_PLAIN)
        return BytePairPacker_Packet(form, {}, std::vector<uint8_t>(pData, pData + size), (uint32_t)size, bLast);
    std::vector<BytePairCode> pairs;
    std::vector<uint8_t> coded = BytePairPacker_Pair(pData, size, &pairs);
    if (form != BYTEPAIR_PACK_BEST)
        return BytePairPacker_Packet(form, pairs, coded, (uint32_t)size, bLast);
    // The stored packet is the one to beat. Only a strictly smaller candidate replaces it, so on
    // equal size stored wins over bitmap and bitmap over run-length.
    std::vector<uint8_t> best = BytePairPacker_Packet(BYTEPAIR_PACK_STORED, {},
                                                      std::vector<uint8_t>(pData, pData + size), (uint32_t)size, bLast);
    // Both table forms use the same pairs and coded bytes, so pairing is done once and only the
    // table size decides.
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
    // At least 1, as a chunk of 0 bytes would never move the loop forward.
    packetSize = std::max<size_t>(1, std::min<size_t>(packetSize, 2048));
    std::vector<uint8_t> out;
    size_t at = 0;
    // The body runs once even for empty input, giving a single packet marked as last. With the
    // full packet size, 5000 bytes are split into 2048, 2048 and 904.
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

// Builds a member whose packets decode to `spare` bytes more than they occupy, and puts the
// decoded bytes in pData, replacing what was there. Codes are 0 to nmbrOfPairs - 1 and the values
// above them are plain bytes, so there must be at least 1 pair and at most 255.
std::vector<uint8_t> BytePairPacker_TightMember(int nmbrOfPackets, int nmbrOfPairs, int spare, int form, uint32_t seed,
                                                std::vector<uint8_t>* pData)
{
    auto next = [&seed](uint32_t below)
    {
        seed = seed * 214013u + 2531011u;
        return (seed >> 8) % below;
    };
    std::vector<uint8_t> member;
    pData->clear();
    for (int packet = 0; packet < nmbrOfPackets; packet++)
    {
        // The pairs and what each stands for; the top six (above codes 0 and 1) form a chain of doubling
        // expansions.
        std::vector<BytePairCode> pairs;
        std::vector<std::vector<uint8_t>> expansion(256);
        for (int code = 0; code < nmbrOfPairs; code++)
        {
            uint8_t first, second;
            // With 10 pairs, code 3 stands for two plain bytes, code 4 for code 3 twice and so on,
            // so codes 4 to 9 expand to 4, 8, 16, 32, 64 and 128 bytes.
            if (code >= 2 && code >= nmbrOfPairs - 6)
                first = second = (uint8_t)(code - 1);
            else
            {
                first = (uint8_t)(nmbrOfPairs + next(256 - nmbrOfPairs));
                second = (uint8_t)(nmbrOfPairs + next(256 - nmbrOfPairs));
            }
            pairs.push_back({(uint8_t)code, first, second});
            // A half that is a code is always lower than the current one, so its expansion is
            // already complete.
            for (uint8_t half : {first, second})
            {
                if (half < nmbrOfPairs)
                    expansion[code].insert(expansion[code].end(), expansion[half].begin(), expansion[half].end());
                else
                    expansion[code].push_back(half);
            }
        }
        // Measured by building a packet with no coded bytes and taking off the 4-byte header,
        // which works for any form.
        size_t tableSize = BytePairPacker_Packet(form, pairs, {}, 0, false).size() - 4;
        // Pair codes until the bytes they save pay for the header and the table and leave `spare`; then plain
        // bytes up to a whole packet, all in a shuffled order.
        std::vector<uint8_t> coded;
        size_t decoded = 0;
        // Bytes still to be saved. A code that expands to n bytes saves n - 1.
        long owed = (long)(4 + tableSize) + spare;
        while (owed > 0)
        {
            uint8_t code = (uint8_t)next((uint32_t)nmbrOfPairs);
            long saves = (long)expansion[code].size() - 1;
            // Code 0 expands to exactly two plain bytes, so it saves 1 and lets the debt end at
            // zero without overshooting. With 5 owed, a code of 8 bytes would save 7 and is
            // swapped for code 0.
            if (saves > owed || decoded + expansion[code].size() > 2048)
                code = 0, saves = 1;
            coded.push_back(code);
            decoded += expansion[code].size();
            owed -= saves;
        }
        // A plain byte adds one to both the packed and the decoded size, so the margin stays at
        // `spare`. The limit is drawn again for each byte and lies between 1985 and 2048.
        while (decoded < 2048 - next(64))
        {
            coded.push_back((uint8_t)(nmbrOfPairs + next(256 - nmbrOfPairs)));
            decoded++;
        }
        // Swaps each place with a random one at or before it. The order does not affect either
        // size, but it must be settled before the decoded bytes are written out below.
        for (size_t i = coded.size(); i > 1; i--)
            std::swap(coded[i - 1], coded[next((uint32_t)i)]);
        for (uint8_t code : coded)
        {
            if (code < nmbrOfPairs)
                pData->insert(pData->end(), expansion[code].begin(), expansion[code].end());
            else
                pData->push_back(code);
        }
        std::vector<uint8_t> bytes =
            BytePairPacker_Packet(form, pairs, coded, (uint32_t)decoded, packet + 1 == nmbrOfPackets);
        member.insert(member.end(), bytes.begin(), bytes.end());
    }
    return member;
}

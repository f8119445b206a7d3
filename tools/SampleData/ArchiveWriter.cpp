/*
 * Collects members in memory and assembles them into an archive with the data in front and the
 * tables and counts at the end. Build puts both the data and the entries in the same order, by
 * name unless sorting is off, and notes each member's real offset as it appends the bytes. Offsets
 * and lengths may be overridden per member, which changes the entry but not where the data lies.
 */
#include "ArchiveWriter.h"

#include "BytePairPacker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

static int ArchiveWriter_Fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// A name that ends early compares as zero there, so "ab" comes before "abc". Names that agree in
// their first 32 bytes count as equal, whatever follows, and false is returned for both orders as
// std::sort-like functions require.
bool ArchiveWriter_NameLess(const std::string& a, const std::string& b)
{
    for (size_t i = 0; i < 32; i++)
    {
        int ca = i < a.size() ? ArchiveWriter_Fold((unsigned char)a[i]) : 0;
        int cb = i < b.size() ? ArchiveWriter_Fold((unsigned char)b[i]) : 0;
        if (ca != cb)
            return ca < cb;
        if (ca == 0)
            return false;
    }
    return false;
}

void ArchiveWriter::AddStored(const std::string& name, const std::vector<uint8_t>& data)
{
    members.push_back({name, data, (int32_t)data.size(), 0, false, 0});
}

void ArchiveWriter::AddStored(const std::string& name, const std::string& text)
{
    AddStored(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Even empty data packs to one packet with a 4-byte header, so the packed length is not 0 and the
// member is not taken for a stored one.
void ArchiveWriter::AddPacked(const std::string& name, const std::vector<uint8_t>& data, int form, size_t packetSize)
{
    std::vector<uint8_t> packed = BytePairPacker_Pack(data, form, packetSize);
    members.push_back({name, packed, (int32_t)data.size(), (int32_t)packed.size(), false, 0});
}

void ArchiveWriter::AddRaw(const std::string& name, const std::vector<uint8_t>& bytes, int32_t length,
                           int32_t packedLength)
{
    members.push_back({name, bytes, length, packedLength, false, 0});
}

// Applies to members already added, and to each one with exactly this spelling. An unknown name
// changes nothing.
void ArchiveWriter::SetOffset(const std::string& name, int32_t offset)
{
    for (ArchiveWriterMember& member : members)
    {
        if (member.name == name)
        {
            member.bOffsetGiven = true;
            member.offset = offset;
        }
    }
}

// Appends the low byte first, whatever the byte order of the host.
static void ArchiveWriter_PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(word >> (8 * i)));
}

std::vector<uint8_t> ArchiveWriter::Build() const
{
    // Sorting pointers leaves the members in place and avoids copying their data.
    std::vector<const ArchiveWriterMember*> order;
    for (const ArchiveWriterMember& member : members)
        order.push_back(&member);
    if (!bUnsorted)
        std::stable_sort(order.begin(), order.end(),
                         [](const ArchiveWriterMember* a, const ArchiveWriterMember* b)
                         { return ArchiveWriter_NameLess(a->name, b->name); });

    std::vector<uint8_t> out;
    std::vector<int32_t> offsets;
    for (const ArchiveWriterMember* pMember : order)
    {
        offsets.push_back((int32_t)out.size());
        out.insert(out.end(), pMember->bytes.begin(), pMember->bytes.end());
    }
    for (size_t i = 0; i < order.size(); i++)
    {
        const ArchiveWriterMember* pMember = order[i];
        // Starts as zeros, so a short name is padded and a name of 32 bytes or more fills the
        // field completely.
        uint8_t name[32] = {0};
        std::memcpy(name, pMember->name.data(), std::min<size_t>(pMember->name.size(), 32));
        out.insert(out.end(), name, name + 32);
        ArchiveWriter_PutWord(out, 0);
        ArchiveWriter_PutWord(out, (uint32_t)pMember->length);
        ArchiveWriter_PutWord(out, (uint32_t)pMember->packedLength);
        ArchiveWriter_PutWord(out, (uint32_t)(pMember->bOffsetGiven ? pMember->offset : offsets[i]));
        // With these four words an entry is 32 + 16 + 16 = 64 bytes.
        for (int k = 0; k < 4; k++)
            ArchiveWriter_PutWord(out, 0xA5A5A5A5u); // reserved and working space: the reader ignores or clears them
    }
    // Each directory takes 256 bytes, all left zero.
    out.insert(out.end(), (size_t)nmbrOfDirs * 256, 0);
    ArchiveWriter_PutWord(out, (uint32_t)order.size());
    ArchiveWriter_PutWord(out, (uint32_t)nmbrOfDirs);
    return out;
}

bool ArchiveWriter::Write(const std::string& path) const
{
    std::vector<uint8_t> bytes = Build();
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    // Closing can report a failed write of buffered data, so its result counts too. It comes first
    // in the condition so that the file is closed even after a short write.
    return std::fclose(pFile) == 0 && ok;
}

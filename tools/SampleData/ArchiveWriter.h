// Archive writer: builds ".vfa" archive files (member data, then the entry table sorted by name, the directory
// table and the two counts), with stored and byte-pair packed members and, for damaged-file fixtures, members
// whose fields are given as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ArchiveWriterMember
{
    std::string name;           // written into the 32-byte field, cut at 32 bytes (no terminator when it fills it)
    std::vector<uint8_t> bytes; // what is stored at the offset
    int32_t length;             // unpacked size
    int32_t packedLength;       // 0 = stored
    bool bOffsetGiven;
    int32_t offset; // used when bOffsetGiven (for example negative)
};

// The order of the entry table: bytes as unsigned values after folding A-Z to lower case, within 32 bytes.
bool ArchiveWriter_NameLess(const std::string& a, const std::string& b);

class ArchiveWriter
{
  public:
    void AddStored(const std::string& name, const std::vector<uint8_t>& data);
    void AddStored(const std::string& name, const std::string& text);
    // Packs with the byte-pair packer in the given table form (-1: the smallest per packet).
    void AddPacked(const std::string& name, const std::vector<uint8_t>& data, int form = -1, size_t packetSize = 2048);
    void AddRaw(const std::string& name, const std::vector<uint8_t>& bytes, int32_t length, int32_t packedLength);
    // Gives the named member this offset instead of the one its place in the file gives.
    void SetOffset(const std::string& name, int32_t offset);
    void SetDirectoryCount(int32_t count) { nmbrOfDirs = count; }
    // Leaves the entries in the order they were added (a damaged archive).
    void SetUnsorted(bool bUnsortedIn) { bUnsorted = bUnsortedIn; }

    std::vector<uint8_t> Build() const;
    // Writes the archive to a host path; false when the file cannot be written.
    bool Write(const std::string& path) const;

    const std::vector<ArchiveWriterMember>& Members() const { return members; }

  private:
    std::vector<ArchiveWriterMember> members;
    int32_t nmbrOfDirs = 0;
    bool bUnsorted = false;
};

/*
 * Lays out an animation as one block of bytes in which tables refer to each other by offsets from
 * the start. Build first gathers the distinct rotation and scale records, then computes the place
 * of every table, and only then allocates the buffer and fills it. The record pool must not grow
 * once the layout is fixed, so the filling pass looks up values that the gathering pass has
 * already added.
 */
#include "AnimWriter.h"

#include "Animation.h"
#include "FileSys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

AnimWriterKey AnimWriter_Key(int32_t frame)
{
    AnimWriterKey key = {frame, {0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};
    return key;
}

// The axis must have length 1, or the quaternion will not. A quarter turn about Y gives sin and
// cos of 45 degrees, so the rotation is about (0, 0.7071, 0, 0.7071).
AnimWriterKey AnimWriter_TurnKey(int32_t frame, float axisX, float axisY, float axisZ, float angle)
{
    AnimWriterKey key = AnimWriter_Key(frame);
    float s = (float)std::sin(angle * 0.5);
    key.rotation[0] = axisX * s;
    key.rotation[1] = axisY * s;
    key.rotation[2] = axisZ * s;
    key.rotation[3] = (float)std::cos(angle * 0.5);
    return key;
}

template <typename T> static void AnimWriter_Put(std::vector<uint8_t>* pBytes, size_t at, const T& value)
{
    std::memcpy(pBytes->data() + at, &value, sizeof(T));
}

// Rotation and scale records of equal values are written once and shared by their keys.
class AnimWriterRecords
{
  public:
    // Returns a byte offset from the start of the shared records, 16 per record: the third
    // distinct record gets 32. Values are matched exactly, without a tolerance. They must not be
    // NaN, which has no place in the map's ordering.
    uint32_t Add(const float values[4])
    {
        std::array<float, 4> record = {values[0], values[1], values[2], values[3]};
        auto found = offsets.find(record);
        if (found != offsets.end())
            return found->second;
        uint32_t offset = (uint32_t)(records.size() * 16);
        offsets[record] = offset;
        records.push_back(record);
        return offset;
    }
    // Kept in the order of first use, so a record's index times 16 is the offset handed out for
    // it.
    std::vector<std::array<float, 4>> records;

  private:
    std::map<std::array<float, 4>, uint32_t> offsets;
};

std::vector<uint8_t> AnimWriter::Build() const
{
    // Sorted as a copy, since Build is const and leaves the caller's definitions in their order.
    // The stable sort keeps definitions with equal names in the order they were added.
    std::vector<AnimWriterDef> sorted = defs;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AnimWriterDef& a, const AnimWriterDef& b)
                     { return FileSys_CompareNames(a.name.c_str(), b.name.c_str()) < 0; });
    AnimWriterRecords shared;
    size_t nmbrOfKeys = 0;
    for (const AnimWriterNode& node : nodes)
    {
        nmbrOfKeys += node.keys.size();
        for (const AnimWriterKey& key : node.keys)
        {
            // A scale has three parts; the fourth is filled with 1 to make a record of the same
            // size as a rotation. The filling pass must build it the same way to find it again.
            const float scale[4] = {key.scale[0], key.scale[1], key.scale[2], 1.0f};
            shared.Add(key.rotation);
            shared.Add(scale);
        }
    }

    // Header, nodes, key tables, position records (they carry the frame), shared records, definitions, names.
    size_t nodesAt = sizeof(AnmFileHeader);
    size_t at = nodesAt + nodes.size() * sizeof(AnmFileNode);
    // Where each node's key table starts, needed again when the node records and the keys are
    // written.
    std::vector<size_t> keysAt;
    for (const AnimWriterNode& node : nodes)
    {
        keysAt.push_back(at);
        at += node.keys.size() * sizeof(AnmFileKey);
    }
    size_t positionsAt = at;
    at += nmbrOfKeys * sizeof(AnmFilePosition);
    size_t sharedAt = at;
    at += shared.records.size() * 16;
    size_t defsAt = at;
    at += sorted.size() * sizeof(AnmFileAnimDef);
    std::vector<size_t> namesAt;
    for (const AnimWriterDef& def : sorted)
    {
        namesAt.push_back(at);
        at += def.name.size() + 1;
    }
    // Rounds the size up to a multiple of 4: 101 becomes 104, and 104 stays. The added bytes are
    // zero.
    std::vector<uint8_t> bytes((at + 3) & ~(size_t)3, 0);

    AnmFileHeader header = {};
    header.nmbrOfFrames = nmbrOfFrames;
    header.nmbrOfNodes = (int32_t)nodes.size();
    header.nodesOffset = (uint32_t)nodesAt;
    header.nmbrOfAnimDefs = (int32_t)sorted.size();
    header.animDefsOffset = (uint32_t)defsAt;
    AnimWriter_Put(&bytes, 0, header);

    // Runs on through the keys of all nodes, as the position records form one table. They are not
    // shared, because each also holds its key's frame.
    size_t position = positionsAt;
    for (size_t n = 0; n < nodes.size(); n++)
    {
        const AnimWriterNode& node = nodes[n];
        AnmFileNode record = {};
        for (int i = 0; i < 3; i++)
            record.pivot[i] = node.pivot[i];
        record.pivot[3] = 1.0f;
        record.otherOffset = 0;
        record.parentIndex = node.parent;
        record.nmbrOfKeys = (int32_t)node.keys.size();
        record.keysOffset = (uint32_t)keysAt[n];
        AnimWriter_Put(&bytes, nodesAt + n * sizeof(AnmFileNode), record);
        for (size_t k = 0; k < node.keys.size(); k++, position += sizeof(AnmFilePosition))
        {
            const AnimWriterKey& key = node.keys[k];
            const float scale[4] = {key.scale[0], key.scale[1], key.scale[2], 1.0f};
            // Add returns an offset within the shared records, so the start of that table is added
            // to make it absolute.
            AnmFileKey entry = {(uint32_t)position, (uint32_t)sharedAt + shared.Add(key.rotation),
                                (uint32_t)sharedAt + shared.Add(scale)};
            AnimWriter_Put(&bytes, keysAt[n] + k * sizeof(AnmFileKey), entry);
            AnmFilePosition record = {{key.position[0], key.position[1], key.position[2]}, key.frame};
            AnimWriter_Put(&bytes, position, record);
        }
    }
    for (size_t r = 0; r < shared.records.size(); r++)
        std::memcpy(bytes.data() + sharedAt + r * 16, shared.records[r].data(), 16);

    for (size_t d = 0; d < sorted.size(); d++)
    {
        const AnimWriterDef& def = sorted[d];
        AnmFileAnimDef record = {(uint32_t)namesAt[d], def.mode, def.firstFrame, def.lastFrame, def.flags};
        AnimWriter_Put(&bytes, defsAt + d * sizeof(AnmFileAnimDef), record);
        // The definition's record points at this copy of the name, which includes its terminator.
        std::memcpy(bytes.data() + namesAt[d], def.name.c_str(), def.name.size() + 1);
    }
    return bytes;
}

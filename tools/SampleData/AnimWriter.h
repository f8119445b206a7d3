// ".anm" writer: nodes with their pivots, parents and keys, and the named definitions, laid out as the engine
// reads them: the header, the node table, each node's key table, the position records, the rotation and scale
// records (equal ones shared by their keys), the definition table (sorted by name in the engine's order) and the
// names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AnimWriterKey
{
    int32_t frame;
    float position[3];
    float rotation[4]; // quaternion x, y, z, w
    float scale[3];
};

struct AnimWriterNode
{
    float pivot[3];
    int32_t parent; // -1 for a root node
    std::vector<AnimWriterKey> keys;
};

struct AnimWriterDef
{
    std::string name;
    int32_t mode; // ANIMDEF_MODE_*
    int16_t firstFrame;
    int16_t lastFrame;
    uint32_t flags; // ANIMDEF_FLAG_*
};

// A key at rest: no offset, no turn, scale 1.
AnimWriterKey AnimWriter_Key(int32_t frame);
// A key turned by angle radians about a unit axis (the quaternion axis x sin(angle / 2), cos(angle / 2)).
AnimWriterKey AnimWriter_TurnKey(int32_t frame, float axisX, float axisY, float axisZ, float angle);

class AnimWriter
{
  public:
    int32_t nmbrOfFrames = 1;
    std::vector<AnimWriterNode> nodes;
    std::vector<AnimWriterDef> defs;

    std::vector<uint8_t> Build() const;
};

// A level path file from arbitrary text, read as a single path and as all four segments of a joined routine:
// the path and the trick points must stay within their tables, and every trick point the judging can reach
// must name a slot of the level's trick list or be the end marker.
#include "FuzzSupport.h"
#include "SkatingPath.h"

static void SkatingPathFuzz_Check(const PathSpline& path, const TrickNode* pNodes, int32 count)
{
    FUZZ_CHECK(path.nodeCount >= 0 && path.nodeCount <= SKATINGPATH_NODES);
    FUZZ_CHECK(count >= 0 && count <= SKATINGPATH_TRICK_NODES);
    for (int32 i = 0; i < count; i++)
    {
        FUZZ_CHECK(pNodes[i].slot < LEVEL_TRICK_SLOTS);
        FUZZ_CHECK(pNodes[i].segment >= -1 && pNodes[i].segment < SKATINGPATH_SEGMENTS);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeFile("fuzz.lv2", pData, size);
    static PathSpline path = {};
    static TrickNode nodes[SKATINGPATH_TRICK_NODES];
    if (!path.nodes)
        path.Init(SKATINGPATH_NODES, 1);
    float length = 0.0f;
    int32 count = SkatingPath_LoadSingle("fuzz.lv2", 0, &path, nodes, &length);
    SkatingPathFuzz_Check(path, nodes, count);
    if (path.nodeCount > 0)
        path.GetPosition(0.5f);

    const char* const names[SKATINGPATH_SEGMENTS] = {"fuzz.lv2", "fuzz.lv2", "fuzz.lv2", "fuzz.lv2"};
    const int32 levels[SKATINGPATH_SEGMENTS] = {0, 1, 2, 3};
    count = SkatingPath_LoadSegments(names, levels, &path, nodes, &length);
    SkatingPathFuzz_Check(path, nodes, count);
    return 0;
}

// The sample skaters' skeleton, defined once: the nodes and parents that every skater model and the shared
// animation "act_01_solvie" use, and each skater's pivots (joint positions in model space: y up, the skater facing
// +z with her left towards -x, the blades on the ice at y = 0). Node k is posed into model matrix k + 1. The ".mdl"
// writer gives each skater model her own pivots as its anim-node records; an animation takes skater 0's.
#pragma once

enum SkaterSkeletonNodeId
{
    SKATER_NODE_HIPS,
    SKATER_NODE_SPINE,
    SKATER_NODE_CHEST,
    SKATER_NODE_NECK,
    SKATER_NODE_HEAD,
    SKATER_NODE_LEFT_UPPERARM,
    SKATER_NODE_LEFT_FOREARM,
    SKATER_NODE_LEFT_HAND,
    SKATER_NODE_RIGHT_UPPERARM,
    SKATER_NODE_RIGHT_FOREARM,
    SKATER_NODE_RIGHT_HAND,
    SKATER_NODE_LEFT_THIGH,
    SKATER_NODE_LEFT_SHIN,
    SKATER_NODE_LEFT_FOOT,
    SKATER_NODE_RIGHT_THIGH,
    SKATER_NODE_RIGHT_SHIN,
    SKATER_NODE_RIGHT_FOOT,
    SKATER_SKELETON_NODES
};

// Solvie, Kestine, Avrine: the order of the game's skater numbers.
#define SKATER_SKELETON_SKATERS 3

struct SkaterSkeletonNode
{
    const char* name;
    int parent;     // -1 for the root
    float pivot[3]; // skater 0's joint, in world units (metres)
};

inline const SkaterSkeletonNode* SkaterSkeleton_Nodes()
{
    static const SkaterSkeletonNode nodes[SKATER_SKELETON_NODES] = {
        {"hips", -1, {0.0f, 0.98f, 0.0f}},
        {"spine", SKATER_NODE_HIPS, {0.0f, 1.12f, 0.0f}},
        {"chest", SKATER_NODE_SPINE, {0.0f, 1.30f, 0.0f}},
        {"neck", SKATER_NODE_CHEST, {0.0f, 1.44f, 0.0f}},
        {"head", SKATER_NODE_NECK, {0.0f, 1.50f, 0.0f}},
        {"left_upperarm", SKATER_NODE_CHEST, {-0.19f, 1.40f, 0.0f}},
        {"left_forearm", SKATER_NODE_LEFT_UPPERARM, {-0.34f, 1.20f, 0.02f}},
        {"left_hand", SKATER_NODE_LEFT_FOREARM, {-0.46f, 1.02f, 0.04f}},
        {"right_upperarm", SKATER_NODE_CHEST, {0.19f, 1.40f, 0.0f}},
        {"right_forearm", SKATER_NODE_RIGHT_UPPERARM, {0.34f, 1.20f, 0.02f}},
        {"right_hand", SKATER_NODE_RIGHT_FOREARM, {0.46f, 1.02f, 0.04f}},
        {"left_thigh", SKATER_NODE_HIPS, {-0.09f, 0.94f, 0.0f}},
        {"left_shin", SKATER_NODE_LEFT_THIGH, {-0.09f, 0.52f, 0.02f}},
        {"left_foot", SKATER_NODE_LEFT_SHIN, {-0.09f, 0.12f, 0.0f}},
        {"right_thigh", SKATER_NODE_HIPS, {0.09f, 0.94f, 0.0f}},
        {"right_shin", SKATER_NODE_RIGHT_THIGH, {0.09f, 0.52f, 0.02f}},
        {"right_foot", SKATER_NODE_RIGHT_SHIN, {0.09f, 0.12f, 0.0f}},
    };
    return nodes;
}

// Each skater is skater 0 scaled about the ice: Kestine a little taller, Avrine a little shorter.
inline float SkaterSkeleton_Scale(int skater)
{
    static const float scales[SKATER_SKELETON_SKATERS] = {1.0f, 1.05f, 0.95f};
    return skater >= 0 && skater < SKATER_SKELETON_SKATERS ? scales[skater] : 1.0f;
}

// A skater's pivot of a node (x, y, z).
inline void SkaterSkeleton_Pivot(int skater, int node, float pPivot[3])
{
    const float scale = SkaterSkeleton_Scale(skater);
    for (int i = 0; i < 3; i++)
        pPivot[i] = SkaterSkeleton_Nodes()[node].pivot[i] * scale;
}

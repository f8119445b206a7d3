#include "SkaterSkeleton.h"

#include <gtest/gtest.h>

// Matrices are built in node order, so a parent must come before its children; the animation rejects loops.
TEST(SkaterSkeleton, IsOneTreeWithParentsBeforeChildren)
{
    const SkaterSkeletonNode* pNodes = SkaterSkeleton_Nodes();
    EXPECT_EQ(pNodes[0].parent, -1);
    for (int node = 1; node < SKATER_SKELETON_NODES; node++)
    {
        EXPECT_GE(pNodes[node].parent, 0) << pNodes[node].name;
        EXPECT_LT(pNodes[node].parent, node) << pNodes[node].name;
        for (int other = 0; other < node; other++)
            EXPECT_STRNE(pNodes[node].name, pNodes[other].name);
    }
}

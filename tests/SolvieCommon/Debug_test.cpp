/*
 * Tests the debug target list and its cursor, which live in module state that Debug_Init sets up
 * and Debug_Deinit ends. One test steps the cursor through lists of zero to three targets and then
 * empties the list again. The other expects the process to exit on a second init and on one target
 * too many.
 */
#include "Debug.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The positions the cursor visits, starting with the current one.
std::vector<const Vector*> Walk(void (*step)(), int32 steps)
{
    // The position is recorded before the step, so the cursor ends one step past the last entry:
    // four steps over a, b, c from a return a, b, c, a and leave it on b.
    std::vector<const Vector*> visited;
    for (int32 i = 0; i < steps; i++)
    {
        visited.push_back(Debug_GetCurrentTargetPosition());
        step();
    }
    return visited;
}
} // namespace

TEST(Debug, TargetCursorWrapsBothWaysAndDoesNothingWithoutTargets)
{
    Debug_Init();
    EXPECT_EQ(gpDebugFont, nullptr);
    EXPECT_EQ(Debug_GetCurrentTarget(), nullptr);
    Debug_NextTarget();
    Debug_PrevTarget();
    EXPECT_EQ(Debug_GetCurrentTargetPosition(), nullptr);

    const Vector a = {1, 0, 0, 0}, b = {2, 0, 0, 0}, c = {3, 0, 0, 0};
    DebugTarget* pA = Debug_AddTarget(&a);
    EXPECT_EQ(Debug_GetCurrentTarget(), pA); // the first one added
    EXPECT_EQ(Walk(Debug_NextTarget, 2), (std::vector<const Vector*>{&a, &a}));
    Debug_AddTarget(&b);
    DebugTarget* pC = Debug_AddTarget(&c);
    EXPECT_EQ(Walk(Debug_NextTarget, 4), (std::vector<const Vector*>{&a, &b, &c, &a}));
    EXPECT_EQ(Walk(Debug_PrevTarget, 4), (std::vector<const Vector*>{&b, &a, &c, &b}));

    // Removing the current target moves the cursor on; removing the last one leaves none.
    Debug_PrevTarget();
    EXPECT_EQ(Debug_GetCurrentTarget(), pC);
    Debug_RemoveTarget(pC);
    EXPECT_EQ(Debug_GetCurrentTargetPosition(), &a);
    Debug_RemoveTarget(pA);
    EXPECT_EQ(Debug_GetCurrentTargetPosition(), &b);
    Debug_RemoveTarget(Debug_GetCurrentTarget());
    EXPECT_EQ(Debug_GetCurrentTarget(), nullptr);
    Debug_Deinit();
}

namespace
{
void AddOneTargetTooMany()
{
    static const Vector v = {0.0f, 0.0f, 0.0f, 0.0f};
    Debug_Init();
    // The <= makes DEBUG_MAX_TARGETS + 1 calls, so it is the final one that finds the list full.
    for (int32 i = 0; i <= DEBUG_MAX_TARGETS; i++)
        Debug_AddTarget(&v);
}
} // namespace

TEST(DebugDeathTest, SecondStartAndFullTargetListAreFatal)
{
    EXPECT_EXIT((Debug_Init(), Debug_Init()), ::testing::ExitedWithCode(1), "Debug module re-initialised");
    EXPECT_EXIT(AddOneTargetTooMany(), ::testing::ExitedWithCode(1), "list full");
}

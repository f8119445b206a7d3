/*
 * Fills a light pool and checks what a light stores, then checks what happens when the pool is
 * full. Both tests build their own pool with Create, add lights through AddLight and release it
 * with Destroy.
 */
#include "LightList.h"

#include <gtest/gtest.h>

TEST(LightList, AddLightStoresTheRangeItsSquareAndTheirInverses)
{
    const uint32 bounds[LIGHTLIST_NMBR_OF_SETTINGS] = {1, 2, 3, 4, 5, 6, 7, 8};
    LightList* pList = LightList::Create(2, bounds);
    EXPECT_EQ(pList->settings[0], 1u);
    EXPECT_EQ(pList->settings[7], 8u);
    const Vector position = {0.0f, 0.0f, -30.0f, 0.0f};
    const PointLightParams params = {0.2f, 0.4f, 1.0f, 1.0f, 60.0f, 1};
    PointLight* pLight = LightList::AddLight(pList, &position, &params);
    ASSERT_NE(pLight, nullptr);
    EXPECT_FLOAT_EQ(pLight->range, 60.0f);
    EXPECT_FLOAT_EQ(pLight->rangeSquared, 3600.0f);
    EXPECT_FLOAT_EQ(pLight->invRange, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(pLight->invRangeSquared, 1.0f / 3600.0f);
    EXPECT_FLOAT_EQ(pLight->z, -30.0f);
    EXPECT_FLOAT_EQ(pLight->g, 0.4f);
    EXPECT_EQ(pLight->enabled, 1);
    EXPECT_EQ(pLight->pOwner, pList);
    EXPECT_EQ(pList->lights.GetNmbrOfUsed(), 1);
    LightList::Destroy(pList);

    // A null bounds pointer is accepted and leaves the settings at zero.
    LightList* pBare = LightList::Create(1, NULL);
    EXPECT_EQ(pBare->settings[3], 0u);
    LightList::Destroy(pBare);
}

TEST(LightListDeathTest, APoolTakesAsManyLightsAsItsCapacity)
{
    const Vector position = {0.0f, 0.0f, 0.0f, 0.0f};
    const PointLightParams params = {1.0f, 1.0f, 1.0f, 1.0f, 10.0f, 1};
    for (int capacity : {0, 3})
    {
        LightList* pList = LightList::Create(capacity, NULL);
        for (int i = 0; i < capacity; i++)
            EXPECT_NE(LightList::AddLight(pList, &position, &params), nullptr);
        // The add beyond the capacity runs in a child process, so the pool here keeps its lights
        // and can still be destroyed. If the call returned, _exit(0) would give the wrong exit
        // code. Capacity 0 makes the very first add the failing one.
        EXPECT_EXIT(
            {
                LightList::AddLight(pList, &position, &params);
                _exit(0);
            },
            ::testing::ExitedWithCode(1), "\\(!IsFull\\(\\)\\)\nlist full")
            << capacity;
        LightList::Destroy(pList);
    }
}

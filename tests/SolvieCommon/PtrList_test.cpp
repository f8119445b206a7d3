/*
 * Exercises a fixed-capacity list of pointers to objects that stay with the caller. Each test
 * sizes the list with Init, changes it through Add and Remove, and reads the order back by walking
 * from GetFirst until the null entry that ends the used part. The death test covers misuse, which
 * must end the process with exit code 1 and a message.
 */
#include "PtrList.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PtrList, HoldsTheCallersPointersUpToItsCapacity)
{
    int items[3] = {10, 20, 30};
    PtrList<int> list;
    list.Init(3);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(3, list.GetNmbrOfFree());
    for (int& item : items)
        list.Add(&item);
    EXPECT_TRUE(list.IsFull());
    std::vector<int> walked;
    for (int** pp = list.GetFirst(); *pp; pp++)
        walked.push_back(**pp);
    EXPECT_EQ((std::vector<int>{30, 20, 10}), walked); // the newest entry first
    list.Deinit();
    EXPECT_FALSE(list.IsInitialised());
}

TEST(PtrList, RemoveMovesTheFirstEntryIntoTheFreedSlot)
{
    int items[4] = {1, 2, 3, 4};
    PtrList<int> list;
    list.Init(4);
    for (int& item : items)
        list.Add(&item);
    // The walk is 4, 3, 2, 1 before this call. The first entry, 4, takes the slot of 2 and the
    // start moves on by one, so removal does not keep the order.
    list.Remove(&items[1]);
    std::vector<int> walked;
    for (int** pp = list.GetFirst(); *pp; pp++)
        walked.push_back(**pp);
    EXPECT_EQ((std::vector<int>{3, 4, 1}), walked);
    EXPECT_FALSE(list.IsFull());
    EXPECT_EQ(1, list.GetNmbrOfFree());
    list.Add(&items[1]);
    EXPECT_TRUE(list.IsFull());
    list.Deinit();
}

TEST(PtrList, CapacityZeroIsFullAtOnce)
{
    PtrList<int> list;
    list.Init(0);
    EXPECT_TRUE(list.IsFull());
    EXPECT_TRUE(list.IsEmpty());
    list.Deinit();
}

TEST(PtrListDeathTest, ChecksOfTheList)
{
    EXPECT_EXIT(
        {
            int item = 0;
            PtrList<int> list;
            list.Init(1);
            list.Add(&item);
            list.Add(&item);
        },
        ::testing::ExitedWithCode(1), "\\(!IsFull\\(\\)\\)\nlist full");
    EXPECT_EXIT(
        {
            PtrList<int> list;
            list.Init(1);
            list.Add(nullptr);
        },
        ::testing::ExitedWithCode(1), "\\(p!=0\\)\ninvalid parameter");
    // The list is empty here, so the search for the pointer finds nothing.
    EXPECT_EXIT(
        {
            int item = 0;
            PtrList<int> list;
            list.Init(2);
            list.Remove(&item);
        },
        ::testing::ExitedWithCode(1), "\\(false\\)\nitem not found");
}

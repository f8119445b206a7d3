#include "PtrListDL.h"

#include "StdMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace
{
struct Odd // three bytes: the pointer table after N of these needs padding
{
    char c[3];
};
struct Wide
{
    double d[5];
};
} // namespace

// Owners keep pools in their module state: a pool is its mark alone.
static_assert(sizeof(PtrListDL<Wide>) == sizeof(Wide**), "the pool is one pointer");

TEST(PtrListDL, FillsToCapacityFromOneBlockOfRecords)
{
    const int capacity = 5;
    PtrListDL<Odd> pool;
    pool.Init(capacity);
    EXPECT_TRUE(pool.IsEmpty());
    EXPECT_EQ(capacity, pool.GetNmbrOfFree());
    std::vector<Odd*> taken;
    for (int k = 0; k < capacity; k++)
    {
        EXPECT_FALSE(pool.IsFull()) << k;
        taken.push_back(pool.Add());
    }
    EXPECT_TRUE(pool.IsFull());
    EXPECT_FALSE(pool.IsEmpty());
    EXPECT_EQ(capacity, pool.GetNmbrOfUsed());
    EXPECT_EQ(0, pool.GetNmbrOfFree());
    // The mark moves down the table, so the last record comes first; the records lie one after another.
    Odd* pFirstRecord = taken.back();
    for (int k = 0; k < capacity; k++)
        EXPECT_EQ(pFirstRecord + (capacity - 1 - k), taken[k]) << k;
    // The pointer table follows them, aligned for pointers.
    EXPECT_EQ(0u, (uintptr_t)pool.GetFirst() % alignof(Odd*));
    EXPECT_GE((uintptr_t)(pool.GetFirst() - 1), (uintptr_t)(pFirstRecord + capacity));
    pool.Deinit();
    EXPECT_FALSE(pool.IsInitialised());
}

TEST(PtrListDL, PointerTableIsAlignedWhateverTheRecordSize)
{
    for (int capacity = 1; capacity <= 9; capacity++)
    {
        PtrListDL<Odd> odd;
        odd.Init(capacity);
        EXPECT_EQ(0u, (uintptr_t)odd.GetFirst() % alignof(Odd*)) << capacity;
        EXPECT_EQ(nullptr, *odd.GetFirst());
        EXPECT_EQ(capacity, odd.GetNmbrOfFree());
        odd.Add()->c[2] = 'x'; // a record's last byte does not reach the table
        EXPECT_NE(nullptr, odd.GetFirst()[0]);
        odd.Deinit();
    }
    PtrListDL<Wide> wide;
    wide.Init(3);
    EXPECT_EQ(0u, (uintptr_t)wide.Add() % alignof(Wide));
    wide.Deinit();
}

TEST(PtrListDL, GivenBackRecordSwapsToTheMarkAndComesBackFirst)
{
    PtrListDL<Wide> pool;
    pool.Init(4);
    Wide* a = pool.Add();
    Wide* b = pool.Add();
    Wide* c = pool.Add();
    // Used part, from the mark: c, b, a.
    ASSERT_EQ(c, pool.GetFirst()[0]);
    pool.Remove(a);
    // a swapped with c at the mark; the mark moved past it.
    EXPECT_EQ(a, pool.GetFirst()[-1]);
    EXPECT_EQ(b, pool.GetFirst()[0]);
    EXPECT_EQ(c, pool.GetFirst()[1]);
    EXPECT_EQ(nullptr, pool.GetFirst()[2]);
    EXPECT_EQ(2, pool.GetNmbrOfUsed());
    EXPECT_EQ(2, pool.GetNmbrOfFree());
    EXPECT_EQ(a, pool.Add());
    pool.Deinit();
}

TEST(PtrListDL, GivingBackTheOnlyRecordEmptiesThePool)
{
    PtrListDL<Odd> pool;
    pool.Init(3);
    Odd* p = pool.Add();
    pool.RemoveAt(pool.GetFirst());
    EXPECT_TRUE(pool.IsEmpty());
    EXPECT_EQ(nullptr, pool.GetFirst()[0]); // the mark is back on slot N + 1
    EXPECT_EQ(p, pool.GetFirst()[-1]);
    EXPECT_EQ(3, pool.GetNmbrOfFree());
    pool.Deinit();
}

TEST(PtrListDL, WalkThatGivesBackVisitsEveryRecordOnce)
{
    PtrListDL<Wide> pool;
    pool.Init(6);
    std::vector<Wide*> used;
    for (int k = 0; k < 6; k++)
    {
        used.push_back(pool.Add());
        used.back()->d[0] = k;
    }
    std::multiset<double> visited;
    for (Wide** pp = pool.GetFirst(); *pp != nullptr; pp++)
    {
        visited.insert((*pp)->d[0]);
        if ((int)(*pp)->d[0] % 2 == 0)
            pool.RemoveAt(pp);
    }
    EXPECT_EQ((std::multiset<double>{0, 1, 2, 3, 4, 5}), visited);
    std::multiset<double> kept;
    for (Wide** pp = pool.GetFirst(); *pp != nullptr; pp++)
        kept.insert((*pp)->d[0]);
    EXPECT_EQ((std::multiset<double>{1, 3, 5}), kept);
    pool.Deinit();
}

TEST(PtrListDL, DeinitAfterManySwapsFreesTheBlockInitAllocated)
{
    // Under AddressSanitizer a free of any other address, or a leak, fails the run.
    uint32 seed = 12345;
    for (int round = 0; round < 20; round++)
    {
        const int capacity = 1 + Random(&seed, 0, 12);
        PtrListDL<Odd> pool;
        pool.Init(capacity);
        // The block's records: all of them taken once, then given back.
        std::set<Odd*> block;
        while (!pool.IsFull())
            block.insert(pool.Add());
        ASSERT_EQ(capacity, (int)block.size());
        while (!pool.IsEmpty())
            pool.RemoveAt(pool.GetFirst());
        for (int step = 0; step < 200; step++)
        {
            if (!pool.IsFull() && (pool.IsEmpty() || Random(&seed, 0, 2) == 0))
            {
                // Records never move: every record taken is one of the block's.
                Odd* pRecord = pool.Add();
                ASSERT_EQ(1u, block.count(pRecord)) << "round " << round << ", step " << step;
            }
            else
            {
                int which = Random(&seed, 0, pool.GetNmbrOfUsed());
                pool.RemoveAt(pool.GetFirst() + which);
            }
            ASSERT_EQ(capacity, pool.GetNmbrOfUsed() + pool.GetNmbrOfFree());
        }
        pool.Deinit();
        EXPECT_FALSE(pool.IsInitialised());
    }
}

TEST(PtrListDL, CapacityZeroSharesTheEmptyTable)
{
    PtrListDL<Odd> first, second;
    first.Init(0);
    second.Init(0);
    EXPECT_TRUE(first.IsFull());
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(0, first.GetNmbrOfUsed());
    EXPECT_EQ(0, first.GetNmbrOfFree());
    EXPECT_EQ(first.GetFirst(), second.GetFirst());
    first.Deinit(); // nothing to free
    EXPECT_FALSE(first.IsInitialised());
    EXPECT_TRUE(second.IsFull());
    second.Deinit();
}

TEST(PtrListDLDeathTest, ChecksOfThePool)
{
    struct Case
    {
        void (*run)();
        const char* text;
    } cases[] = {
        {[]
         {
             PtrListDL<Odd> pool;
             pool.Init(2);
             pool.Add();
             pool.Add();
             pool.Add();
         },
         "Failed Condition: \\(!IsFull\\(\\)\\)\nlist full\nFile: .*PtrListDL.h"},
        {[]
         {
             PtrListDL<Odd> pool;
             pool.Init(0);
             pool.Add();
         },
         "\\(!IsFull\\(\\)\\)\nlist full"},
        {[]
         {
             PtrListDL<Odd> pool;
             pool.Init(2);
             pool.Remove(nullptr);
         },
         "\\(p!=0\\)\ninvalid parameter"},
        {[]
         {
             PtrListDL<Odd> pool;
             pool.Init(2);
             Odd* p = pool.Add();
             pool.Remove(p);
             pool.Remove(p); // already given back
         },
         "\\(false\\)\nitem not found"},
        {[]
         {
             PtrListDL<Odd> pool;
             pool.Init(2);
             pool.Add();
             pool.RemoveAt(nullptr);
         },
         "\\(p!=0\\)\ninvalid parameter"},
        {[]
         {
             PtrListDL<Odd> pool;
             pool.Init(2);
             pool.RemoveAt(pool.GetFirst());
         },
         "\\(!IsEmpty\\(\\)\\)\nlist is empty"},
        {[]
         {
             PtrListDL<Odd> pool;
             pool.Deinit();
         },
         "\\(ppMark!=0\\)\nnot initialised"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.text);
}

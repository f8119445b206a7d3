/*
 * Checks the heap's allocation calls: misuse and impossible sizes must end the process with status
 * 1 and a message, while ordinary blocks, plain or aligned, come back non-null and are returned
 * through the free call of their own kind.
 */
#include "Heap.h"

#include <gtest/gtest.h>

TEST(HeapDeathTest, ChecksEndTheProcessWithStatus1)
{
    struct Case
    {
        void (*run)();
        const char* text;
    } cases[] = {
        {[] { Heap_MemAlloc(0); }, "Failed Condition: \\(sz\\)\nHeap trying to allocate zero sized block"},
        {[] { Heap_MemFree(nullptr); }, "\\(ptr\\)\nHeap_MemFree\\(\\) : attempting to free NULL pointer"},
        {[] { Heap_MemFreeAligned(nullptr); }, "Heap_MemFreeAligned\\(\\) : attempting to free NULL pointer"},
        {[] { Heap_MemAlloc((size_t)1 << 62); }, "\\(pMem != NULL\\)\nOut of memory allocating"},
        {[] { Heap_MemAllocAligned((size_t)1 << 62, 64); }, "\\(pMem != NULL\\)\nOut of memory allocating"},
        {[]
         {
             // The first call must succeed for the second to fail. Both run in the death test's
             // child process, so the parent's heap stays uninitialised, which the
             // Heap_Deinitialise case after this one relies on.
             Heap_Initialise(5500);
             Heap_Initialise(5500);
         },
         "Called Heap_Initialise twice"},
        {[] { Heap_Deinitialise(); }, "Called Heap_Deinitialise on uninitialised heap"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.text);
}

TEST(Heap, AllocatesWhetherOrNotInitialised)
{
    void* p = Heap_MemAlloc(16);
    ASSERT_NE(nullptr, p);
    Heap_MemFree(p);
    void* q = Heap_MemAllocAligned(100, 64);
    ASSERT_NE(nullptr, q);
    Heap_MemFreeAligned(q);
}

TEST(Heap, AlignedAllocationTakesAnySizeWithoutTheZeroSizeCheck)
{
    // Only the plain allocation refuses an empty block; the aligned one gives a block that can be freed.
    void* p = Heap_MemAllocAligned(0, 64);
    ASSERT_NE(nullptr, p);
    Heap_MemFreeAligned(p);
}

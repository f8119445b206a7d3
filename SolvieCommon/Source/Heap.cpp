#include "Heap.h"

#include "Assert.h"
#include "Str.h"

#include <cstdlib>

static bool heapInitialised = false;

void Heap_Initialise(int size)
{
    (void)size; // the runtime heap has no fixed size
    ASSERT(heapInitialised == false, "Called Heap_Initialise twice");
    heapInitialised = true;
}

void Heap_Deinitialise()
{
    ASSERT(heapInitialised == true, "Called Heap_Deinitialise on uninitialised heap");
    heapInitialised = false;
}

bool Heap_IsInitialised()
{
    return heapInitialised;
}

void* Heap_MemAlloc(size_t sz)
{
    ASSERT(sz, "Heap trying to allocate zero sized block");
    void* pMem = std::malloc(sz ? sz : 1);
    ASSERT(pMem != NULL, Str_Printf("Out of memory allocating %dbytes", (int)sz));
    return pMem;
}

void Heap_MemFree(void* ptr)
{
    ASSERT(ptr, "Heap_MemFree() : attempting to free NULL pointer");
    std::free(ptr);
}

void* Heap_MemAllocAligned(size_t sz, size_t alignment)
{
    (void)alignment; // the runtime's own alignment serves every caller
    // No size check here: only running out of memory is reported (one byte stands in for none, so that an
    // empty request still gives a block to free).
    void* pMem = std::malloc(sz ? sz : 1);
    ASSERT(pMem != NULL, Str_Printf("Out of memory allocating %dbytes", (int)sz));
    return pMem;
}

void Heap_MemFreeAligned(void* ptr)
{
    ASSERT(ptr, "Heap_MemFreeAligned() : attempting to free NULL pointer");
    std::free(ptr);
}

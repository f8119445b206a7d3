// The record pool: one heap block holds N fixed-size records and a table of N + 2 record pointers bounded by
// NULL slots. A mark divides the table: slots below it hold the free records, the mark and the slots above it
// the used ones. Taking and giving back move a pointer and swap two slots; records never move.
#pragma once

#include "Assert.h"
#include "Heap.h"

#include <cstddef>
#include <cstdint>

// What the pool and the plain pointer list share: the mark and the used part of the table. A check that
// returns (while an earlier report is showing) leaves the list as it was.
template <typename T> class PtrListUsed
{
  public:
    T** ppMark = NULL;

    bool IsInitialised() const { return ppMark != NULL; }
    bool IsEmpty() const { return *ppMark == NULL; }
    // The first used slot: walk with for (T** pp = list.GetFirst(); *pp; pp++). Giving back the current slot's
    // entry with RemoveAt and going on with the next slot visits every entry once: the entry swapped in came
    // from the mark and was seen already.
    T** GetFirst() const { return ppMark; }
    int GetNmbrOfUsed() const
    {
        int count = 0;
        for (T** pp = ppMark; *pp != NULL; pp++)
            count++;
        return count;
    }

    // Gives back an entry by its pointer.
    void Remove(T* p)
    {
        if (p == NULL)
        {
            Assert_Fail("p!=0", "invalid parameter", __FILE__, __LINE__);
            return;
        }
        for (T** pp = ppMark; *pp != NULL; pp++)
        {
            if (*pp == p)
            {
                RemoveAt(pp);
                return;
            }
        }
        Assert_Fail("false", "item not found", __FILE__, __LINE__);
    }

    // Gives back the entry of a used slot: it swaps with the entry at the mark, and the mark moves up past it.
    void RemoveAt(T** pp)
    {
        if (pp == NULL)
        {
            Assert_Fail("p!=0", "invalid parameter", __FILE__, __LINE__);
            return;
        }
        if (IsEmpty())
        {
            Assert_Fail("!IsEmpty()", "list is empty", __FILE__, __LINE__);
            return;
        }
        T* p = *pp;
        *pp = *ppMark;
        *ppMark = p;
        ppMark++;
    }

  protected:
    // Every list of capacity 0 of this entry type marks the second word of this table; nothing is allocated.
    static inline T* emptyTable[2] = {NULL, NULL};

    // Capacity 0 (or a refused negative one) takes the shared empty table: returns true when it did.
    bool InitEmpty(int capacity)
    {
        if (capacity < 0)
            Assert_Fail("capacity>=0", "invalid capacity", __FILE__, __LINE__);
        if (capacity > 0)
            return false;
        ppMark = &emptyTable[1];
        return true;
    }
    // Ends the list: returns true when it owns a block for the caller to free, which the caller does before
    // clearing the mark.
    bool DeinitOwnsBlock() const
    {
        if (ppMark == NULL)
        {
            Assert_Fail("ppMark!=0", "not initialised", __FILE__, __LINE__);
            return false;
        }
        return ppMark != &emptyTable[1];
    }
};

template <typename T> class PtrListDL : public PtrListUsed<T>
{
    using PtrListUsed<T>::ppMark;

  public:
    void Init(int capacity)
    {
        if (this->InitEmpty(capacity))
            return;
        size_t n = (size_t)capacity;
        // The pointer table follows the records, aligned for pointers whatever the record size.
        size_t tableOffset = (n * sizeof(T) + alignof(T*) - 1) / alignof(T*) * alignof(T*);
        char* pBlock = (char*)Heap_MemAlloc(tableOffset + (n + 2) * sizeof(T*));
        T* pRecords = (T*)pBlock;
        T** ppTable = (T**)(pBlock + tableOffset);
        ppTable[0] = NULL;
        for (size_t i = 1; i <= n; i++)
            ppTable[i] = &pRecords[i - 1];
        ppTable[n + 1] = NULL;
        ppMark = &ppTable[n + 1];
    }

    void Deinit()
    {
        if (this->DeinitOwnsBlock())
        {
            // The first record starts the block; swaps may have moved it to any slot.
            T** ppStart = ppMark;
            while (ppStart[-1] != NULL)
                ppStart--;
            T* pLowest = *ppStart;
            for (T** pp = ppStart; *pp != NULL; pp++)
            {
                if ((uintptr_t)*pp < (uintptr_t)pLowest)
                    pLowest = *pp;
            }
            Heap_MemFree(pLowest);
        }
        ppMark = NULL;
    }

    bool IsFull() const { return ppMark[-1] == NULL; }
    int GetNmbrOfFree() const
    {
        int count = 0;
        for (T** pp = ppMark - 1; *pp != NULL; pp--)
            count++;
        return count;
    }

    // Takes a free record: the one given back last, if any.
    T* Add()
    {
        if (IsFull())
        {
            Assert_Fail("!IsFull()", "list full", __FILE__, __LINE__);
            return NULL;
        }
        ppMark--;
        return *ppMark;
    }
};

// A fixed-capacity list of pointers the caller owns: a table of N + 2 slots bounded by NULL, the entries from a
// mark up to the end. Giving back an entry moves the list's first entry into its slot.
#pragma once

#include "PtrListDL.h"

template <typename T> class PtrList : public PtrListUsed<T>
{
    using PtrListUsed<T>::ppMark;
    T** ppTable = NULL;

  public:
    void Init(int capacity)
    {
        if (this->InitEmpty(capacity))
        {
            ppTable = ppMark - 1;
            return;
        }
        size_t n = (size_t)capacity;
        ppTable = (T**)Heap_MemAlloc((n + 2) * sizeof(T*));
        for (size_t i = 0; i < n + 2; i++)
            ppTable[i] = NULL;
        ppMark = &ppTable[n + 1];
    }

    void Deinit()
    {
        if (this->DeinitOwnsBlock())
            Heap_MemFree(ppTable);
        ppTable = NULL;
        ppMark = NULL;
    }

    bool IsFull() const { return ppMark == ppTable + 1; }
    int GetNmbrOfFree() const { return (int)(ppMark - ppTable - 1); }

    void Add(T* p)
    {
        if (p == NULL)
        {
            Assert_Fail("p!=0", "invalid parameter", __FILE__, __LINE__);
            return;
        }
        if (IsFull())
        {
            Assert_Fail("!IsFull()", "list full", __FILE__, __LINE__);
            return;
        }
        ppMark--;
        *ppMark = p;
    }
};

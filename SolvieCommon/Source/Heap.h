// The engine heap: checked wrappers over the runtime allocator. Out of memory never returns NULL.
#pragma once

#include <cstddef>

void Heap_Initialise(int size);
void Heap_Deinitialise();
bool Heap_IsInitialised();

void* Heap_MemAlloc(size_t size);
void Heap_MemFree(void* ptr);
void* Heap_MemAllocAligned(size_t size, size_t alignment);
void Heap_MemFreeAligned(void* ptr);

// Test helpers for the data-file tests: the scratch working folder and a whole-file load.
#pragma once

#include "FileSys.h"
#include "Heap.h"
#include "ScratchFolder.h"

#include <string>
#include <vector>

typedef ScratchFolder DataScratch;

inline std::vector<uint8_t> DataScratch_Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Loads a whole file into a string through the file system.
inline std::string DataScratch_Load(const char* pName)
{
    int32 length = -1;
    void* pData = FileSys_Load(pName, &length, NULL, -1);
    std::string text((const char*)pData, (size_t)(length > 0 ? length : 0));
    Heap_MemFree(pData);
    return text;
}

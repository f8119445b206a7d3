// Archive tables from arbitrary files: open, look every stored name up and load what is found.
#include "File.h"
#include "FuzzSupport.h"

#include <string>

// Writes the input to a scratch file, opens it as the data archive and looks up the names from its
// own entry table, loading and freeing what is found. A fixed name is looked up last, before the
// archive is closed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeFile("", NULL, 0);
    FileSys_SetLoadHook(NULL);
    FileSys_SetExistsHook(NULL);
    std::string path = Fuzz_EnterScratchFolder() + "/Data_PC.vfa";
    Fuzz_WriteFile(path, pData, size);

    FileSysArchive* pArchive = FileSys_GetDataArchive();
    FileSys_OpenArchive(pArchive, path.c_str());
    // At most 64 entries are tried, which bounds the lookups per input.
    int32 count = pArchive->nmbrOfEntries < 64 ? pArchive->nmbrOfEntries : 64;
    for (int32 i = 0; i < count; i++)
    {
        char name[FILESYS_NAME_SIZE + 1];
        // A stored name can fill its field without a terminator, so the copy has one byte more.
        std::memcpy(name, pArchive->pEntries[i].name, FILESYS_NAME_SIZE);
        name[FILESYS_NAME_SIZE] = 0;
        int32 length = 0;
        if (!FileSys_Exists(name, &length))
            continue;
        void* pLoaded = FileSys_Load(name, &length, NULL, -1);
        if (pLoaded)
            Heap_MemFree(pLoaded);
    }
    FileSys_FindEntry(pArchive, "gamedata.ini");
    FileSys_CloseArchive(pArchive);
    return 0;
}

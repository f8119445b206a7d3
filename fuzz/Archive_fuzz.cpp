// Archive tables from arbitrary files: open, look every stored name up and load what is found.
#include "File.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static std::string Fuzz_ArchivePath()
{
    static std::string path;
    if (path.empty())
    {
        char pattern[] = "/tmp/solvie_fuzz_archive_XXXXXX";
        const char* pDir = mkdtemp(pattern);
        path = std::string(pDir ? pDir : "/tmp") + "/Data_PC.vfa";
    }
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeFile("", NULL, 0);
    FileSys_SetLoadHook(NULL);
    FileSys_SetExistsHook(NULL);
    std::string path = Fuzz_ArchivePath();
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile)
        return 0;
    if (size > 0)
        std::fwrite(pData, 1, size, pFile);
    std::fclose(pFile);

    FileSysArchive* pArchive = FileSys_GetDataArchive();
    FileSys_OpenArchive(pArchive, path.c_str());
    int32 count = pArchive->nmbrOfEntries < 64 ? pArchive->nmbrOfEntries : 64;
    for (int32 i = 0; i < count; i++)
    {
        char name[FILESYS_NAME_SIZE + 1];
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

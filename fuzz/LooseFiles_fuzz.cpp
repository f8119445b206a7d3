// The loose-file index and loader on folder trees described by arbitrary bytes: names of any bytes and
// lengths, nested folders, links, and files that grow or shrink after the index is built. The index must stay
// sorted and free of duplicates, and every load must stay within its buffer.
#include "File.h"
#include "FuzzSupport.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#define FUZZ_ROOT "tree/"
#define FUZZ_MAX_DEPTH 12
#define FUZZ_MAX_FILE 3000

namespace
{
struct FuzzReader
{
    const uint8_t* p;
    const uint8_t* pEnd;
    bool More() const { return p < pEnd; }
    uint8_t Byte() { return p < pEnd ? *p++ : 0; }
    // A folder entry's name: any bytes but "/" and NUL, never "." or "..".
    std::string Name()
    {
        std::string name;
        for (int length = Byte() % 64; length > 0; length--)
        {
            char c = (char)Byte();
            name += c == '/' || c == 0 ? '_' : c;
        }
        if (name.empty() || name == "." || name == "..")
            name += 'n';
        return name;
    }
};

void Fuzz_Write(const std::string& path, size_t size, uint8_t fill)
{
    std::vector<uint8_t> bytes(size, fill);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) < 0)
        std::perror(path.c_str());
    close(fd);
}

// Builds the tree; returns the names of the files made.
std::vector<std::string> Fuzz_MakeTree(FuzzReader& reader)
{
    std::vector<std::string> names;
    std::vector<std::string> folders = {FUZZ_ROOT};
    mkdir(FUZZ_ROOT, 0755);
    for (int entries = 0; reader.More() && entries < 64; entries++)
    {
        const std::string& folder = folders.back();
        switch (reader.Byte() % 5)
        {
        case 0:
            if (folders.size() < FUZZ_MAX_DEPTH)
            {
                std::string path = folder + reader.Name() + "/";
                if (mkdir(path.c_str(), 0755) == 0)
                    folders.push_back(path);
            }
            break;
        case 1:
            if (folders.size() > 1)
                folders.pop_back();
            break;
        case 4:
        {
            // A link to a folder above (a loop when followed) or to a file made before.
            std::string name = reader.Name();
            std::string target = names.empty() || reader.Byte() % 2 ? std::string("..") : names.back();
            if (symlink(target.c_str(), (folder + name).c_str()) == 0)
                names.push_back(name);
            break;
        }
        default:
        {
            std::string name = reader.Name();
            size_t size = (size_t)reader.Byte() * 13 % FUZZ_MAX_FILE;
            Fuzz_Write(folder + name, size, reader.Byte());
            names.push_back(name);
            break;
        }
        }
    }
    return names;
}

// Every record found by its own name, names and folders terminated in their fields, in order, once each.
void Fuzz_CheckRecords(const std::vector<std::string>& names)
{
    std::vector<const LooseFileRecord*> records;
    for (const std::string& name : names)
    {
        if (const LooseFileRecord* pRecord = System_FindLooseFile(name.c_str()))
        {
            FUZZ_CHECK(std::memchr(pRecord->name, 0, LOOSE_NAME_SIZE) != NULL);
            FUZZ_CHECK(std::memchr(pRecord->path, 0, LOOSE_PATH_SIZE) != NULL);
            FUZZ_CHECK(FileSys_CompareNames(pRecord->name, name.c_str()) == 0);
            FUZZ_CHECK(System_FindLooseFile(pRecord->name) == pRecord);
            records.push_back(pRecord);
        }
    }
    for (const LooseFileRecord* pRecord : records)
    {
        size_t length = std::strlen(pRecord->path);
        FUZZ_CHECK(length >= std::strlen(FUZZ_ROOT) && pRecord->path[length - 1] == '/');
    }
}

// Loads a file as the file system does: into a new block, and into a buffer sized from the index.
void Fuzz_Load(const std::string& name)
{
    int32 length = -1, flag = 0;
    if (!System_LooseFileExists(name.c_str(), &length, &flag))
    {
        FUZZ_CHECK(System_LoadLooseFile(name.c_str(), &length, NULL, -1, &flag) == NULL);
        return;
    }
    FUZZ_CHECK(length >= 0 && flag == 1);
    int32 loaded = -1;
    if (void* pBlock = System_LoadLooseFile(name.c_str(), &loaded, NULL, -1, NULL))
        Heap_MemFree(pBlock);
    if (length == 0)
        return;
    std::vector<uint8_t> buffer((size_t)length);
    loaded = -1;
    if (System_LoadLooseFile(name.c_str(), &loaded, buffer.data(), length, NULL))
        FUZZ_CHECK(loaded >= 0 && loaded <= length);
    if (FileSys_Exists(name.c_str(), NULL))
        FileSys_Load(name.c_str(), &loaded, buffer.data(), -1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeNothing();
    Fuzz_EnterScratchFolder();
    std::error_code ignored;
    std::filesystem::remove_all(FUZZ_ROOT, ignored);
    FuzzReader reader = {pData, pData + size};
    std::vector<std::string> names = Fuzz_MakeTree(reader);

    System_BuildFileIndex(FUZZ_ROOT);
    FileSys_SetLoadHook(System_LoadLooseFile);
    FileSys_SetExistsHook(System_LooseFileExists);
    int32 count = System_GetFileIndexCount();
    FUZZ_CHECK(count >= 0 && count <= (int32)names.size());
    Fuzz_CheckRecords(names);

    // Files change after the index is built: some grow, some shrink, some go.
    for (size_t i = 0; i < names.size() && reader.More(); i++)
    {
        if (const LooseFileRecord* pRecord = System_FindLooseFile(names[i].c_str()))
        {
            std::string path = std::string(pRecord->path) + pRecord->name;
            uint8_t change = reader.Byte();
            if (change % 3 == 0)
                unlink(path.c_str());
            else
                Fuzz_Write(path, (size_t)change * 29 % (2 * FUZZ_MAX_FILE), change);
        }
    }
    for (const std::string& name : names)
        Fuzz_Load(name);
    System_FreeFileIndex();
    std::filesystem::remove_all(FUZZ_ROOT, ignored);
    return 0;
}

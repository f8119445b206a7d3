/*
 * Checks file access against real files that each test first writes into a scratch folder of its
 * own. Plain files are opened through integer handles, and their paths are matched to the names on
 * disk without regard to case. Loose files are instead found by bare name through an index: the
 * files are written, the index is built over the folder tree, and lookups and loads then go
 * through it. The index is state shared by the whole process, so the tests that build it directly
 * also free it at their end.
 */
#include "File.h"

#include "DataScratch.h"
#include "FileSys.h"
#include "Heap.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(File, OpenModesReadWriteAndAppend)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    int32 handle = File_Open("new.bin", FILE_MODE_WRITE);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(File_Write(handle, "abc", 3), 3);
    File_Close(handle);
    struct stat info;
    ASSERT_EQ(stat("new.bin", &info), 0);
    // The mask leaves out the group and other bits, which depend on the umask of whoever runs the
    // test.
    EXPECT_EQ(info.st_mode & 0600, 0600u); // a new file can be read and written
    handle = File_Open("new.bin", FILE_MODE_APPEND);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(File_Write(handle, "de", 2), 2);
    File_Close(handle);
    EXPECT_EQ(File_GetSize("new.bin"), 5);

    handle = File_Open("new.bin", FILE_MODE_READ);
    ASSERT_GE(handle, 0);
    // The zeroes matter: the two-byte read below leaves buffer[2] at 0, which ends the string
    // built from it.
    char buffer[8] = {0};
    // The third argument is the origin: 2 counts from the end, so 5 - 2 = 3, and 0 in the later
    // call counts from the start. The result is the new absolute position.
    EXPECT_EQ(File_Seek(handle, -2, 2), 3);
    EXPECT_EQ(File_Read(handle, buffer, 8), 2); // a short read reports what it got
    EXPECT_EQ(std::string(buffer), "de");
    EXPECT_EQ(File_Seek(handle, 1, 0), 1);
    EXPECT_EQ(File_Read(handle, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "bc");
    File_Close(handle);

    EXPECT_EQ(File_Open("missing.bin", FILE_MODE_READ), -1);
    // A missing file gives size 0, so the size alone can't tell it from an empty one.
    EXPECT_EQ(File_GetSize("missing.bin"), 0);
    EXPECT_EXIT(File_Open("new.bin", 1), ::testing::ExitedWithCode(1), "Unknown open mode 1");
}

TEST(File, PlainFilesAreFoundWithoutRegardToCase)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("Music/Track_01.ogg", "ogg");
    char path[256];
    const struct
    {
        const char* given;
        const char* found;
    } cases[] = {
        {"Music/Track_01.ogg", "Music/Track_01.ogg"},
        {"music/track_01.OGG", "Music/Track_01.ogg"},
        {"MUSIC\\TRACK_01.ogg", "Music/Track_01.ogg"},
        {"music/new_file.bin", "Music/new_file.bin"}, // a new file keeps the name given, in the folder found
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(File_FindHostPath(c.given, path, sizeof(path)));
        EXPECT_STREQ(path, c.found);
    }
    EXPECT_EQ(File_GetSize("MUSIC/track_01.ogg"), 3);
    // The path has 18 characters and needs 19 bytes with its terminator; a buffer of 8 makes the
    // call fail.
    EXPECT_FALSE(File_FindHostPath("Music/Track_01.ogg", path, 8)); // does not fit
}

TEST(File, IndexKeepsTheShortestPathOfEachName)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("a/b/c/Level.ini", "deep");
    scratch.Write("a/level.INI", "shallow");
    scratch.Write("zz/LEVEL.ini", "other");
    scratch.Write("top.txt", "top");
    System_BuildFileIndex();
    // The three spellings of level.ini share one key, so with top.txt there are two entries. Of
    // the folders "a/b/c/", "a/" and "zz/", the shortest, "a/", wins.
    EXPECT_EQ(System_GetFileIndexCount(), 2);
    const LooseFileRecord* pRecord = System_FindLooseFile("level.ini");
    ASSERT_NE(pRecord, nullptr);
    EXPECT_STREQ(pRecord->path, "a/");
    EXPECT_STREQ(pRecord->name, "level.INI");
    EXPECT_EQ(pRecord->size, 7);
    pRecord = System_FindLooseFile("TOP.TXT");
    ASSERT_NE(pRecord, nullptr);
    // The path is only the folder part with its closing slash, so a file at the root has an empty
    // one.
    EXPECT_STREQ(pRecord->path, "");
    int32 length = 0, flag = 0;
    EXPECT_TRUE(System_LooseFileExists("Level.Ini", &length, &flag));
    EXPECT_EQ(length, 7);
    EXPECT_EQ(flag, 1);
    void* pData = System_LoadLooseFile("LEVEL.ini", &length, NULL, -1, &flag);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(std::string((char*)pData, (size_t)length), "shallow");
    // The loaded block belongs to the caller, who gives it back to the heap.
    Heap_MemFree(pData);
    System_FreeFileIndex();
    EXPECT_EQ(System_GetFileIndexCount(), 0);
    EXPECT_EQ(System_FindLooseFile("top.txt"), nullptr);
}

TEST(File, IndexSkipsLinksOtherFilesAndLongNames)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("real/target.txt", "target");
    // 31 characters is the longest name the index takes; one more and the file is left out.
    scratch.Write(std::string(31, 'n'), "fits");
    scratch.Write(std::string(32, 'l'), "too long a name");
    std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/";
    scratch.Write(deep + "fits_path.txt", "fits"); // 202 characters of path
    std::string deeper = deep + std::string(30, 'f') + "/";
    scratch.Write(deeper + "long_path.txt", "too long a path"); // 233 characters: skipped, not cut
    ASSERT_EQ(symlink("real/target.txt", "link.txt"), 0);
    ASSERT_EQ(symlink("real", "linked_dir"), 0);
    ASSERT_EQ(symlink("/etc", "outside"), 0);
    ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);
    System_BuildFileIndex();
    EXPECT_NE(System_FindLooseFile("target.txt"), nullptr);
    EXPECT_STREQ(System_FindLooseFile("target.txt")->path, "real/");
    EXPECT_NE(System_FindLooseFile(std::string(31, 'n').c_str()), nullptr);
    EXPECT_EQ(System_FindLooseFile(std::string(32, 'l').c_str()), nullptr);
    // Had the 32-character name been cut to fit, this 31-character key would find it.
    EXPECT_EQ(System_FindLooseFile(std::string(31, 'l').c_str()), nullptr);
    ASSERT_NE(System_FindLooseFile("fits_path.txt"), nullptr);
    EXPECT_EQ(System_FindLooseFile("fits_path.txt")->path, deep);
    EXPECT_EQ(System_FindLooseFile("long_path.txt"), nullptr);
    EXPECT_EQ(System_FindLooseFile("link.txt"), nullptr);
    EXPECT_EQ(System_FindLooseFile("pipe.txt"), nullptr);
    // Would be found through the "outside" link if the index followed links to folders.
    EXPECT_EQ(System_FindLooseFile("passwd"), nullptr);
    // The three are target.txt, the 31-character name and fits_path.txt.
    EXPECT_EQ(System_GetFileIndexCount(), 3);
    System_FreeFileIndex();
}

TEST(File, LookupKeysAreBareNames)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("levels/level01.ini", "level");
    scratch.Write("secret.txt", "secret");
    scratch.Start();
    // Shows that the index is filled, so the failures below come from the form of the names and
    // not from an empty index.
    EXPECT_TRUE(FileSys_Exists("level01.ini", NULL));
    // Paths in names from data never reach a host path: "\" stays a byte of the key.
    for (const char* pName :
         {"levels\\level01.ini", "levels/level01.ini", "../secret.txt", "./secret.txt", "/etc/passwd", ""})
    {
        SCOPED_TRACE(pName);
        EXPECT_FALSE(FileSys_Exists(pName, NULL));
        int32 length = 0;
        EXPECT_EQ(System_LoadLooseFile(pName, &length, NULL, -1, NULL), nullptr);
    }
}

TEST(File, IndexOverASubfolderRoot)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("root/sub/x.txt", "x");
    scratch.Write("y.txt", "y");
    // The root limits the search, so y.txt beside it isn't counted, and it stays at the front of
    // each stored path: "root/sub/", not "sub/".
    System_BuildFileIndex("root/");
    EXPECT_EQ(System_GetFileIndexCount(), 1);
    ASSERT_NE(System_FindLooseFile("x.txt"), nullptr);
    EXPECT_STREQ(System_FindLooseFile("x.txt")->path, "root/sub/");
    int32 length = 0;
    void* pData = System_LoadLooseFile("x.txt", &length, NULL, -1, NULL);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(length, 1);
    Heap_MemFree(pData);
    System_FreeFileIndex();
}

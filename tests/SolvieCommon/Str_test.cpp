/*
 * Checks that Str_Printf and Str_CopyN hand out strings from one shared 16,384-byte cache through
 * a cursor that moves on in 16-byte slots, and that Str_FindChar searches plain text. The cursor
 * is shared state, so the tests that depend on its position call Str_ResetCursor first. The death
 * tests run in a child process, because a result too long for the cache ends the program.
 */
#include "Str.h"

#include "Assert.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Str, SlotIsLengthPlusTerminatorRoundedTo16)
{
    struct Case
    {
        int length;
        // Length plus one, rounded up to 16: 15 characters need 16 bytes and fit one slot, 16 need
        // 17 and take two.
        int slot;
    } cases[] = {{0, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 48}, {1007, 1008}};
    for (const Case& c : cases)
    {
        Str_ResetCursor();
        std::string text(c.length, 'x');
        char* result = Str_Printf("%s", text.c_str());
        EXPECT_EQ(text, result) << c.length;
        EXPECT_EQ(c.slot, Str_GetCursor()) << c.length;
    }
}

TEST(Str, EmptyFormatTakesOneSlot)
{
    Str_ResetCursor();
    char* result = Str_Printf("%s", "");
    EXPECT_STREQ("", result);
    EXPECT_EQ(16, Str_GetCursor());
}

TEST(Str, CursorWrapsAfter961SmallResults)
{
    Str_ResetCursor();
    char* first = Str_Printf("first");
    for (int i = 1; i < 960; i++)
        Str_Printf("%d", i % 10);
    EXPECT_EQ(15360, Str_GetCursor()); // 15,360 + 1,024 still fits
    Str_Printf("x");
    EXPECT_EQ(0, Str_GetCursor()); // 15,376 + 1,024 does not
    EXPECT_EQ(first, Str_Printf("again"));
}

TEST(Str, ResultsStayValidUntilTheCacheComesRound)
{
    Str_ResetCursor();
    char* kept = Str_Printf("kept %d", 7);
    for (int i = 0; i < 100; i++)
        Str_Printf("filler %d", i);
    EXPECT_STREQ("kept 7", kept);
}

TEST(Str, CopyNCopiesAtMostNAndTerminates)
{
    Str_ResetCursor();
    EXPECT_STREQ("abc", Str_CopyN("abcdef", 3));
    EXPECT_STREQ("ab", Str_CopyN("ab", 10));
    EXPECT_STREQ("", Str_CopyN("abc", 0));
    // Three short copies take one slot each, the empty one included: 3 * 16 = 48.
    EXPECT_EQ(48, Str_GetCursor());
}

TEST(Str, FindCharFindsFirstAndNeverTheTerminator)
{
    const char* text = "a,b,c";
    EXPECT_EQ(text + 1, Str_FindChar(text, ','));
    EXPECT_EQ(nullptr, Str_FindChar(text, 0));
    EXPECT_EQ(nullptr, Str_FindChar("", 'a'));
    EXPECT_EQ(nullptr, Str_FindChar(text, 'z'));
    const char high[] = {'a', (char)0xE9, 0};
    // The argument is negative where char is signed, as the stored byte is, so the two must still
    // compare equal.
    EXPECT_EQ(high + 1, Str_FindChar(high, (signed char)0xE9));
}

TEST(StrDeathTest, ResultThatWouldReachTheEndIsFatalBeforeWriting)
{
    EXPECT_EXIT(
        {
            Str_ResetCursor();
            for (int i = 0; i < 960; i++)
                Str_Printf("x");
            std::string longText(1008, 'y'); // slot 1,024 from 15,360 reaches 16,384
            Str_Printf("%s", longText.c_str());
        },
        ::testing::ExitedWithCode(1), "Failed Condition: \\(temp<STR_CACHE_SIZE\\)\nStr_Printf error");
}

TEST(StrDeathTest, ReturnedCheckLeavesACutTerminatedStringInsideTheCache)
{
    // With the check marked as already reported it returns instead of exiting, so the write goes
    // on and has to stop at the end of the cache: 16,384 - 15,360 leaves 1,024 bytes, 1,023
    // characters and the terminator. Exit code 4 reports success to the parent, 5 failure.
    EXPECT_EXIT(
        {
            Assert_TestMarkReported();
            Str_ResetCursor();
            for (int i = 0; i < 960; i++)
                Str_Printf("x");
            std::string longText(2000, 'y');
            char* cut = Str_Printf("%s", longText.c_str());
            bool ok = std::strlen(cut) == 16384 - 15360 - 1 && Str_GetCursor() == 0;
            _exit(ok ? 4 : 5);
        },
        ::testing::ExitedWithCode(4), "");
}

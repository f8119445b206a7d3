/*
 * Runs failing checks in child processes and compares the exit code and the report on the error
 * output.
 */
#include "Assert.h"
#include "Heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

TEST(AssertDeathTest, ReportShowsConditionMessagePlaceAndExitsWith1)
{
    EXPECT_EXIT(Assert_Fail("pActiveScreen!=0", "no active screen", "Source\\ScreenManager", 101),
                ::testing::ExitedWithCode(1),
                "Assertion Failure, do you wish to debug\\?\nFailed Condition: \\(pActiveScreen!=0\\)\n"
                "no active screen\nFile: Source\\\\ScreenManager\nLine: 101");
}

TEST(AssertDeathTest, ChecksNameTheirSourceFileRelativeToTheProject)
{
    // The line is matched by a pattern, so edits to Heap.cpp don't break the test.
    EXPECT_EXIT(
        Heap_MemFree(NULL), ::testing::ExitedWithCode(1),
        "Heap_MemFree\\(\\) : attempting to free NULL pointer\nFile: SolvieCommon/Source/Heap\\.cpp\nLine: [0-9]+");
}

TEST(AssertDeathTest, WarningIsJustAsFatal)
{
    EXPECT_EXIT(WARNING(1 == 2, "a warning"), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(WARNING\\)\na warning");
}

TEST(AssertDeathTest, SecondFailureWhileTheFirstBoxIsOpenReturns)
{
    // Once a report is marked as open, a second failure returns to its caller. Exit code 3 proves
    // that the code after it ran, since a reported failure would exit with 1.
    EXPECT_EXIT(
        {
            Assert_TestMarkReported(); // as if the first report's box were still open
            Assert_Fail("second", "two", "f", 2);
            std::fprintf(stderr, "returned to caller\n");
            std::fflush(stderr);
            _exit(3);
        },
        ::testing::ExitedWithCode(3), "returned to caller");
}

// Tables of fatal checks: each case runs in a child process and must end with exit status 1 and a report that
// matches its pattern.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

struct FatalCheckCase
{
    const char* what;
    void (*run)();
    const char* pattern;
};

template <size_t N> void ExpectFatalChecks(const FatalCheckCase (&cases)[N])
{
    for (const FatalCheckCase& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.pattern) << c.what;
}

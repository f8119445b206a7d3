// Tests that start the engine or the game run in a scratch copy of the sample data: the first call makes the
// copy and changes into it for the rest of the test program; the copy is removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline const std::string& TestData_EnterSampleDataCopy()
{
    static std::string dir;
    static pid_t owner = 0;
    if (dir.empty())
    {
        const char* pSample = std::getenv("SOLVIE_SAMPLE_DATA");
        char pattern[] = "/tmp/solvie-data-XXXXXX";
        if (!pSample || !mkdtemp(pattern))
        {
            std::fprintf(stderr, "no sample data folder to copy (SOLVIE_SAMPLE_DATA)\n");
            std::abort();
        }
        dir = pattern;
        std::error_code error;
        std::filesystem::copy(pSample, dir, std::filesystem::copy_options::recursive, error);
        if (error)
        {
            std::fprintf(stderr, "cannot copy %s: %s\n", pSample, error.message().c_str());
            std::abort();
        }
        // Only the process that made the copy removes it: a death test's child that ends through exit() runs
        // the handlers it inherited.
        owner = getpid();
        std::atexit(
            []
            {
                if (getpid() == owner)
                    std::filesystem::remove_all(dir);
            });
    }
    if (chdir(dir.c_str()) != 0)
        std::abort();
    return dir;
}

// Tests that start the engine or the game run in a scratch copy of the sample data: the first call makes the
// copy (in the test program's runtime folder) and changes into it for the rest of the test program.
#pragma once

#include "TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

inline const std::string& TestData_EnterSampleDataCopy()
{
    static std::string dir;
    if (dir.empty())
    {
        const char* pSample = std::getenv("SOLVIE_SAMPLE_DATA");
        if (!pSample)
        {
            std::fprintf(stderr, "no sample data folder to copy (SOLVIE_SAMPLE_DATA)\n");
            std::abort();
        }
        dir = TestEnvironment_MakeScratchDir("solvie-data");
        std::error_code error;
        std::filesystem::copy(pSample, dir, std::filesystem::copy_options::recursive, error);
        if (error)
        {
            std::fprintf(stderr, "cannot copy %s: %s\n", pSample, error.message().c_str());
            std::abort();
        }
    }
    if (chdir(dir.c_str()) != 0)
        std::abort();
    return dir;
}

// The environment every test process runs in, set from inside the program as well so that it holds however the
// program is started: no sound card, message boxes on standard error only, and where the sample data and the
// programs are (values already set are kept). Each test program also gets a runtime folder of its own, as
// TMPDIR and XDG_RUNTIME_DIR, for everything its tests make (scratch copies of the sample data, mutex lock
// files); the program removes it when it ends, so death-test children, which never clean up, leave nothing.
#include "TestEnvironment.h"

#include <Win32Test.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
std::string gRuntimeDir;
pid_t gRuntimeOwner = 0;

void TestEnvironment_RemoveRuntimeDir()
{
    // A forked death-test child runs the handlers it inherited when it exits normally: only the owner removes.
    if (getpid() != gRuntimeOwner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(gRuntimeDir, ignored);
}

const bool testEnvironmentSet = []
{
    Win32Test_SetMessageBoxesQuiet(true);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SOLVIE_SAMPLE_DATA", SOLVIE_BUILD_DIR "/data", 0);
    setenv("SOLVIE_BIN_DIR", SOLVIE_BUILD_DIR, 0);

    // A death test started as a new run of the program finds its parent's folder here.
    const char* pInherited = std::getenv("SOLVIE_TEST_RUNTIME");
    std::error_code error;
    if (pInherited && std::filesystem::is_directory(pInherited, error))
        gRuntimeDir = pInherited;
    else
    {
        const char* pBase = std::getenv("TMPDIR");
        std::string pattern = std::string(pBase && *pBase ? pBase : "/tmp") + "/solvie-test-XXXXXX";
        if (!mkdtemp(&pattern[0]))
        {
            std::perror("no runtime folder for the tests");
            std::abort();
        }
        gRuntimeDir = pattern;
        gRuntimeOwner = getpid();
        setenv("SOLVIE_TEST_RUNTIME", gRuntimeDir.c_str(), 1);
        std::atexit(TestEnvironment_RemoveRuntimeDir);
    }
    setenv("TMPDIR", gRuntimeDir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", gRuntimeDir.c_str(), 1);
    return true;
}();
} // namespace

const char* TestEnvironment_GetRuntimeDir()
{
    return gRuntimeDir.c_str();
}

std::string TestEnvironment_MakeScratchDir(const char* pName)
{
    std::string pattern = gRuntimeDir + "/" + pName + "-XXXXXX";
    if (!mkdtemp(&pattern[0]))
    {
        std::perror(pattern.c_str());
        std::abort();
    }
    return pattern;
}

// The environment every test process runs in, set from inside the program as well so that it holds however the
// program is started: no sound card, message boxes on standard error only, and where the sample data and the
// programs are. Values already set are kept.
#include <Win32Test.h>

#include <cstdlib>

static const bool testEnvironmentSet = []
{
    Win32Test_SetMessageBoxesQuiet(true);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SOLVIE_SAMPLE_DATA", SOLVIE_BUILD_DIR "/data", 0);
    setenv("SOLVIE_BIN_DIR", SOLVIE_BUILD_DIR, 0);
    return true;
}();

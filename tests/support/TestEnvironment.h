// The test programs' shared environment (see TestEnvironment.cpp): the runtime folder each program owns.
#pragma once

#include <string>

// The program's own runtime folder (also TMPDIR and XDG_RUNTIME_DIR), removed when the program ends.
const char* TestEnvironment_GetRuntimeDir();
// A new empty folder inside it, named from pName.
std::string TestEnvironment_MakeScratchDir(const char* pName);

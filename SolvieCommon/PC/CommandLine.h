// The command line: cut into blank-separated tokens once at start-up, answered option by option, freed at
// shutdown.
#pragma once

#include "Types.h"

#define MAX_COMMANDLINE_TOKENS 30

void System_ParseCommandLine(const char* commandLine);
// The option's value after "=", an empty string when it is present without one, or NULL.
const char* System_GetCommandLineOption(const char* option);
void System_FreeCommandLine();

int32 System_GetCommandLineTokenCount();
const char* System_GetCommandLineToken(int32 index);

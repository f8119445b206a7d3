#include "Assert.h"

#include "Str.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

static int bFailureReported = 0;

void Assert_Exit()
{
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

bool Assert_HasFailed()
{
    return bFailureReported != 0;
}
void Assert_TestMarkReported()
{
    bFailureReported = 1;
}

bool Assert_AskDebug(const char* text, const char* caption)
{
    return MessageBoxA(NULL, text, caption, MB_YESNO | MB_ICONERROR | MB_TOPMOST) == IDYES;
}

void Assert_Fail(const char* condition, const char* message, const char* file, int line)
{
    if (bFailureReported)
        return;
    bFailureReported = 1;
    char* text =
        Str_Printf("Failed Condition: (%s)\n%s\nFile: %s\nLine: %d", condition, message ? message : "", file, line);
    // Only an attached debugger can take the breakpoint; without one the process ends as after No.
    if (Assert_AskDebug(text, "Assertion Failure, do you wish to debug?") && IsDebuggerPresent())
        DebugBreak();
    // A failure must not read as success to whoever started the program.
    Assert_Exit();
}

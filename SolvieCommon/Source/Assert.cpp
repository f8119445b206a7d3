#include "Assert.h"

#include "Str.h"

#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static int bFailureReported = 0;

// True when a debugger is attached: only then is a breakpoint safe.
static bool Assert_DebuggerAttached()
{
    FILE* pStatus = std::fopen("/proc/self/status", "r");
    if (!pStatus)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof(line), pStatus))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            int pid = 0;
            std::sscanf(line + 10, "%d", &pid);
            attached = pid != 0;
            break;
        }
    }
    std::fclose(pStatus);
    return attached;
}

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
    if (Assert_AskDebug(text, "Assertion Failure, do you wish to debug?") && Assert_DebuggerAttached())
        std::raise(SIGTRAP);
    // A failure must not read as success to whoever started the program.
    Assert_Exit();
}

/*
 * Tells whether a debugger is attached from the TracerPid line of Linux's process status, where 0
 * means none; the break is a SIGTRAP, which by default ends an untraced process.
 */
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstring>

BOOL IsDebuggerPresent()
{
    // A tracer is what attaches a debugger here.
    FILE* pStatus = std::fopen("/proc/self/status", "r");
    if (!pStatus)
        return FALSE;
    char line[256];
    int tracer = 0;
    while (std::fgets(line, sizeof(line), pStatus))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            std::sscanf(line + 10, "%d", &tracer);
            break;
        }
    }
    std::fclose(pStatus);
    return tracer != 0 ? TRUE : FALSE;
}

void DebugBreak()
{
    std::raise(SIGTRAP);
}

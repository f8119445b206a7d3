// The assertion handler: every fatal check and every warning of the program ends here. The first report
// shows its box and ends the process with exit status 1; a report while that box is open returns.
#pragma once

void Assert_Fail(const char* condition, const char* message, const char* file, int line);
bool Assert_AskDebug(const char* text, const char* caption);

// Ends the process at once with exit status 1 after flushing standard error. Nothing is shut down.
[[noreturn]] void Assert_Exit();

// Whether a failure has been reported (for tests).
bool Assert_HasFailed();
// Test control: marks a failure as reported, as while the first report's box is open.
void Assert_TestMarkReported();

#define ASSERT(cond, message)                                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(cond))                                                                                                   \
            Assert_Fail(#cond, (message), __FILE__, __LINE__);                                                         \
    } while (0)

// Warnings take the same road as fatal checks.
#define WARNING(cond, message)                                                                                         \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(cond))                                                                                                   \
            Assert_Fail("WARNING", (message), __FILE__, __LINE__);                                                     \
    } while (0)

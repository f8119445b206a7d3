#include <windows.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

// A child that reports IsDebuggerPresent in its exit status, traced by this process or not; a traced child
// then takes DebugBreak as a stop that the tracer sees.
TEST(Debugger, PresentOnlyWhenTracedAndTheBreakStopsForTheTracer)
{
    for (bool bTraced : {false, true})
    {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            if (bTraced && ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0)
                _exit(9);
            const BOOL bPresent = IsDebuggerPresent();
            if (bPresent)
                DebugBreak();
            _exit(bPresent ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 9)
            GTEST_SKIP() << "this system allows no tracing";
        if (bTraced)
        {
            ASSERT_TRUE(WIFSTOPPED(status)) << "the break stops the child for its debugger";
            EXPECT_EQ(WSTOPSIG(status), SIGTRAP);
            ptrace(PTRACE_CONT, child, NULL, NULL); // the trap is swallowed and the child goes on
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        ASSERT_TRUE(WIFEXITED(status)) << bTraced;
        EXPECT_EQ(WEXITSTATUS(status), bTraced ? 1 : 0);
    }
}

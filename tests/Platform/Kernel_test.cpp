/*
 * Exercises the named mutex, the loading of Direct3D 8 and the millisecond clock through their
 * Win32 calls, on a system that has fork and signals. The fixture resets both layers around the
 * tests and gives each process its own mutex name. Where the mutex must be seen from another
 * process, a test forks: the child calls CreateMutexA on the same name and answers through its
 * exit status or a pipe. The remaining tests switch the test controls on and off and check what
 * the ordinary calls then return.
 */
#include <windows.h>
#include <mmsystem.h>

#include "D3D8Test.h"
#include "Win32Test.h"

#include <d3d8.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class Kernel : public ::testing::Test
{
  protected:
    std::string name;
    void SetUp() override
    {
        Win32Test_Reset();
        D3D8Test_Reset();
        // One name per test process: tests run side by side.
        name = "Solvie(TM) Frostella test " + std::to_string(getpid());
    }
    void TearDown() override
    {
        Win32Test_Reset();
        // The lock file is found again from the name alone. A test that never took the mutex may
        // have no such file; unlink then fails and its result is ignored.
        unlink(Win32Test_GetMutexPath(name.c_str()));
    }
};

// Runs in a child: tries the mutex and reports GetLastError as the exit status (255 for no handle).
int ChildTries(const std::string& name)
{
    pid_t pid = fork();
    if (pid == 0)
    {
        HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
        // A taken name still gives a handle, so only GetLastError tells the two cases apart. _exit
        // skips the exit handlers and buffered output copied from the parent. An exit status keeps
        // 8 bits, enough for ERROR_ALREADY_EXISTS (183).
        _exit(h ? (int)GetLastError() : 255);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which equals none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST_F(Kernel, MutexNameIsTakenUntilItsHandleCloses)
{
    HANDLE first = CreateMutexA(NULL, TRUE, name.c_str());
    ASSERT_NE(first, (HANDLE)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    HANDLE second = CreateMutexA(NULL, TRUE, name.c_str());
    ASSERT_NE(second, (HANDLE)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_TRUE(CloseHandle(second));
    // Giving up ownership and closing the second handle do not free the name: the first handle is
    // still open.
    EXPECT_EQ(ChildTries(name), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_FALSE(CloseHandle(first));
    EXPECT_EQ(ChildTries(name), ERROR_SUCCESS);
}

namespace
{
// A child that holds the mutex until it is killed; killed and reaped when the test ends in any way, and
// killed by the system should the test program itself die first.
struct HoldingChild
{
    pid_t pid = -1;
    ~HoldingChild() { Kill(); }
    int Kill()
    {
        int status = 0;
        // kill() with 0 or -1 would signal a whole group of processes. The test also stays clear
        // of the forked child's own copy, where pid is 0.
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        // Makes a second call harmless: the destructor runs after an explicit Kill() and must not
        // signal a number the system may have given to another process.
        pid = -1;
        return status;
    }
};
} // namespace

TEST_F(Kernel, MutexHeldByAKilledProcessIsFreeAgain)
{
    // The child writes one byte after its try at the mutex, so the parent's read waits until the
    // mutex is held.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    HoldingChild child;
    child.pid = fork();
    if (child.pid == 0)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        HANDLE h = CreateMutexA(NULL, TRUE, name.c_str());
        char answer = (h && GetLastError() == ERROR_SUCCESS) ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    // With the parent's write end open, read would wait forever if the child died early; closed,
    // it returns 0 and the assertion on got fails.
    close(ready[1]);
    char answer = 0;
    ssize_t got = read(ready[0], &answer, 1);
    close(ready[0]);
    ASSERT_EQ(got, 1);
    EXPECT_EQ(answer, 'y');
    HANDLE held = CreateMutexA(NULL, TRUE, name.c_str());
    EXPECT_NE(held, (HANDLE)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    // The parent lets go of its own handle first, so that the child alone holds the name when it
    // is killed.
    CloseHandle(held);
    // WIFSIGNALED shows that the child was still running, and had not left by _exit(2), when the
    // signal came.
    ASSERT_TRUE(WIFSIGNALED(child.Kill()));
    HANDLE mine = CreateMutexA(NULL, TRUE, name.c_str());
    EXPECT_NE(mine, (HANDLE)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
}

TEST_F(Kernel, MutexLockFileIsPrivateAndNamedSafely)
{
    const std::string odd = name + "/../x y";
    HANDLE h = CreateMutexA(NULL, TRUE, odd.c_str());
    ASSERT_NE(h, (HANDLE)NULL);
    const std::string path = Win32Test_GetMutexPath(odd.c_str());
    const std::string file = path.substr(path.rfind('/') + 1);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(file.rfind("solvie-mutex-", 0), 0u);
    EXPECT_EQ(file.find(' '), std::string::npos);
    // A name with underscores where the other has dots and a space must not end up sharing its
    // lock file.
    EXPECT_NE(path, Win32Test_GetMutexPath((name + "/__x_y").c_str()));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, geteuid());
    CloseHandle(h);
    unlink(path.c_str());
}

TEST_F(Kernel, D3d8LibraryHandsOutTheCreateEntryPoint)
{
    HMODULE d3d8 = LoadLibraryA("D3D8.DLL");
    ASSERT_NE(d3d8, (HMODULE)NULL);
    LPDIRECT3DCREATE8 create = (LPDIRECT3DCREATE8)GetProcAddress(d3d8, "Direct3DCreate8");
    ASSERT_NE(create, (LPDIRECT3DCREATE8)NULL);
    IDirect3D8* pD3D = create(D3D_SDK_VERSION);
    ASSERT_NE(pD3D, (IDirect3D8*)NULL);
    EXPECT_EQ(D3D8Test_GetLastSdkVersion(), 220u);
    EXPECT_EQ(pD3D->Release(), 0u);
    EXPECT_EQ(GetProcAddress(d3d8, "Direct3DCreate9"), (FARPROC)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(d3d8));
    EXPECT_EQ(LoadLibraryA("ddraw.dll"), (HMODULE)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
}

TEST_F(Kernel, TestControlsHideTheLibraryAndItsEntryPoint)
{
    Win32Test_SetLibraryMissing("d3d8.dll", true);
    EXPECT_EQ(LoadLibraryA("d3d8.dll"), (HMODULE)NULL);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    Win32Test_SetLibraryMissing("d3d8.dll", false);
    HMODULE d3d8 = LoadLibraryA("d3d8.dll");
    ASSERT_NE(d3d8, (HMODULE)NULL);
    D3D8Test_SetEntryPointMissing(true);
    EXPECT_EQ(GetProcAddress(d3d8, "Direct3DCreate8"), (FARPROC)NULL);
    D3D8Test_SetEntryPointMissing(false);
    D3D8Test_SetCreateReturnsNull(true);
    LPDIRECT3DCREATE8 create = (LPDIRECT3DCREATE8)GetProcAddress(d3d8, "Direct3DCreate8");
    ASSERT_NE(create, (LPDIRECT3DCREATE8)NULL);
    EXPECT_EQ(create(D3D_SDK_VERSION), (IDirect3D8*)NULL);
    D3D8Test_SetCreateReturnsNull(false);
    // A version other than the SDK's is refused, yet the number passed in is still recorded.
    EXPECT_EQ(create(120), (IDirect3D8*)NULL);
    EXPECT_EQ(D3D8Test_GetLastSdkVersion(), 120u);
}

TEST_F(Kernel, TestClockStepsOnEveryReadSoABusyWaitEnds)
{
    Win32Test_UseTestClock(true);
    Win32Test_SetClock(1000);
    Win32Test_SetClockStepPerRead(5);
    // A read returns the current value and steps afterwards: 1000 first, then 1005.
    EXPECT_EQ(timeGetTime(), 1000u);
    EXPECT_EQ(timeGetTime(), 1005u);
    Win32Test_SetClock(0xFFFFFFFEu);
    Win32Test_SetClockStepPerRead(1);
    const DWORD start = timeGetTime();
    int reads = 0;
    // The unsigned difference survives the wrap: start is 0xFFFFFFFE, the next reads are
    // 0xFFFFFFFF, 0, 1 and so on. Differences 1 to 15 are counted and 16 ends the loop.
    while (timeGetTime() - start < 16)
        reads++;
    EXPECT_EQ(reads, 15);
    Win32Test_Reset();
    const DWORD a = timeGetTime(), b = timeGetTime();
    EXPECT_LE(a, b);
    EXPECT_LT(b, 0xFFFF0000u);
}

// The game program itself, started as a child process in a scratch copy of the sample data.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
bool HaveDisplay()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

struct Child
{
    pid_t pid = -1;
    std::string stderrPath;
};

class GameProgramTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display";
        const char* data = std::getenv("SOLVIE_SAMPLE_DATA");
        const char* bin = std::getenv("SOLVIE_BIN_DIR");
        ASSERT_NE(data, nullptr);
        ASSERT_NE(bin, nullptr);
        program = fs::path(bin) / "bin" / "Frostella";
        ASSERT_TRUE(fs::exists(program)) << program;
        char scratch[] = "/tmp/solvie-main-test-XXXXXX";
        ASSERT_NE(mkdtemp(scratch), nullptr);
        dir = scratch;
        fs::copy(data, dir / "data", fs::copy_options::recursive);
        fs::create_directory(dir / "run");
    }
    void TearDown() override
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }

    // Environment variables set in the child only (name, value).
    Child Start(const std::string& name, const char* argument = NULL,
                const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        Child child;
        child.stderrPath = (dir / (name + ".stderr")).string();
        std::string work = (dir / "data").string();
        std::string runtime = (dir / "run").string();
        std::string path = program.string();
        child.pid = fork();
        if (child.pid == 0)
        {
            if (chdir(work.c_str()) != 0)
                _exit(120);
            // The single-instance lock lives here: private to this test.
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER"); // in-process tests of this program may have chosen the dummy one
            for (const auto& variable : environment)
                setenv(variable.first.c_str(), variable.second.c_str(), 1);
            FILE* pErr = std::freopen(child.stderrPath.c_str(), "w", stderr);
            (void)pErr;
            if (argument)
                execl(path.c_str(), path.c_str(), argument, (char*)NULL);
            else
                execl(path.c_str(), path.c_str(), (char*)NULL);
            _exit(121);
        }
        return child;
    }

    // Waits for the child; gives up (and kills it) after the given seconds so that a hang fails instead of
    // blocking the run.
    int Wait(const Child& child, int seconds, bool* pExited)
    {
        int status = 0;
        for (int i = 0; i < seconds * 20; i++)
        {
            pid_t r = waitpid(child.pid, &status, WNOHANG);
            if (r == child.pid)
            {
                *pExited = WIFEXITED(status);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            }
            usleep(50000);
        }
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
        *pExited = false;
        return -1;
    }

    bool Running(const Child& child)
    {
        int status = 0;
        return waitpid(child.pid, &status, WNOHANG) == 0;
    }

    // Lets the game run frames for two seconds, then sends SIGTERM (SDL's quit): it must end with status 0 and
    // no box (every box writes its caption and text to standard error, so a clean run writes nothing there).
    void RunThenTerminate(const Child& game)
    {
        sleep(2);
        ASSERT_TRUE(Running(game)) << ReadFile(game.stderrPath);
        kill(game.pid, SIGTERM);
        bool bExited = false;
        EXPECT_EQ(Wait(game, 30, &bExited), 0);
        EXPECT_TRUE(bExited);
        EXPECT_EQ(ReadFile(game.stderrPath), "");
    }

    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path program;
    fs::path dir;
};
} // namespace

TEST_F(GameProgramTest, RunsFramesAndEndsCleanlyOnTerminate)
{
    RunThenTerminate(Start("first", "-windowed"));
}

TEST_F(GameProgramTest, RunsFullScreenByDefault)
{
    RunThenTerminate(Start("fullscreen"));
}

TEST_F(GameProgramTest, RunsWithSoundOnTheDummyAndTheDiskDrivers)
{
    const std::string mix = (dir / "mix.raw").string();
    const struct
    {
        const char* driver;
    } drivers[] = {{"dummy"}, {"disk"}};
    for (const auto& d : drivers)
    {
        SCOPED_TRACE(d.driver);
        RunThenTerminate(Start(d.driver, "-windowed", {{"SDL_AUDIODRIVER", d.driver}, {"SDL_DISKAUDIOFILE", mix}}));
    }
    // The disk driver wrote the mix as it ran.
    EXPECT_GT(fs::file_size(mix), 0u);
}

TEST_F(GameProgramTest, SecondInstanceExitsAtOnceAndAKilledOneLeavesNoLock)
{
    Child first = Start("first", "-windowed");
    sleep(2);
    ASSERT_TRUE(Running(first)) << ReadFile(first.stderrPath);

    Child second = Start("second", "-windowed");
    bool bExited = false;
    EXPECT_EQ(Wait(second, 30, &bExited), 0);
    EXPECT_TRUE(bExited);
    EXPECT_TRUE(Running(first));
    EXPECT_EQ(ReadFile(second.stderrPath).find("TEXT_MBoxError"), std::string::npos);

    kill(first.pid, SIGKILL);
    int status = 0;
    waitpid(first.pid, &status, 0);

    Child third = Start("third", "-windowed");
    sleep(2);
    EXPECT_TRUE(Running(third)) << ReadFile(third.stderrPath);
    kill(third.pid, SIGTERM);
    EXPECT_EQ(Wait(third, 30, &bExited), 0);
    EXPECT_TRUE(bExited);
}

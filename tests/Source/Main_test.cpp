// The game program itself, started as a child process in a scratch copy of the sample data, on an X server of
// the test's own (Xvfb) so that no other window shares its name or takes its focus. Readiness is polled: the
// game's window, or the box's, seen through xwininfo.
#include "FontWriter.h"
#include "PixelFont.h"
#include "PlayerData.h"
#include "Replay.h"
#include "TranslationWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const char* const ASSERT_CAPTION = "Assertion Failure, do you wish to debug?";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command; its exit status, and what it wrote to standard output.
int RunCommand(const std::string& command, std::string* pOutput = NULL)
{
    FILE* pPipe = popen(command.c_str(), "r");
    if (!pPipe)
        return -1;
    std::string output;
    char chunk[512];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), pPipe)) > 0)
        output.append(chunk, got);
    int status = pclose(pPipe);
    if (pOutput)
        *pOutput = output;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveCommand(const char* name)
{
    return RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

// Polls the condition every 20 ms until it holds or the seconds have passed.
bool WaitUntil(const std::function<bool()>& condition, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A window of that name on the display, as xwininfo reports it.
struct WindowInfo
{
    bool bFound = false;
    int x = -1, y = -1, width = 0, height = 0;
};

int InfoField(const std::string& info, const char* pLabel)
{
    size_t at = info.find(pLabel);
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(pLabel));
}

WindowInfo FindWindow(const std::string& display, const std::string& name)
{
    WindowInfo window;
    std::string info;
    std::string which = name.empty() ? "-root" : "-name '" + name + "'";
    if (RunCommand("xwininfo -display " + display + " " + which + " 2>/dev/null", &info) != 0)
        return window;
    window.bFound = true;
    window.x = InfoField(info, "Absolute upper-left X:");
    window.y = InfoField(info, "Absolute upper-left Y:");
    window.width = InfoField(info, "Width:");
    window.height = InfoField(info, "Height:");
    return window;
}

// A window's picture as xwd writes it, each pixel 0x00RRGGBB, top row first.
struct Capture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[(size_t)y * (size_t)width + (size_t)x] : 0;
    }
};

uint32_t Big32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; i++)
        value = (value << 8) | (uint8_t)bytes[at + i];
    return value;
}

// The window of that name on the display, through xwd (its header's words are big-endian; the pixels in the
// byte order it names, 24 or 32 bits each).
bool CaptureWindow(const std::string& display, const std::string& name, const std::string& path, Capture* pOut)
{
    if (RunCommand("xwd -display " + display + " -name '" + name + "' -silent -out '" + path + "' 2>/dev/null") != 0)
        return false;
    const std::string d = ReadFile(path);
    if (d.size() < 100)
        return false;
    const uint32_t headerSize = Big32(d, 0), width = Big32(d, 16), height = Big32(d, 20), byteOrder = Big32(d, 28);
    const uint32_t bitsPerPixel = Big32(d, 44), bytesPerLine = Big32(d, 48);
    const uint32_t masks[3] = {Big32(d, 56), Big32(d, 60), Big32(d, 64)};
    const uint32_t nmbrOfColours = Big32(d, 76);
    const size_t start = (size_t)headerSize + (size_t)nmbrOfColours * 12;
    const size_t bytesPerPixel = bitsPerPixel / 8;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || start + (size_t)bytesPerLine * height > d.size())
        return false;
    pOut->width = (int)width;
    pOut->height = (int)height;
    pOut->pixels.assign((size_t)width * height, 0);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
        {
            uint32_t value = 0;
            for (size_t i = 0; i < bytesPerPixel; i++)
            {
                uint8_t byte = (uint8_t)d[start + (size_t)y * bytesPerLine + x * bytesPerPixel + i];
                value |= byteOrder == 0 ? (uint32_t)byte << (8 * i) : (uint32_t)byte << (8 * (bytesPerPixel - 1 - i));
            }
            uint32_t rgb = 0;
            for (int c = 0; c < 3; c++)
            {
                uint32_t mask = masks[c];
                int shift = 0;
                while (mask && !(mask & 1))
                {
                    mask >>= 1;
                    shift++;
                }
                rgb = (rgb << 8) | ((value >> shift) & mask & 0xFF);
            }
            pOut->pixels[(size_t)y * width + x] = rgb;
        }
    return true;
}

// Where the sample debug font's glyphs of a text stand, as the engine lays them out (spacing 1, a space as wide as
// "2" and the spacing); calls back for every pixel of a glyph that shows ink however filtering and the 2D screen's
// scale (640 units onto 639 pixel steps) move the texels under it: one whose texel and the two before it, and the
// one above, are ink. Returns the pixels called back for.
int CheckTextInk(const std::string& text, float x, float y, int justify,
                 const std::function<void(char c, int px, int py)>& check)
{
    const PixelFontStyle style = FontWriter_DebugFontStyle();
    auto advance = [&](char c)
    { return c == ' ' ? PixelFont_GlyphWidth('2', style) + 2 : PixelFont_GlyphWidth(c, style) + 2; };
    float width = 0;
    for (char c : text)
        width += (float)advance(c);
    int X = (int)(x * 16.0f);
    if ((justify & 3) == 1)
        X -= (int)(width * 8.0f);
    X >>= 4;
    const int Y = (int)(y * 16.0f) >> 4;
    int count = 0;
    for (char c : text)
    {
        std::vector<std::string> rows = PixelFont_Glyph(c);
        // Ink at font pixel (column, row) covers the scale x scale picture pixels from (column, row + 1) x scale.
        auto ink = [&](int i, int j)
        {
            int column = i / style.scale, r = j / style.scale - 1;
            return i >= 0 && j >= 0 && r >= 0 && r < (int)rows.size() && column < (int)rows[(size_t)r].size() &&
                   rows[(size_t)r][(size_t)column] == '#';
        };
        for (int j = 0; !rows.empty() && j < PixelFont_PictureHeight(style); j++)
            for (int i = 0; i < (int)rows[0].size() * style.scale; i++)
                if (ink(i, j) && ink(i - 1, j) && ink(i - 2, j) && ink(i, j - 1) && ink(i - 1, j - 1) &&
                    ink(i - 2, j - 1))
                {
                    check(c, X + i, Y + j);
                    count++;
                }
        X += advance(c);
    }
    return count;
}

// An X server of the test's own, of the given size; stopped with the test.
class PrivateDisplay
{
  public:
    bool Start(int width, int height)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string readyArgument = std::to_string(ready[1]);
        pid = fork();
        if (pid == 0)
        {
            close(ready[0]);
            FILE* pNull = std::freopen("/dev/null", "w", stderr);
            (void)pNull;
            execlp("Xvfb", "Xvfb", "-displayfd", readyArgument.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", (char*)NULL);
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number and a new line once it takes clients (the line may come in parts; the
        // pipe stays open while the server runs, since a write it cannot make ends the server).
        readyFd = ready[0];
        std::string number;
        char c = 0;
        while (pid > 0 && c != '\n')
        {
            ssize_t got = read(readyFd, &c, 1);
            if (got == 1)
                number += c;
            else if (got == 0 || errno != EINTR)
                return false;
        }
        name = ":" + std::to_string(std::atoi(number.c_str()));
        return true;
    }
    ~PrivateDisplay()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            waitpid(pid, NULL, 0);
        }
        if (readyFd >= 0)
            close(readyFd);
    }
    const std::string& Name() const { return name; }

  private:
    pid_t pid = -1;
    int readyFd = -1;
    std::string name;
};

// The game started by a test; ended with the test if it still runs.
struct Child
{
    pid_t pid = -1;
    std::string stderrPath;
    int status = 0;
    bool bReaped = false;

    // SIGTERM first, as a user would end it (it also answers an open box); SIGKILL when that does not do.
    ~Child()
    {
        if (pid <= 0 || !Running())
            return;
        kill(pid, SIGTERM);
        if (Wait(10) == -1 && Running())
        {
            kill(pid, SIGKILL);
            waitpid(pid, NULL, 0);
        }
    }
    bool Running()
    {
        if (bReaped)
            return false;
        if (waitpid(pid, &status, WNOHANG) == pid)
            bReaped = true;
        return !bReaped;
    }
    // The exit status once it has ended by itself within the seconds; -1 when it did not, or a signal ended it.
    int Wait(double seconds)
    {
        if (!WaitUntil([this] { return !Running(); }, seconds))
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Stderr() const { return ReadFile(stderrPath); }
};

struct StartOptions
{
    std::vector<std::string> arguments;
    const PrivateDisplay* pDisplay = NULL; // NULL: no display at all
    bool bIgnoreInterrupt = false;         // SIGINT ignored from the start, as under nohup
};

class GameProgramTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!HaveCommand("Xvfb") || !HaveCommand("xwininfo"))
            GTEST_SKIP() << "Xvfb and xwininfo (x11-utils) are needed";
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

    // Environment variables are set in the child only (name, value).
    void Start(Child* pChild, const std::string& name, const StartOptions& options,
               const std::vector<std::pair<std::string, std::string>>& environment = {})
    {
        pChild->stderrPath = (dir / (name + ".stderr")).string();
        std::string work = (dir / "data").string();
        std::string runtime = (dir / "run").string();
        std::string path = program.string();
        std::vector<char*> argv = {&path[0]};
        std::vector<std::string> arguments = options.arguments;
        for (std::string& argument : arguments)
            argv.push_back(&argument[0]);
        argv.push_back(NULL);
        std::string display = options.pDisplay ? options.pDisplay->Name() : "";
        pChild->pid = fork();
        if (pChild->pid == 0)
        {
            if (chdir(work.c_str()) != 0)
                _exit(120);
            // The single-instance lock lives here: private to this test.
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER"); // in-process tests of this program may have chosen the dummy one
            unsetenv("WAYLAND_DISPLAY");
            if (display.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", display.c_str(), 1);
            for (const auto& variable : environment)
                setenv(variable.first.c_str(), variable.second.c_str(), 1);
            signal(SIGINT, options.bIgnoreInterrupt ? SIG_IGN : SIG_DFL);
            FILE* pErr = std::freopen(pChild->stderrPath.c_str(), "w", stderr);
            (void)pErr;
            execv(path.c_str(), argv.data());
            _exit(121);
        }
    }

    // Polls until the game's window stands as the check wants it, or the game ends.
    WindowInfo WaitForWindow(Child* pChild, const PrivateDisplay& display, const char* pName,
                             const std::function<bool(const WindowInfo&)>& check)
    {
        WindowInfo window;
        WaitUntil(
            [&]
            {
                window = FindWindow(display.Name(), pName);
                return (window.bFound && check(window)) || !pChild->Running();
            },
            30);
        return window;
    }
    WindowInfo WaitForGameWindow(Child* pChild, const PrivateDisplay& display)
    {
        return WaitForWindow(pChild, display, "Frostella", [](const WindowInfo&) { return true; });
    }

    // Ends the game as a user's SIGTERM does: status 0 and no box (every box writes its caption and text to
    // standard error, so a clean run writes nothing there).
    void TerminateCleanly(Child* pChild)
    {
        ASSERT_TRUE(pChild->Running()) << pChild->Stderr();
        kill(pChild->pid, SIGTERM);
        EXPECT_EQ(pChild->Wait(30), 0);
        EXPECT_EQ(pChild->Stderr(), "");
    }

    fs::path program;
    fs::path dir;
};

} // namespace

TEST_F(GameProgramTest, RunsInAWindowAndItsQuitLeavesTheProfilesAndEveryReplayFile)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.Start(1024, 768));
    Child game;
    Start(&game, "windowed", {{"-windowed"}, &display});
    WindowInfo window = WaitForGameWindow(&game, display);
    ASSERT_TRUE(window.bFound) << game.Stderr();
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);
    TerminateCleanly(&game);

    const fs::path data = dir / "data";
    std::string gameDat = ReadFile((data / "Game.dat").string());
    ASSERT_GE(gameDat.size(), 8u);
    int32_t profiles = 0;
    std::memcpy(&profiles, gameDat.data(), 4);
    EXPECT_EQ(profiles, 0) << "the sample data has no profiles";
    EXPECT_EQ(gameDat.size(), 8u + (size_t)profiles * PLAYERDATA_SIZE);
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
        for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
        {
            const fs::path replay = data / Replay::GetFileName(section, slot);
            ASSERT_TRUE(fs::is_regular_file(replay)) << replay;
            EXPECT_EQ(fs::file_size(replay), (uintmax_t)REPLAY_FILE_SIZE) << replay;
        }
}

TEST_F(GameProgramTest, RunsFullScreenByDefault)
{
    // A wide screen: the 640 x 480 picture is letterboxed in a window that covers it all.
    PrivateDisplay display;
    ASSERT_TRUE(display.Start(1280, 720));
    const WindowInfo root = FindWindow(display.Name(), "");
    ASSERT_TRUE(root.bFound);
    Child game;
    Start(&game, "fullscreen", {{}, &display});
    WindowInfo window =
        WaitForWindow(&game, display, "Frostella", [&](const WindowInfo& w) { return w.width == root.width; });
    ASSERT_TRUE(window.bFound) << game.Stderr();
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, root.width);
    EXPECT_EQ(window.height, root.height);
    TerminateCleanly(&game);
}

TEST_F(GameProgramTest, RunsWithSoundOnTheDummyAndTheDiskDrivers)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.Start(1024, 768));
    const std::string mix = (dir / "mix.raw").string();
    for (const char* driver : {"dummy", "disk"})
    {
        SCOPED_TRACE(driver);
        Child game;
        Start(&game, driver, {{"-windowed"}, &display}, {{"SDL_AUDIODRIVER", driver}, {"SDL_DISKAUDIOFILE", mix}});
        ASSERT_TRUE(WaitForGameWindow(&game, display).bFound) << game.Stderr();
        if (std::string(driver) == "disk")
        {
            // The disk driver writes the mix as it runs.
            EXPECT_TRUE(WaitUntil([&] { return fs::exists(mix) && fs::file_size(mix) > 0; }, 30));
        }
        TerminateCleanly(&game);
    }
}

TEST_F(GameProgramTest, SecondInstanceExitsAtOnceAndAKilledOneLeavesNoLock)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.Start(1024, 768));
    Child first;
    Start(&first, "first", {{"-windowed"}, &display});
    ASSERT_TRUE(WaitForGameWindow(&first, display).bFound) << first.Stderr();

    Child second;
    Start(&second, "second", {{"-windowed"}, &display});
    EXPECT_EQ(second.Wait(30), 0);
    EXPECT_EQ(second.Stderr(), "");
    EXPECT_TRUE(first.Running());

    kill(first.pid, SIGKILL);
    first.Wait(30);
    ASSERT_FALSE(first.Running());
    Child third;
    Start(&third, "third", {{"-windowed"}, &display});
    ASSERT_TRUE(WaitForGameWindow(&third, display).bFound) << third.Stderr();
    TerminateCleanly(&third);
}

TEST_F(GameProgramTest, StartUpFailuresExitWith1AndTheBoxTextOnStandardError)
{
    const std::string noDevice = TranslationWriter_SampleText("TEXT_MBoxError") + "\n" +
                                 TranslationWriter_SampleText("TEXT_DirectXError04") + "\n" +
                                 TranslationWriter_SampleText("TEXT_DirectXError05") + "\n";
    const std::string noGameData =
        std::string(ASSERT_CAPTION) + "\nFailed Condition: (WARNING)\nCould not find section 'Level_Data'\n";
    struct Case
    {
        const char* what;
        bool bDisplay;
        const char* removed; // a file taken out of the data
        int signal;          // sent once the box is up; 0: the box answers at once (no display)
        const std::string& text;
    } cases[] = {
        {"no display: no device, the box answers at once", false, NULL, 0, noDevice},
        {"no gamedata.ini, the box answered by SIGTERM", true, "gamedata.ini", SIGTERM, noGameData},
        {"no gamedata.ini, the box answered by SIGINT", true, "gamedata.ini", SIGINT, noGameData},
    };
    for (const Case& c : cases)
    {
        if (c.removed)
            fs::remove(dir / "data" / c.removed);
        PrivateDisplay display;
        if (c.bDisplay)
        {
            ASSERT_TRUE(display.Start(1024, 768));
        }
        Child game;
        Start(&game, "failure", {{"-windowed"}, c.bDisplay ? &display : NULL});
        if (c.signal)
        {
            ASSERT_TRUE(WaitForWindow(&game, display, ASSERT_CAPTION, [](const WindowInfo&) { return true; }).bFound)
                << c.what << "\n"
                << game.Stderr();
            kill(game.pid, c.signal);
        }
        EXPECT_EQ(game.Wait(30), 1) << c.what;
        EXPECT_NE(game.Stderr().find(c.text), std::string::npos) << c.what << "\n" << game.Stderr();
    }
}

TEST_F(GameProgramTest, AnInterruptIgnoredFromTheStartLeavesAnOpenBoxOpen)
{
    fs::remove(dir / "data" / "gamedata.ini");
    PrivateDisplay display;
    ASSERT_TRUE(display.Start(1024, 768));
    Child game;
    Start(&game, "ignored", {{"-windowed"}, &display, true});
    ASSERT_TRUE(WaitForWindow(&game, display, ASSERT_CAPTION, [](const WindowInfo&) { return true; }).bFound)
        << game.Stderr();
    kill(game.pid, SIGINT);
    // Nothing is to happen: the box stays for a second.
    EXPECT_FALSE(WaitUntil([&] { return !game.Running() || !FindWindow(display.Name(), ASSERT_CAPTION).bFound; }, 1));
    kill(game.pid, SIGTERM);
    EXPECT_EQ(game.Wait(30), 1);
}

TEST_F(GameProgramTest, DebugModeShowsItsOverlayWithoutTheFrameRateAndTheKeyboardPadOpensTheMenu)
{
    if (!HaveCommand("xdotool") || !HaveCommand("xwd"))
        GTEST_SKIP() << "xdotool and xwd (x11-apps) are needed";
    PrivateDisplay display;
    ASSERT_TRUE(display.Start(1024, 768));
    Child game;
    Start(&game, "debug", {{"-windowed", "-DebugMode"}, &display});
    ASSERT_TRUE(WaitForGameWindow(&game, display).bFound) << game.Stderr();
    const std::string shot = (dir / "shot.xwd").string();
    auto bright = [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) >= 0x60 && (rgb & 0xFF) >= 0x60; };
    // Every ink pixel of the text in the picture; false while the picture lacks one.
    auto showsText = [&](const Capture& capture, const std::string& text, float x, float y, int justify,
                         const std::function<bool(uint32_t)>& inkColour)
    {
        bool bAll = true;
        int count = CheckTextInk(text, x, y, justify,
                                 [&](char, int px, int py) { bAll = bAll && inkColour(capture.At(px, py)); });
        return bAll && count > 0;
    };

    // The overlay of debug step mode, paused: its lines in light grey, the debug camera's below them.
    struct Line
    {
        const char* text;
        float x, y;
    } overlay[] = {
        {"Debug Mode", 10, 20},
        {"Game State: Paused", 15, 40},
        {"Frame: 0", 15, 60},
        {"Game Camera:", 15, 80},
        {"pos: (0.000, 0.000, 0.000)", 20, 100},
        {"Camera:", 15, 120},
        {"pos: (0.000, 0.000, -10.000)", 25, 140},
        {"dir: (0.000, 0.000, 1.000)", 25, 180},
        {"mode: no target", 25, 200},
    };
    Capture capture;
    bool bOverlay = WaitUntil(
        [&]
        {
            if (!CaptureWindow(display.Name(), "Frostella", shot, &capture))
                return false;
            for (const Line& line : overlay)
                if (!showsText(capture, line.text, line.x, line.y, 0, bright))
                    return false;
            return true;
        },
        30);
    EXPECT_TRUE(bOverlay) << game.Stderr();
    // No frame-rate text at the top left: the game switches it off.
    auto dark = [&](int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (bright(capture.At(x, y)))
                    return false;
        return true;
    };
    EXPECT_TRUE(dark(40, 0, 130, 18));

    // Scroll Lock on lets the keyboard drive the pad: C (pad id 1) held and N (id 2) pressed open the menu.
    const std::string keys = "DISPLAY=" + display.Name() + " xdotool ";
    ASSERT_EQ(RunCommand(keys + "search --name Frostella windowfocus --sync"), 0);
    ASSERT_EQ(RunCommand(keys + "key Scroll_Lock"), 0);
    // Both stay down until the menu shows: the game reads the keys once a frame, however slow its frames.
    ASSERT_EQ(RunCommand(keys + "keydown c sleep 0.2 keydown n"), 0);
    // The root menu's title centred at x 300 in its blue; under the cursor's bar the collision rays' option, then
    // the engine's submenu, then "Model Options" in the submenus' cyan.
    auto titleBlue = [](uint32_t rgb)
    { return ((rgb >> 16) & 0xFF) >= 0x60 && ((rgb >> 16) & 0xFF) <= 0xA0 && (rgb & 0xFF) >= 0xC0; };
    auto submenuCyan = [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) <= 0x80 && (rgb & 0xFF) >= 0xC0; };
    bool bMenu = WaitUntil(
        [&]
        {
            return CaptureWindow(display.Name(), "Frostella", shot, &capture) &&
                   showsText(capture, "Main Menu - Vandrel Release 89", 300, 64, 1, titleBlue) &&
                   showsText(capture, "Model Options", 32, 124, 0, submenuCyan);
        },
        30);
    EXPECT_TRUE(bMenu) << game.Stderr();
    EXPECT_TRUE(dark(40, 0, 130, 18));
    ASSERT_EQ(RunCommand(keys + "keyup n keyup c"), 0);
    TerminateCleanly(&game);
}

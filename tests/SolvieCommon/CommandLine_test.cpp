/*
 * Runs command lines through the System_ parser and checks the tokens and option lookups that come
 * out. The tokens sit in one table behind the System_ functions, so a test parses, queries and
 * then frees it. Tokens does all three in one call and returns copies, while CommandLineGuard
 * keeps the table filled until the end of its scope for tests that look up options in between.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Tokens(const char* commandLine)
{
    // The tokens are copied into strings before the table is freed, so the result stays valid
    // after System_FreeCommandLine.
    System_ParseCommandLine(commandLine);
    std::vector<std::string> tokens;
    for (int32 i = 0; i < System_GetCommandLineTokenCount(); i++)
        tokens.push_back(System_GetCommandLineToken(i));
    System_FreeCommandLine();
    return tokens;
}

struct CommandLineGuard
{
    explicit CommandLineGuard(const char* commandLine) { System_ParseCommandLine(commandLine); }
    ~CommandLineGuard() { System_FreeCommandLine(); }
};
} // namespace

TEST(CommandLine, SplitsAtSingleBlanksOnly)
{
    struct Case
    {
        const char* commandLine;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"  -windowed", {"-windowed"}},
        {"a b", {"a", "b"}},
        {"a  b", {"a", "", "b"}},    // two blanks: an empty token between
        {"a ", {"a"}},               // a trailing blank gives nothing more
        {"a\tb c", {"a\tb", "c"}},   // tabs do not separate
        {"\"a b\"", {"\"a", "b\""}}, // no quoting
        {"-StopFrame=5 -x", {"-StopFrame=5", "-x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tokens(c.commandLine), c.tokens) << "command line \"" << c.commandLine << "\"";
}

TEST(CommandLine, KeepsThirtyTokensAndIgnoresTheRest)
{
    // Builds t0 to t30, 31 tokens, with "-windowed" as the 32nd. Token 29 is the last one kept, so
    // t30 falls just past the limit, and an option name beyond it cannot be found either.
    std::string commandLine;
    for (int i = 0; i < 31; i++)
        commandLine += "t" + std::to_string(i) + " ";
    commandLine += "-windowed";
    CommandLineGuard guard(commandLine.c_str());
    EXPECT_EQ(System_GetCommandLineTokenCount(), MAX_COMMANDLINE_TOKENS);
    EXPECT_STREQ(System_GetCommandLineToken(29), "t29");
    EXPECT_EQ(System_GetCommandLineToken(30), nullptr);
    EXPECT_EQ(System_GetCommandLineOption("t30"), nullptr);
    EXPECT_EQ(System_GetCommandLineOption("-windowed"), nullptr);
}

TEST(CommandLine, OptionMatchingFoldsCaseAndNeedsTheWholeName)
{
    // In Latin-1 the byte 0xE9 is the lower case of 0xC9. The last token is therefore found with T
    // for t, but not with 0xE9 for 0xC9.
    CommandLineGuard guard("-WINDOWED -StopFrame -DebugModeCamera=1,2,3,4,5,6 -level= -fast\tmode -\xc9t\xc9");
    struct Case
    {
        const char* option;
        const char* value; // NULL: not found
    } cases[] = {
        {"-windowed", ""},
        {"-Windowed", ""},
        {"-StopFrame", ""}, // present without "=": an empty value
        {"-DebugModeCamera", "1,2,3,4,5,6"},
        {"-debugmodecamera", "1,2,3,4,5,6"},
        {"-DebugMode", NULL}, // only a longer option begins with it
        {"-level", ""},
        {"-window", NULL},
        {"-windowedX", NULL},
        {"-fast", ""},      // a tab also ends the name
        {"-\xc9T\xc9", ""}, // only ASCII letters fold, whatever the locale
        {"-\xe9t\xe9", NULL},
    };
    for (const Case& c : cases)
    {
        // NULL and "" are different answers: "-window" is absent, while "-StopFrame" is there
        // without a value.
        const char* value = System_GetCommandLineOption(c.option);
        if (!c.value)
            EXPECT_EQ(value, nullptr) << c.option;
        else
        {
            ASSERT_NE(value, nullptr) << c.option;
            EXPECT_STREQ(value, c.value) << c.option;
        }
    }
}

TEST(CommandLine, LaterTokenIsFoundWhenAnEarlierOneOnlyBeginsWithTheName)
{
    CommandLineGuard guard("-DebugModeCamera=1 -DebugMode");
    ASSERT_NE(System_GetCommandLineOption("-DebugMode"), nullptr);
    EXPECT_STREQ(System_GetCommandLineOption("-DebugMode"), "");
}

TEST(CommandLine, FreeEmptiesTheTable)
{
    System_ParseCommandLine("-a -b");
    System_FreeCommandLine();
    EXPECT_EQ(System_GetCommandLineTokenCount(), 0);
    EXPECT_EQ(System_GetCommandLineOption("-a"), nullptr);
}

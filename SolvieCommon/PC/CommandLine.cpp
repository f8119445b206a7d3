/*
 * Cuts a command line at blanks into heap copies and answers option queries from them. Parsing
 * appends to a file-wide table and its count, the queries read both, and freeing empties them, so
 * nothing is found before the parse or after the free. A value found after "=" points into its
 * token and is gone once the tokens are freed.
 */
#include "CommandLine.h"

#include "FileSys.h"
#include "Heap.h"

#include <cstring>

static char* commandLineTokens[MAX_COMMANDLINE_TOKENS];
static int32 nmbrOfCommandLineTokens = 0;

void System_ParseCommandLine(const char* commandLine)
{
    const char* p = commandLine;
    while (*p == ' ')
        p++;
    // Tokens past the table's end are dropped: no option the engine asks for needs them.
    while (*p && nmbrOfCommandLineTokens < MAX_COMMANDLINE_TOKENS)
    {
        const char* pEnd = std::strchr(p, ' ');
        size_t length = pEnd ? (size_t)(pEnd - p) : std::strlen(p);
        char* pToken = (char*)Heap_MemAlloc(length + 1);
        std::memcpy(pToken, p, length);
        pToken[length] = 0;
        commandLineTokens[nmbrOfCommandLineTokens++] = pToken;
        if (!pEnd)
            break;
        p = pEnd + 1;
    }
}

const char* System_GetCommandLineOption(const char* option)
{
    size_t length = std::strlen(option);
    for (int32 i = 0; i < nmbrOfCommandLineTokens; i++)
    {
        const char* pToken = commandLineTokens[i];
        if (FileSys_CompareNamesN(pToken, option, (int32)length) != 0)
            continue;
        // The prefix matches, so the character after it decides: for the option "log", the token
        // "log=3" answers "3", "log" answers an empty string, and "logfile" lets the search go on.
        char next = pToken[length];
        if (next == '=')
            return pToken + length + 1;
        if (next == 0 || next == ' ' || next == '\t')
            return "";
        // A longer option that merely begins with this one.
    }
    return NULL;
}

void System_FreeCommandLine()
{
    for (int32 i = 0; i < nmbrOfCommandLineTokens; i++)
    {
        Heap_MemFree(commandLineTokens[i]);
        commandLineTokens[i] = NULL;
    }
    nmbrOfCommandLineTokens = 0;
}

int32 System_GetCommandLineTokenCount()
{
    return nmbrOfCommandLineTokens;
}

const char* System_GetCommandLineToken(int32 index)
{
    return (index >= 0 && index < nmbrOfCommandLineTokens) ? commandLineTokens[index] : NULL;
}

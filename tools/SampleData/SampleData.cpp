/*
 * Keeps the table of registered steps and runs them, and gives the steps their file helpers. Steps
 * register while static objects are initialised, before main; SampleData_WriteAll then makes the
 * data folder and calls them in turn. A helper that fails prints a message and ends the process,
 * so a step needs no error handling of its own.
 */
#include "SampleData.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// A function's static is built on first use, so registration works whichever source file is
// initialised first.
static std::vector<SampleDataStep>& SampleData_Table()
{
    static std::vector<SampleDataStep> steps;
    return steps;
}

bool SampleData_Register(const char* name, SampleDataWriteFn write)
{
    std::vector<SampleDataStep>& steps = SampleData_Table();
    steps.push_back({name, write});
    // Names should be distinct: std::sort leaves the order of equal ones open.
    std::sort(steps.begin(), steps.end(),
              [](const SampleDataStep& a, const SampleDataStep& b) { return std::strcmp(a.name, b.name) < 0; });
    return true;
}

const std::vector<SampleDataStep>& SampleData_Steps()
{
    return SampleData_Table();
}

void SampleData_MakeDir(const std::string& path)
{
    std::string partial;
    for (size_t i = 0; i <= path.size(); i++)
    {
        // Creates each level in turn: "a/b" makes "a", then "a/b". The empty part before a leading
        // "/" is skipped, and an existing folder is accepted.
        if (i == path.size() || path[i] == '/')
        {
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            {
                std::fprintf(stderr, "MakeSampleData: cannot create folder %s: %s\n", partial.c_str(),
                             std::strerror(errno));
                std::exit(1);
            }
        }
        if (i < path.size())
            partial += path[i];
    }
}

void SampleData_WriteFile(const std::string& dataDir, const std::string& relPath, const void* data, size_t size)
{
    std::string path = dataDir + "/" + relPath;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        SampleData_MakeDir(path.substr(0, slash));
    FILE* pFile = std::fopen(path.c_str(), "wb");
    bool ok = pFile != NULL;
    if (ok && size > 0)
        ok = std::fwrite(data, 1, size, pFile) == size;
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed
    // write.
    if (pFile && std::fclose(pFile) != 0)
        ok = false;
    if (!ok)
    {
        std::fprintf(stderr, "MakeSampleData: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

void SampleData_WriteText(const std::string& dataDir, const std::string& relPath, const std::string& text)
{
    SampleData_WriteFile(dataDir, relPath, text.data(), text.size());
}

bool SampleData_WriteAll(const std::string& dataDir)
{
    SampleData_MakeDir(dataDir);
    for (const SampleDataStep& step : SampleData_Steps())
        step.write(dataDir);
    return true;
}

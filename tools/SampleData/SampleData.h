// The sample-data builder: each asset writer registers a step that writes its part of the data folder.
// The same writers make the tests' fixtures.
#pragma once

#include <string>
#include <vector>

typedef void (*SampleDataWriteFn)(const std::string& dataDir);

struct SampleDataStep
{
    const char* name;
    SampleDataWriteFn write;
};

// Registers a step; steps run in the order of their names, so the output does not depend on link order.
bool SampleData_Register(const char* name, SampleDataWriteFn write);
const std::vector<SampleDataStep>& SampleData_Steps();

// Writes every registered step into dataDir (created when missing). Returns false on the first failure.
bool SampleData_WriteAll(const std::string& dataDir);

// Helpers for writers. Paths are relative to dataDir and use "/"; folders are created as needed.
// A failed write ends the builder with a message naming the file.
void SampleData_WriteFile(const std::string& dataDir, const std::string& relPath, const void* data, size_t size);
void SampleData_WriteText(const std::string& dataDir, const std::string& relPath, const std::string& text);
void SampleData_MakeDir(const std::string& path);

#define SAMPLE_DATA_STEP(name, fn) static const bool sampleDataStep_##fn = SampleData_Register(name, fn)

// INI open (load and parse through the file system) and finds on a large file.
#include "ScratchFolder.h"
#include "IniWriter.h"
#include "SampleData.h"
#include "Str.h"
#include "TyndoIni.h"

#include <benchmark/benchmark.h>

#include <string>

// Builds an INI text of numbered sections and keys, writes it to a scratch folder and times two
// uses of it. One benchmark opens and closes the file in each iteration; the other opens it once
// and times the finds. At 20 keys a section, the arguments 100 and 1000 give 2,000 and 20,000
// keys.
static std::string TyndoIniBench_Text(int nmbrOfSections, int keysPerSection)
{
    IniWriter writer;
    for (int s = 0; s < nmbrOfSections; s++)
    {
        writer.Section("Section_" + std::to_string(s)).Comment("generated");
        for (int k = 0; k < keysPerSection; k++)
            writer.Key("key_" + std::to_string(k), {std::to_string(s), std::to_string(k) + ".5", "on", "name"});
    }
    return writer.Text();
}

static void BM_TyndoIniOpen(benchmark::State& state)
{
    ScratchFolder folder;
    std::string text = TyndoIniBench_Text((int)state.range(0), 20);
    SampleData_WriteText(folder.Dir(), "large.ini", text);
    folder.Start();
    for (auto _ : state)
    {
        TyndoIni ini;
        bool ok = ini.Open("large.ini");
        benchmark::DoNotOptimize(ok);
        ini.Close();
    }
    // Each iteration counts the whole text, so the report shows bytes opened per second.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_TyndoIniOpen)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void BM_TyndoIniFind(benchmark::State& state)
{
    ScratchFolder folder;
    int nmbrOfSections = (int)state.range(0);
    SampleData_WriteText(folder.Dir(), "large.ini", TyndoIniBench_Text(nmbrOfSections, 20));
    folder.Start();
    TyndoIni ini;
    ini.Open("large.ini");
    int i = 0;
    for (auto _ : state)
    {
        std::string section = "section_" + std::to_string((i * 7919) % nmbrOfSections);
        // Written as key_0 to key_19, so a hit needs a lookup that ignores case. Building both
        // names is timed with the find.
        std::string key = "KEY_" + std::to_string(i % 20);
        TyndoIniLine* pLine = ini.Find(section.c_str(), key.c_str());
        int32 value = 0;
        // The first value of a key is its section's number; a miss leaves 0.
        if (pLine)
            pLine->ReadInt(0, &value);
        benchmark::DoNotOptimize(value);
        i++;
    }
    ini.Close();
    Str_ResetCursor();
}
BENCHMARK(BM_TyndoIniFind)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

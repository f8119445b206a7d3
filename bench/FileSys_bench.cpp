// Archive lookups: binary searches of the entry table, and a whole stored-member load.
#include "ArchiveWriter.h"
#include "FileSys.h"
#include "ScratchFolder.h"
#include "Heap.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Times name lookups and whole loads against an archive that each benchmark writes into its
// scratch folder before starting it; that setup stays outside the timed loops.
static std::string FileSysBench_Name(int i)
{
    return "member_" + std::to_string(i) + ".mdl";
}

static void BM_FileSysFindEntry(benchmark::State& state)
{
    ScratchFolder folder;
    int nmbrOfMembers = (int)state.range(0);
    ArchiveWriter writer;
    for (int i = 0; i < nmbrOfMembers; i++)
        writer.AddStored(FileSysBench_Name(i), "x");
    writer.Write(folder.Dir() + "/Data_PC.vfa");
    folder.Start();
    std::vector<std::string> names;
    // 7919 shares no factor with 100 or 10000, so the names jump about the archive without early
    // repeats: with 100 members, 0, 19, 38.
    for (int i = 0; i < 1024; i++)
        names.push_back(FileSysBench_Name((i * 7919) % nmbrOfMembers));
    size_t i = 0;
    for (auto _ : state)
    {
        // The mask wraps the index at 1024, so it must stay one less than the name count, a power
        // of two.
        FileSysEntry* pEntry = FileSys_FindEntry(FileSys_GetDataArchive(), names[i++ & 1023].c_str());
        benchmark::DoNotOptimize(pEntry);
    }
}
BENCHMARK(BM_FileSysFindEntry)->Arg(100)->Arg(10000);

static void BM_FileSysLoad(benchmark::State& state)
{
    ScratchFolder folder;
    ArchiveWriter writer;
    std::vector<uint8_t> data((size_t)state.range(0), 'a');
    writer.AddStored("model.mdl", data);
    writer.Write(folder.Dir() + "/Data_PC.vfa");
    folder.Start();
    for (auto _ : state)
    {
        int32 length = 0;
        void* pData = FileSys_Load("model.mdl", &length, NULL, -1);
        benchmark::DoNotOptimize(pData);
        // Freed in every iteration, so the measured time includes the release.
        Heap_MemFree(pData);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}
BENCHMARK(BM_FileSysLoad)->Arg(4096)->Arg(1 << 20);

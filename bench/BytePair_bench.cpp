// Byte-pair decode throughput, reported also as a ratio to memcpy of the same decoded bytes.
#include "BytePair.h"
#include "BytePairPacker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

static std::vector<uint8_t> BytePairBench_Data(size_t size)
{
    std::vector<uint8_t> data(size);
    const char* pWords = "[Level_Data]\r\nlevelNames = rink_01, rink_02, rink_03\r\nspeed = 1.5, 2.0\r\n";
    size_t length = std::strlen(pWords);
    uint32_t seed = 12345;
    for (size_t i = 0; i < size; i++)
    {
        seed = seed * 214013u + 2531011u;
        data[i] = (seed >> 24) < 16 ? (uint8_t)(seed >> 16) : (uint8_t)pWords[i % length];
    }
    return data;
}

// Bytes per second of memcpy over `size` bytes, measured here so the ratio uses the same machine state.
static double BytePairBench_MemcpyRate(const std::vector<uint8_t>& source, std::vector<uint8_t>& dest)
{
    const int rounds = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++)
    {
        std::memcpy(dest.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (double)source.size() * rounds / seconds;
}

static void BM_BytePairDecode(benchmark::State& state)
{
    int form = (int)state.range(0);
    std::vector<uint8_t> data = BytePairBench_Data(1 << 20);
    std::vector<uint8_t> packed = BytePairPacker_Pack(data, form);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state)
    {
        bool ok = BytePair_Decode(packed.data(), (int32)packed.size(), out.data(), (int32)out.size());
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    if (out != data)
        state.SkipWithError("decode mismatch");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
    double decodeSeconds = 0;
    {
        const int rounds = 5;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; i++)
            BytePair_Decode(packed.data(), (int32)packed.size(), out.data(), (int32)out.size());
        decodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    }
    double decodeRate = (double)data.size() / decodeSeconds;
    state.counters["ratio_to_memcpy"] = decodeRate / BytePairBench_MemcpyRate(data, out);
    state.counters["packed_share"] = (double)packed.size() / (double)data.size();
}
BENCHMARK(BM_BytePairDecode)->Arg(-1)->Arg(1)->Arg(2)->Arg(3)->ArgName("form")->Unit(benchmark::kMillisecond);

static void BM_BytePairDecodeInPlace(benchmark::State& state)
{
    std::vector<uint8_t> data = BytePairBench_Data(1 << 20);
    std::vector<uint8_t> packed = BytePairPacker_Pack(data);
    std::vector<uint8_t> buffer(data.size());
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), packed.data(), packed.size());
        bool ok = BytePair_Decode(buffer.data(), (int32)packed.size(), buffer.data(), (int32)buffer.size());
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_BytePairDecodeInPlace)->Unit(benchmark::kMillisecond);

static void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> data = BytePairBench_Data(1 << 20);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

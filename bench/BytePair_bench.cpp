// Byte-pair decode throughput on member-like data, per kind (text, INI, mesh): into a separate buffer and in
// place as the file system decodes, each reported also as a ratio to memcpy of the same decoded bytes and to
// the one-byte-at-a-time reference loop.
#include "BytePair.h"
#include "BytePairCorpus.h"
#include "BytePairPacker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#define BYTEPAIR_BENCH_SIZE (1 << 20)

struct BytePairBenchMember
{
    std::vector<uint8_t> data;
    std::vector<uint8_t> packed;
};

static const BytePairBenchMember& BytePairBench_Member(int kind)
{
    static BytePairBenchMember members[BYTEPAIR_CORPUS_KINDS];
    BytePairBenchMember& member = members[kind];
    if (member.data.empty())
    {
        member.data = BytePairCorpus_Make(kind, BYTEPAIR_BENCH_SIZE);
        member.packed = BytePairPacker_Pack(member.data);
    }
    return member;
}

// A whole member decoded packet by packet with the reference loop.
static bool BytePairBench_DecodeExact(const std::vector<uint8_t>& packed, uint8_t* pOut, int32 size)
{
    int32 in = 0, out = 0;
    for (;;)
    {
        int32 packetLength, decodedLength, form;
        bool bLast;
        if (!BytePair_ReadHeader(packed.data() + in, (int32)packed.size() - in, &packetLength, &decodedLength, &form,
                                 &bLast) ||
            !BytePair_DecodePacketExact(packed.data() + in, (int32)packed.size() - in, pOut + out, size - out))
            return false;
        in += packetLength;
        out += decodedLength;
        if (bLast)
            return true;
    }
}

// Decoded bytes per second of `decode`, timed over a few rounds here so that the ratios use the same machine
// state as the figure they are set against.
template <typename Decode> static double BytePairBench_Rate(size_t size, Decode decode)
{
    const int rounds = 5;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++)
    {
        decode();
        benchmark::ClobberMemory();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return (double)size * rounds / seconds;
}

// Runs `decode` for the benchmark's iterations, checks that `out` then holds the member's data, and reports the
// decoded bytes per second; with bRatios also the ratios to memcpy and to the reference loop.
template <typename Decode>
static void BytePairBench_Run(benchmark::State& state, const BytePairBenchMember& member,
                              const std::vector<uint8_t>& out, Decode decode, bool bRatios)
{
    state.SetLabel(BytePairCorpus_Name((int)state.range(0)));
    for (auto _ : state)
    {
        bool ok = decode();
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    if (out != member.data)
        state.SkipWithError("decode mismatch");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)member.data.size());
    if (!bRatios)
        return;
    double rate = BytePairBench_Rate(out.size(), decode);
    std::vector<uint8_t> scratch(member.data.size());
    double memcpyRate = BytePairBench_Rate(scratch.size(), [&]
                                           { std::memcpy(scratch.data(), member.data.data(), member.data.size()); });
    double exactRate = BytePairBench_Rate(
        scratch.size(), [&] { BytePairBench_DecodeExact(member.packed, scratch.data(), (int32)scratch.size()); });
    state.counters["packed_share"] = (double)member.packed.size() / (double)member.data.size();
    state.counters["ratio_to_memcpy"] = rate / memcpyRate;
    state.counters["ratio_to_reference"] = rate / exactRate;
}

static void BM_BytePairDecode(benchmark::State& state)
{
    const BytePairBenchMember& member = BytePairBench_Member((int)state.range(0));
    std::vector<uint8_t> out(member.data.size());
    BytePairBench_Run(
        state, member, out,
        [&]
        { return BytePair_Decode(member.packed.data(), (int32)member.packed.size(), out.data(), (int32)out.size()); },
        true);
}
BENCHMARK(BM_BytePairDecode)->DenseRange(0, BYTEPAIR_CORPUS_KINDS - 1)->ArgName("kind")->Unit(benchmark::kMillisecond);

// As the file system does it: the packed bytes copied into the start of a buffer of the decoded size (the copy
// is part of the time).
static void BM_BytePairDecodeInPlace(benchmark::State& state)
{
    const BytePairBenchMember& member = BytePairBench_Member((int)state.range(0));
    std::vector<uint8_t> buffer(member.data.size());
    auto decode = [&]
    {
        std::memcpy(buffer.data(), member.packed.data(), member.packed.size());
        return BytePair_Decode(buffer.data(), (int32)member.packed.size(), buffer.data(), (int32)buffer.size());
    };
    BytePairBench_Run(state, member, buffer, decode, true);
}
BENCHMARK(BM_BytePairDecodeInPlace)
    ->DenseRange(0, BYTEPAIR_CORPUS_KINDS - 1)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond);

// The one-byte-at-a-time loop the ratios are taken against.
static void BM_BytePairDecodeReference(benchmark::State& state)
{
    const BytePairBenchMember& member = BytePairBench_Member((int)state.range(0));
    std::vector<uint8_t> out(member.data.size());
    BytePairBench_Run(
        state, member, out, [&] { return BytePairBench_DecodeExact(member.packed, out.data(), (int32)out.size()); },
        false);
}
BENCHMARK(BM_BytePairDecodeReference)
    ->DenseRange(0, BYTEPAIR_CORPUS_KINDS - 1)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond);

static void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> data = BytePairCorpus_Make(BYTEPAIR_CORPUS_TEXT, BYTEPAIR_BENCH_SIZE);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

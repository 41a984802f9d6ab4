// Table block codec: encoding a realistic table with the production encoder and with
// the plain reference search side by side, the search alone on the ring, and decoding
// throughput (bytes of output per second).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "archive/codec.h"
#include "../tests/archive/reference_codec.h"
#include "../tests/archive/reference_inputs.h"

namespace {

// The codec the benchmark encodes and decodes with, as a run holds one.
archive::Codec& benchCodec() {
    static archive::Codec codec;
    return codec;
}

using Bytes = std::vector<std::uint8_t>;

const Bytes& tableImage(std::size_t members) {
    static std::vector<std::pair<std::size_t, Bytes>> cache;
    for (const auto& entry : cache) {
        if (entry.first == members) return entry.second;
    }
    cache.emplace_back(members, reference::makeTableImage(members, 1));
    return cache.back().second;
}

void useTableSettings() {
    archive::CodecSettings& settings = benchCodec().settings();
    settings = archive::CodecSettings{};
    settings.masks = {0x2F6A91C4u, 0x5B03E7D9u};
}

// The production encoder (its search reads the history straight from the input).
void BM_EncodeTable_Production(benchmark::State& state) {
    useTableSettings();
    const Bytes& table = tableImage(std::size_t(state.range(0)));
    Bytes out(archive::lzssEncodeBound(table.size()));
    std::size_t size = 0;
    for (auto _ : state) {
        size = benchCodec().encodeLzss(table.data(), table.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table.size()));
    state.counters["block_bytes"] = double(size);
}

// The step-by-step encoder with the plain reference search: the baseline.
void BM_EncodeTable_Reference(benchmark::State& state) {
    useTableSettings();
    const Bytes& table = tableImage(std::size_t(state.range(0)));
    archive::RingBuffer ring{};
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes block = reference::encodeLzss(table.data(), table.size(), benchCodec().settings(), ring);
        size = block.size();
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table.size()));
    state.counters["block_bytes"] = double(size);
}

// The step-by-step encoder calling the production findMatch on the ring (every read
// masked into the ring instead of the encoder's linear history).
void BM_EncodeTable_RingFinder(benchmark::State& state) {
    useTableSettings();
    const Bytes& table = tableImage(std::size_t(state.range(0)));
    archive::RingBuffer ring{};
    for (auto _ : state) {
        const Bytes block =
            reference::encodeLzss(table.data(), table.size(), benchCodec().settings(), ring, &archive::findMatch);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(table.size()));
}

Bytes encodedTable(std::size_t members, bool lzss) {
    const Bytes& table = tableImage(members);
    Bytes block(archive::lzssEncodeBound(table.size()) + archive::literalEncodeBound(table.size()));
    block.resize(lzss ? benchCodec().encodeLzss(table.data(), table.size(), block.data())
                      : benchCodec().encodeLiteral(table.data(), table.size(), block.data()));
    return block;
}

// Decoding as table loading does it: a fresh copy of the file's bytes (the decoder
// unmasks in place) into a buffer of plain length + 256 bytes.
void decodeBenchmark(benchmark::State& state, bool lzss) {
    useTableSettings();
    const Bytes block = encodedTable(std::size_t(state.range(0)), lzss);
    const std::size_t capacity = benchCodec().plainLength(block.data()) + 256;
    Bytes work(block.size());
    Bytes out(capacity);
    std::size_t produced = 0;
    for (auto _ : state) {
        std::memcpy(work.data(), block.data(), block.size());
        const archive::DecodeResult result = benchCodec().decodeBlock(work.data(), work.size(), out.data(), capacity);
        produced = result.produced;
        benchmark::DoNotOptimize(out.data());
        if (result.overflow) state.SkipWithError("overflow");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(produced));
    state.counters["block_bytes"] = double(block.size());
}

void BM_DecodeTable_Lzss(benchmark::State& state) { decodeBenchmark(state, true); }
void BM_DecodeTable_Literal(benchmark::State& state) { decodeBenchmark(state, false); }

BENCHMARK(BM_EncodeTable_Production)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTable_RingFinder)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTable_Reference)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTable_Lzss)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTable_Literal)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Growing a table one member at a time, as a large add operation does: the block
// grows by 32 entries each time the table is full.

#include <benchmark/benchmark.h>

#include <string>

#include "archive/table.h"

static void BM_AppendMembers(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("tex_" + std::to_string(100000 + i) + ".bmp");
    for (auto _ : state) {
        archive::TableImage table = archive::TableImage::newEmpty();
        for (const std::string& name : names) {
            table.grow();
            table.append(name);
        }
        benchmark::DoNotOptimize(table.block().data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendMembers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_SortAndReindex(benchmark::State& state) {
    const int count = int(state.range(0));
    archive::TableImage table = archive::TableImage::newEmpty();
    for (int i = 0; i < count; ++i) {
        table.grow();
        table.append("m" + std::to_string((i * 7919) % count) + ".bmp");
    }
    for (auto _ : state) table.sortAndReindex();
}
BENCHMARK(BM_SortAndReindex)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

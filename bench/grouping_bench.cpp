// "View Unique Diagrams Only" on big layouts: up to 2,000 sheets of 10
// details each, one detail row per ten details, half of the sheets repeats.
// The sheet-by-sheet form (every sheet compared with every other) is timed
// beside the one-pass grouping at the sizes it can finish.

#include <benchmark/benchmark.h>

#include "core/diagrams/history.h"

using namespace kalvex;

namespace {

constexpr int kPerSheet = 10;

LayoutStore bigLayout(int sheets) {
    LayoutStore store;
    auto& slot = store.slot(0);
    slot.Sheets.assign(1, {});
    slot.Details.assign(1, {});
    slot.Computed.assign(1, 1);
    std::int32_t id = 0;
    for (int j = 0; j < sheets; ++j) {
        List sheet;
        sheet.NC = 1;
        sheet.Used = 1;
        sheet.Copies = 1;
        sheet.DetailCount = kPerSheet;
        slot.Sheets[0].push_back(sheet);
        // Sheets 2k and 2k + 1 hold the same details.
        for (int k = 0; k < kPerSheet; ++k) {
            Detail d;
            d.Id = id++;
            d.NC = std::uint16_t(1 + (j / 2) * kPerSheet + k);
            d.X = d.Y = 100;
            d.Placed = 1;
            d.SheetIndex = j;
            slot.Details[0].push_back(d);
        }
        RestM rest;
        rest.SheetIndex = j;
        rest.Pieces = 1;
        slot.Rests.push_back(rest);
    }
    return store;
}

int kinds(int sheets) { return sheets / 2 * kPerSheet + kPerSheet; }

void BM_GroupAllSheets(benchmark::State& state) {
    const int sheets = int(state.range(0));
    const LayoutStore layout = bigLayout(sheets);
    for (auto _ : state) {
        state.PauseTiming();
        LayoutStore store = layout;
        state.ResumeTiming();
        GroupAllSheets(store, 0, kinds(sheets));
        benchmark::DoNotOptimize(store.Sheets(0)[0][0].Copies);
    }
}
BENCHMARK(BM_GroupAllSheets)->Arg(250)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_GroupSheetBySheet(benchmark::State& state) {
    const int sheets = int(state.range(0));
    const LayoutStore layout = bigLayout(sheets);
    for (auto _ : state) {
        state.PauseTiming();
        LayoutStore store = layout;
        state.ResumeTiming();
        for (int j = 0; j < sheets; ++j) {
            const List& sheet = store.Sheets(0)[0][std::size_t(j)];
            if (sheet.DetailCount != 0 && sheet.RepeatOf == -1) GroupRepeats(store, 0, 0, j, kinds(sheets));
        }
        benchmark::DoNotOptimize(store.Sheets(0)[0][0].Copies);
    }
}
BENCHMARK(BM_GroupSheetBySheet)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

// Sizing the grids' number columns after a job of 20,000 detail rows loads:
// the longest row number and quantity are found on the window's thread.

#include <benchmark/benchmark.h>

#include "core/job/grid_support.h"

using namespace kalvex;

namespace {

void BM_LongestNumberTexts(benchmark::State& state) {
    DetailTable details;
    for (int i = 0; i < state.range(0); ++i) {
        DetailRow d;
        d.Q = 1 + (i * 7) % 2000;
        details.append(d);
    }
    RenumberRows(details);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LongestDetailCellText(details, DC_NC));
        benchmark::DoNotOptimize(LongestDetailCellText(details, DC_Q));
    }
}

}  // namespace

BENCHMARK(BM_LongestNumberTexts)->Arg(500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

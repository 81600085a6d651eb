// The memory the layout history holds over ten calculations of a job of
// 20,000 detail rows (about 97,000 instances), with and without the byte
// budget, and the time the window's thread spends dropping old layouts
// after each calculation. Each calculation is its preparation and cut-line
// pass: the search writes placements into records that already exist, so it
// adds no memory of its own beyond the cut lists.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/engine/calculate.h"
#include "core/engine/cut_lines.h"
#include "core/engine/preparation.h"
#include "core/engine/slot_memory.h"

using namespace kalvex;

namespace {

Catalogue catalogue() { return Catalogue{{7, "Board white 18 mm", 4}, {9, "Board oak 18 mm", 4}}; }

JobTables bigJob(int rows) {
    JobTables t;
    for (int m = 0; m < 2; ++m) {
        SheetRow s;
        s.Name = catalogue()[std::size_t(m)].Mat;
        s.Num = catalogue()[std::size_t(m)].Num;
        s.Ind = m;
        s.X = 2800;
        s.Y = 2070;
        s.Q = 2300;
        s.Note = "Stock delivery of 2026";
        t.rxM.append(s);
    }
    for (int i = 0; i < rows; ++i) {
        DetailRow d;
        const int m = i % 2;
        d.Name = catalogue()[std::size_t(m)].Mat;
        d.Num = catalogue()[std::size_t(m)].Num;
        d.Ind = m;
        d.X = 200 + (i * 37) % 900;
        d.Y = 150 + (i * 53) % 600;
        d.Q = 1 + (i * 7) % 9;  // about 4.9 on average
        d.Note = i % 3 ? "Side panel, left" : "Door";
        d.Zakaz = "ORDER-2026-" + std::to_string(100000 + i / 40);
        d.NameEL = d.NameER = "PVC 2 mm white gloss";
        d.EL = d.ER = true;
        t.rxD.append(d);
    }
    return t;
}

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// Arg 0: no bound (as before); 1: the byte budget.
void BM_TenCalculations(benchmark::State& state) {
    const bool bounded = state.range(0) == 1;
    for (auto _ : state) {
        auto store = std::make_unique<LayoutStore>();
        JobTables job = bigJob(20000);
        Options options;
        options.CalcLevel = 0;
        const double start = residentMB();
        double longestRelease = 0;
        for (int calc = 0; calc < 10; ++calc) {
            LcgRandom random(std::uint32_t(calc + 1));
            const PreparedJob prepared = PrepareJob(job, catalogue(), options, *store, random);
            if (!prepared.ok) {
                state.SkipWithError("job refused");
                return;
            }
            FinishCalculation(*store, false, {});
            if (bounded) {
                const auto t0 = std::chrono::steady_clock::now();
                ReleaseOldSlots(*store, kHistoryByteBudget);
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
                longestRelease = std::max(longestRelease, took.count());
            }
            std::printf("%s calculation %2d: history %7.1f MB, resident %7.1f MB\n", bounded ? "bounded  " : "unbounded",
                        calc + 1, double(HistoryBytes(*store)) / 1e6, residentMB());
        }
        int instances = 0;
        for (const auto& d : store->slot(store->ShownSlot).Details) instances += int(d.size());
        state.counters["instances"] = instances;
        state.counters["history_MB"] = double(HistoryBytes(*store)) / 1e6;
        state.counters["resident_growth_MB"] = residentMB() - start;
        state.counters["longest_release_ms"] = longestRelease;
    }
}

}  // namespace

BENCHMARK(BM_TenCalculations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

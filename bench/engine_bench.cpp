// Speed of the layout search on generated jobs, and its speed relative to
// the literal reference on the same jobs (layouts checked equal).

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>

#include "core/engine/search.h"
#include "reference/job_generator.h"
#include "reference/reference_engine.h"

namespace kalvex {
namespace {

// The seed is instances × 31 + materials, so each pair of size and material count gets its own
// job, and every call with the same pair rebuilds exactly that job. For example, 1000 instances
// with 3 materials give seed 31003. The level plays no part in the seed, so levels 0, 1 and 2 all
// search the same job.
testjobs::JobShape shapeFor(int instances, int materials) {
    testjobs::JobShape shape;
    shape.seed = static_cast<std::uint32_t>(instances * 31 + materials);
    shape.detailInstances = instances;
    shape.materials = materials;
    shape.sheetRows = 2;
    shape.kerf = 4;
    shape.trim = 10;
    return shape;
}

// Processor time adds up both threads of the search; wall time shows what the
// second thread gains.
double cpuSeconds(std::clock_t since) { return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

// seconds comes from std::clock and wall from steady_clock, both taken around the search call
// alone.
struct EngineRun {
    SearchOutcome outcome;
    double seconds = 0;  // processor
    double wall = 0;
};

// The LcgRandom lives on this stack frame, and control only points at it, so it stays valid just
// for this RunSearch call. The search works on slot 0 of store, with kinds as the last setting.
EngineRun runEngine(LayoutStore& store, int kinds, int level, std::uint32_t seed) {
    LcgRandom random(seed);
    SearchControl control;
    control.random = &random;
    const std::clock_t t0 = std::clock();
    const auto w0 = std::chrono::steady_clock::now();
    EngineRun r;
    r.outcome = RunSearch(store, 0, SearchSettings{level, 0, 0, kinds}, control);
    r.seconds = cpuSeconds(t0);
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    return r;
}

// Job generation is paused out of the timing, so the measured time is the search alone. The
// counters are averaged over the iterations, except attempts/s, which kIsRate divides by the
// measured time.
void BM_Engine(benchmark::State& state) {
    const int instances = static_cast<int>(state.range(0));
    const int materials = static_cast<int>(state.range(1));
    const int level = static_cast<int>(state.range(2));
    std::int64_t attempts = 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LayoutStore store;
        const int kinds = testjobs::MakeJob(store, shapeFor(instances, materials));
        state.ResumeTiming();
        const EngineRun r = runEngine(store, kinds, level, 17);
        attempts += r.outcome.attempts;
        cpu += r.seconds;
        wall += r.wall;
    }
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["wall_s"] = wall / static_cast<double>(state.iterations());
    state.counters["attempts/s"] = benchmark::Counter(static_cast<double>(attempts), benchmark::Counter::kIsRate);
    state.counters["attempts"] = static_cast<double>(attempts) / static_cast<double>(state.iterations());
}

// One run of each on the same job; the counter is the reference's time over
// the engine's.
void BM_EngineVsReference(benchmark::State& state) {
    const int instances = static_cast<int>(state.range(0));
    const int materials = static_cast<int>(state.range(1));
    const int level = static_cast<int>(state.range(2));
    double engineSeconds = 0, referenceSeconds = 0, engineWall = 0, referenceWall = 0;
    // No timing is paused in this loop, so the measured time covers both job builds, both runs and
    // the comparison. The counters hold the separate times.
    for (auto _ : state) {
        LayoutStore a, b;
        const int kinds = testjobs::MakeJob(a, shapeFor(instances, materials));
        testjobs::MakeJob(b, shapeFor(instances, materials));
        const EngineRun r = runEngine(a, kinds, level, 17);
        engineSeconds += r.seconds;
        engineWall += r.wall;
        // The reference gets its own generator with the same seed 17 as the engine, which is what
        // lets the two layouts be compared for equality.
        LcgRandom random(17);
        reference::ReferenceEngine ref(b, 0, {level, 0, 0, kinds}, random);
        const std::clock_t t0 = std::clock();
        const auto w0 = std::chrono::steady_clock::now();
        ref.run();
        referenceSeconds += cpuSeconds(t0);
        referenceWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        bool same = true;
        // Details and sheets are compared material by material over slot 0. This assumes b has at
        // least as many materials as a, and both stores come from the same shape.
        for (std::size_t m = 0; m < a.slot(0).Details.size(); ++m)
            same = same && a.slot(0).Details[m] == b.slot(0).Details[m] && a.slot(0).Sheets[m] == b.slot(0).Sheets[m];
        // On a mismatch the benchmark stops before any counter is set.
        if (!same) {
            state.SkipWithError("layouts differ");
            return;
        }
    }
    state.counters["engine_s"] = engineSeconds / static_cast<double>(state.iterations());
    state.counters["reference_s"] = referenceSeconds / static_cast<double>(state.iterations());
    state.counters["engine_wall_s"] = engineWall / static_cast<double>(state.iterations());
    state.counters["reference_wall_s"] = referenceWall / static_cast<double>(state.iterations());
    // The guard keeps a zero engine wall time from dividing by zero.
    state.counters["speedup_wall"] = engineWall > 0 ? referenceWall / engineWall : 0;
}

// 5 sizes × 2 material counts × 3 levels give 30 runs.
void EngineArgs(benchmark::internal::Benchmark* b) {
    for (int instances : {50, 200, 1000, 3000, 10000})
        for (int materials : {1, 3})
            for (int level : {0, 1, 2}) b->Args({instances, materials, level});
}

// The reference is cubic: beyond 1000 instances at level 2 it takes minutes.
void ReferenceArgs(benchmark::internal::Benchmark* b) {
    // Only one material is used here: 3 sizes × 3 levels give 9 runs.
    for (int instances : {50, 200, 1000})
        for (int level : {0, 1, 2}) b->Args({instances, 1, level});
}

// Each configuration runs exactly once, so each per-iteration average is simply that run's value.
BENCHMARK(BM_Engine)->Apply(EngineArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EngineVsReference)->Apply(ReferenceArgs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kalvex

BENCHMARK_MAIN();

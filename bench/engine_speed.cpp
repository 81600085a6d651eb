// The engine's speed table: wall time and processor time of the layout
// search per job size, level and number of materials, and its speed over
// the literal reference where the reference finishes in reasonable time
// (layouts checked equal). Each time is the best of --repeat runs, as the
// machine is shared.
//
//   engine_speed [--sizes 50,200,1000,3000,10000] [--levels 0,1,2]
//                [--materials 1,2,3] [--reference-limit 3000] [--repeat 3]
//                [--kinds N] [--threads N] [--no-reference]
//   engine_speed --large   10,000 instances at level 2 and 100,000 at level 0
//
// --kinds N gives jobs of about N detail rows whatever their size (the
// default gives about a dozen per material: a sawyer's big order of few
// parts, where most sheets repeat). --threads 1 keeps the search on one
// thread (the default draws the random orders ahead on a second one).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/engine/search.h"
#include "reference/job_generator.h"
#include "reference/reference_engine.h"

namespace {

using namespace kalvex;

testjobs::JobShape shapeFor(int instances, int materials, int kinds) {
    testjobs::JobShape shape;
    shape.seed = static_cast<std::uint32_t>(instances * 31 + materials);
    shape.detailInstances = instances;
    shape.materials = materials;
    shape.sheetRows = 2;
    shape.kerf = 4;
    shape.trim = 10;
    shape.kindsPerMaterial = kinds > 0 ? std::max(1, kinds / materials) : 0;
    return shape;
}

struct Timing {
    double wall = 1e30, cpu = 1e30;
    void keepBest(const Timing& t) {
        wall = std::min(wall, t.wall);
        cpu = std::min(cpu, t.cpu);
    }
};

template <typename F>
Timing timed(F&& f) {
    const auto w0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    f();
    return Timing{std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count(),
                  static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC};
}

std::vector<int> listOf(const char* text) {
    std::vector<int> out;
    for (const char* p = text; *p;) {
        out.push_back(std::atoi(p));
        const char* comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return out;
}

bool sameLayout(LayoutStore& a, LayoutStore& b) {
    bool same = true;
    for (std::size_t m = 0; m < a.slot(0).Details.size(); ++m)
        same = same && a.slot(0).Details[m] == b.slot(0).Details[m] && a.slot(0).Sheets[m] == b.slot(0).Sheets[m];
    return same;
}

int placedSheets(LayoutStore& store) {
    int used = 0;
    for (const auto& sheets : store.slot(0).Sheets)
        for (const List& s : sheets) used += s.Used;
    return used;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{50, 200, 1000, 3000, 10000}, levels{0, 1, 2}, materialCounts{1, 2, 3};
    int referenceLimit = 3000, repeat = 3, kinds = 0, threads = 0;
    bool reference = true, large = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const char* value = a + 1 < argc ? argv[a + 1] : "";
        if (arg == "--sizes") sizes = listOf(value), ++a;
        else if (arg == "--levels") levels = listOf(value), ++a;
        else if (arg == "--materials") materialCounts = listOf(value), ++a;
        else if (arg == "--reference-limit") referenceLimit = std::atoi(value), ++a;
        else if (arg == "--repeat") repeat = std::max(1, std::atoi(value)), ++a;
        else if (arg == "--kinds") kinds = std::atoi(value), ++a;
        else if (arg == "--threads") threads = std::atoi(value), ++a;
        else if (arg == "--no-reference") reference = false;
        else if (arg == "--large") large = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (large) {
        struct Target {
            int instances, level;
            double limit;
        };
        std::printf("%7s %5s %5s %6s %7s %10s %10s %10s\n", "size", "kinds", "level", "sheets", "used", "wall_s",
                    "cpu_s", "target_s");
        for (const Target t : {Target{10000, 2, 30}, Target{100000, 0, 180}}) {
            LayoutStore store;
            const int rows = testjobs::MakeJob(store, shapeFor(t.instances, 1, kinds));
            LcgRandom random(17);
            SearchControl control;
            control.random = &random;
            control.threads = threads;
            const Timing time = timed([&] { RunSearch(store, 0, SearchSettings{t.level, 0, 0, rows}, control); });
            std::printf("%7d %5d %5d %6zu %7d %10.3f %10.3f %10.0f\n", t.instances, rows, t.level,
                        store.slot(0).Sheets[0].size(), placedSheets(store), time.wall, time.cpu, t.limit);
            std::fflush(stdout);
        }
        return 0;
    }

    // speedup: reference wall time over ours; cpu_x: processor times, which
    // a busy machine disturbs less (ours adds up both threads).
    std::printf("%7s %4s %5s %5s %10s %10s %10s %10s %8s %8s\n", "size", "mats", "kinds", "level", "wall_s", "cpu_s",
                "ref_wall_s", "ref_cpu_s", "speedup", "cpu_x");
    for (int instances : sizes)
        for (int materials : materialCounts)
            for (int level : levels) {
                Timing engine, ref;
                int rows = 0;
                bool same = true;
                // The reference is cubic: beyond the limit (and at levels 1-2
                // beyond a third of it) it would run for hours.
                const bool runReference =
                    reference && instances <= (level == 0 ? referenceLimit : referenceLimit / 3);
                // The reference runs once when it takes long: its noise is
                // small beside its time.
                int refRuns = runReference ? repeat : 0;
                for (int r = 0; r < repeat; ++r) {
                    LayoutStore a;
                    rows = testjobs::MakeJob(a, shapeFor(instances, materials, kinds));
                    LcgRandom random(17);
                    SearchControl control;
                    control.random = &random;
                    control.threads = threads;
                    engine.keepBest(timed([&] { RunSearch(a, 0, SearchSettings{level, 0, 0, rows}, control); }));
                    if (r >= refRuns) continue;
                    LayoutStore b;
                    testjobs::MakeJob(b, shapeFor(instances, materials, kinds));
                    LcgRandom refRandom(17);
                    reference::ReferenceEngine referenceEngine(b, 0, {level, 0, 0, rows}, refRandom);
                    const Timing t = timed([&] { referenceEngine.run(); });
                    ref.keepBest(t);
                    same = same && sameLayout(a, b);
                    if (t.wall > 5) refRuns = 1;
                }
                if (!runReference) {
                    std::printf("%7d %4d %5d %5d %10.4f %10.4f %10s %10s %8s\n", instances, materials, rows, level,
                                engine.wall, engine.cpu, "-", "-", "-");
                } else {
                    std::printf("%7d %4d %5d %5d %10.4f %10.4f %10.3f %10.3f %8.1f %8.1f%s\n", instances, materials,
                                rows, level, engine.wall, engine.cpu, ref.wall, ref.cpu,
                                engine.wall > 0 ? ref.wall / engine.wall : 0.0, engine.cpu > 0 ? ref.cpu / engine.cpu : 0.0,
                                same ? "" : "  LAYOUTS DIFFER");
                }
                std::fflush(stdout);
            }
    return 0;
}

// The engine's speed table: wall time and processor time of the layout
// search per job size, level and number of materials, and its speed over
// the literal reference where the reference finishes in reasonable time
// (layouts checked equal).
//
//   engine_speed [largest size, default 10000] [reference size limit, default 3000]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/engine/search.h"
#include "reference/job_generator.h"
#include "reference/reference_engine.h"

namespace {

using namespace kalvex;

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

struct Timing {
    double wall = 0, cpu = 0;
};

template <typename F>
Timing timed(F&& f) {
    const auto w0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    f();
    return Timing{std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count(),
                  static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC};
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int referenceLimit = argc > 2 ? std::atoi(argv[2]) : 3000;
    std::printf("%7s %4s %5s %10s %10s %10s %10s %8s\n", "size", "mats", "level", "wall_s", "cpu_s", "ref_wall_s",
                "ref_cpu_s", "speedup");
    for (int instances : {50, 200, 1000, 3000, 10000}) {
        if (instances > largest) break;
        for (int materials : {1, 3})
            for (int level = 0; level <= 2; ++level) {
                LayoutStore a, b;
                const int kinds = testjobs::MakeJob(a, shapeFor(instances, materials));
                testjobs::MakeJob(b, shapeFor(instances, materials));
                LcgRandom random(17);
                SearchControl control;
                control.random = &random;
                const Timing engine = timed([&] { RunSearch(a, 0, SearchSettings{level, 0, 0, kinds}, control); });
                // The reference is cubic: beyond the limit (and at levels 1-2
                // beyond a third of it) it would run for hours.
                const bool runReference =
                    materials == 1 && instances <= (level == 0 ? referenceLimit : referenceLimit / 3);
                if (!runReference) {
                    std::printf("%7d %4d %5d %10.3f %10.3f %10s %10s %8s\n", instances, materials, level, engine.wall,
                                engine.cpu, "-", "-", "-");
                    std::fflush(stdout);
                    continue;
                }
                LcgRandom refRandom(17);
                reference::ReferenceEngine ref(b, 0, {level, 0, 0, kinds}, refRandom);
                const Timing reference = timed([&] { ref.run(); });
                bool same = true;
                for (std::size_t m = 0; m < a.slot(0).Details.size(); ++m)
                    same = same && a.slot(0).Details[m] == b.slot(0).Details[m] &&
                           a.slot(0).Sheets[m] == b.slot(0).Sheets[m];
                std::printf("%7d %4d %5d %10.3f %10.3f %10.3f %10.3f %8.1f%s\n", instances, materials, level,
                            engine.wall, engine.cpu, reference.wall, reference.cpu,
                            engine.wall > 0 ? reference.wall / engine.wall : 0.0, same ? "" : "  LAYOUTS DIFFER");
                std::fflush(stdout);
            }
    }
    return 0;
}

// The random orders drawn ahead on a second thread must give the layout and
// the generator state of the search on one thread. Run it under
// ThreadSanitizer too (a build with -DKALVEX_TSAN=ON).

#include <gtest/gtest.h>

#include <vector>

#include "core/engine/draws.h"
#include "core/engine/search.h"
#include "reference/job_generator.h"

namespace kalvex {
namespace {

// DrawPermutation must give the same permutation as drawing Random(n) and redrawing on every value
// already taken. Three rounds per size reuse perm and taken, so leftovers from the last round must
// not matter.
TEST(DrawPermutation, SameAsOneDrawAtATime) {
    for (int n : {1, 2, 7, 8, 9, 40, 300, 5000}) {
        LcgRandom plain(n * 13u), fast(n * 13u);
        std::vector<std::int32_t> perm;
        std::vector<std::uint8_t> taken;
        for (int round = 0; round < 3; ++round) {
            std::vector<std::uint8_t> seen(static_cast<std::size_t>(n), 0);
            std::vector<std::int32_t> expected;
            for (int pos = 0; pos < n; ++pos) {
                int r;
                // Rejection draw: repeat until a position not yet seen comes up.
                do r = plain.Random(n);
                while (seen[r]);
                seen[r] = 1;
                expected.push_back(r);
            }
            engine::DrawPermutation(fast, n, perm, taken);
            ASSERT_EQ(perm, expected) << "n " << n << " round " << round;
            // Drawing from copies compares generator states without moving plain or fast, so both
            // go into the next round unchanged.
            ASSERT_EQ(LcgRandom(plain).Random(1000000), LcgRandom(fast).Random(1000000)) << "n " << n;
        }
    }
}

// DrawAhead seeded like plain must hand out the same permutations in order through take().
// finish() must return a generator at the state just after the last taken permutation, whatever
// was drawn ahead and not taken.
TEST(DrawAhead, HandsOutTheSequenceAndStopsWhereTaken) {
    const int n = 500;
    LcgRandom plain(99);
    std::vector<std::int32_t> perm;
    std::vector<std::uint8_t> taken;
    engine::DrawAhead ahead(LcgRandom(99), n, 3);
    for (int k = 0; k < 20; ++k) {
        engine::DrawPermutation(plain, n, perm, taken);
        ASSERT_EQ(ahead.take(), perm) << k;
    }
    LcgRandom after = ahead.finish();
    EXPECT_EQ(after.Random(1 << 30), plain.Random(1 << 30));
}

// Each case builds the same job twice and searches it with the same generator seed, once on one
// thread and once on two. Attempt counts, every material's sheets and details, and the generator's
// next draw must all match.
TEST(ParallelSearch, SameLayoutAsOneThread) {
    struct Case {
        int instances, materials, level, cuts, rule;
    } cases[] = {
        {400, 1, 1, 0, -1}, {900, 2, 1, 1, 1}, {700, 1, 2, 2, 2}, {1500, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        testjobs::JobShape shape;
        shape.seed = static_cast<std::uint32_t>(c.instances + c.level);
        shape.detailInstances = c.instances;
        shape.materials = c.materials;
        shape.rotationRule = c.rule;
        shape.kerf = 4;
        shape.trim = 10;
        LayoutStore one, two;
        // Both stores come from one shape and seed, so they start equal; the returned kind count
        // goes into the settings.
        const int kinds = testjobs::MakeJob(one, shape);
        testjobs::MakeJob(two, shape);
        // Level and cuts come from the case, minimal rest is 0 and the last field is the kind
        // count.
        const SearchSettings settings{c.level, c.cuts, 0, kinds};
        LcgRandom r1(5), r2(5);
        SearchControl c1, c2;
        c1.random = &r1;
        c1.threads = 1;
        c2.random = &r2;
        c2.threads = 2;
        const SearchOutcome o1 = RunSearch(one, 0, settings, c1);
        const SearchOutcome o2 = RunSearch(two, 0, settings, c2);
        EXPECT_EQ(o1.attempts, o2.attempts);
        for (int m = 0; m < c.materials; ++m) {
            EXPECT_TRUE(one.slot(0).Sheets[m] == two.slot(0).Sheets[m]) << c.instances << " material " << m;
            EXPECT_TRUE(one.slot(0).Details[m] == two.slot(0).Details[m]) << c.instances << " material " << m;
        }
        // The generator goes on from the same state: nothing drawn ahead leaks.
        EXPECT_EQ(r1.Random(1 << 30), r2.Random(1 << 30)) << c.instances;
    }
}

// A stop raised during the search must end it on both threads and mark the outcome as terminated.
TEST(ParallelSearch, StopEndsBothThreads) {
    testjobs::JobShape shape;
    shape.seed = 3;
    shape.detailInstances = 2000;
    LayoutStore store;
    const int kinds = testjobs::MakeJob(store, shape);
    std::atomic<bool> stop{false};
    LcgRandom random(1);
    SearchControl control;
    control.random = &random;
    control.stop = &stop;
    control.threads = 2;
    int calls = 0;
    // The second progress call sets the flag, so the search is already running when the stop
    // arrives.
    control.progress = [&](int) {
        if (++calls == 2) stop.store(true);
    };
    const SearchOutcome outcome = RunSearch(store, 0, SearchSettings{2, 0, 0, kinds}, control);
    EXPECT_TRUE(outcome.terminated);
}

}  // namespace
}  // namespace kalvex

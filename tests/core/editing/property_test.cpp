// Random edit sequences on random calculated layouts: whatever the user
// does, no two details overlap or come closer than the kerf, nothing leaves
// the usable area, rests stay free, and the sheets' counts and areas agree
// with what lies on them. Undoing everything gives back the calculated
// layout to the bit.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "core/editing/layout_editor.h"
#include "core/engine/search.h"
#include "reference/job_generator.h"
#include "reference/slot_cut_replay.h"

namespace kalvex {
namespace {

// ---- an independent checker: plain rectangles, no editing code ----

struct Box {
    double x, y, w, h;
};

constexpr double kTol = 0.01;

// True when the two boxes are separated along x or along y by at least the kerf k, with kTol of
// slack. Example: a at x=0 with w=100 and k=4 clears b at x=104, since 104 <= 104.01.
bool apartByKerf(const Box& a, const Box& b, double k) {
    return a.x + a.w + k <= b.x + kTol || b.x + b.w + k <= a.x + kTol || a.y + a.h + k <= b.y + kTol ||
           b.y + b.h + k <= a.y + kTol;
}

// Checks every non-repeat sheet of the shown slot and returns an empty string when nothing is
// wrong. Placed details and rests on the sheet become boxes. Each box must lie inside the trims,
// and each pair must be kerf-apart. The sheet's DetailCount, Used, WasteArea and RestArea must
// match what lies on it.
std::string checkLayout(const LayoutStore& store) {
    const LayoutStore::Slot& slot = store.slot(store.ShownSlot);
    std::ostringstream fault;
    for (std::size_t m = 0; m < slot.Sheets.size(); ++m) {
        const double k = store.MaterialKerf[m];
        for (std::size_t e = 0; e < slot.Sheets[m].size(); ++e) {
            const List& s = slot.Sheets[m][e];
            if (s.RepeatOf >= 0) continue;
            std::vector<Box> boxes;
            double detailArea = 0, restArea = 0;
            for (const Detail& d : slot.Details[m]) {
                if (d.Placed != 1 || d.SheetIndex != int(e)) continue;
                // A rotated detail lies with its X and Y swapped.
                const bool t = d.Rotated == 1;
                boxes.push_back({d.PosX, d.PosY, t ? d.Y : d.X, t ? d.X : d.Y});
                detailArea += d.Area;
            }
            // Taken before the rests are appended, so it counts details only.
            const std::size_t detailCount = boxes.size();
            for (const RestM& r : slot.Rests)
                if (r.SheetIndex == int(e) && r.Num == s.Num) {
                    boxes.push_back({r.X, r.Y, r.W, r.H});
                    restArea += r.Area;
                }
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                const Box& b = boxes[i];
                // The usable area runs from (TL, TT) to (X - TR, Y - TB).
                if (b.x < s.TL - kTol || b.y < s.TT - kTol || b.x + b.w > s.X - s.TR + kTol ||
                    b.y + b.h > s.Y - s.TB + kTol)
                    fault << "sheet " << e << ": box " << i << " leaves the usable area\n";
                // Each pair is tested once. Rests are held to the kerf against details and against
                // each other.
                for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    if (!apartByKerf(b, boxes[j], k)) fault << "sheet " << e << ": boxes " << i << ", " << j << " overlap\n";
            }
            if (s.DetailCount != detailCount) fault << "sheet " << e << ": DetailCount " << s.DetailCount << "\n";
            // Used is only checked on sheets with at least one copy.
            if (s.Used != (detailCount > 0 ? 1 : 0) && s.Copies > 0) fault << "sheet " << e << ": Used\n";
            // The tolerance scales with the sheet. A 2800 x 2070 sheet allows about 58 area units.
            const double tol = 1e-5 * s.Area;
            if (std::abs(s.WasteArea - (s.Area - detailArea - restArea)) > tol)
                fault << "sheet " << e << ": WasteArea " << s.WasteArea << " vs " << s.Area - detailArea - restArea << "\n";
            if (std::abs(s.RestArea - restArea) > tol) fault << "sheet " << e << ": RestArea\n";
        }
    }
    return fault.str();
}

// ---- the random user ----

struct Picker {
    std::mt19937 rng;
    // Uniform in [0, n-1]. It returns 0 for n <= 0, so callers must still test for emptiness
    // before indexing.
    int below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }
};

// Indices of the material's non-repeat sheets with Copies > 0. These are the sheets that drags,
// emptying and rest marks aim at.
std::vector<int> diagramSheets(const LayoutStore::Slot& slot, int m) {
    std::vector<int> out;
    for (std::size_t e = 0; e < slot.Sheets[std::size_t(m)].size(); ++e) {
        const List& s = slot.Sheets[std::size_t(m)][e];
        if (s.RepeatOf < 0 && s.Copies > 0) out.push_back(int(e));
    }
    return out;
}

// Picks a random target sheet of the drag's material and tries up to 25 random pixel points on it.
// The first point DragOverSheet accepts must then drop successfully. Returns false when there is
// no target or no point is accepted.
bool dragOnto(LayoutStore& st, LayoutEditor& editor, Picker& p, DragState drag, float scale, bool bottomUp) {
    const auto& slot = st.slot(st.ShownSlot);
    const int m = drag.DragMatIndex;
    const auto targets = diagramSheets(slot, m);
    if (targets.empty()) return false;
    const int e = targets[std::size_t(p.below(int(targets.size())))];
    const List& s = slot.Sheets[std::size_t(m)][std::size_t(e)];
    // The sheet's size in pixels. For example, 2800 at scale 0.2 gives 560.
    const int w = int(s.X * scale), h = int(s.Y * scale);
    for (int attempt = 0; attempt < 25; ++attempt) {
        if (!DragOverSheet(st, drag, m, e, p.below(w), p.below(h), w, h, scale, bottomUp)) continue;
        EXPECT_TRUE(editor.dropOnSheet(drag, m, e, bottomUp)) << "an accepted drop must be carried out";
        return true;
    }
    return false;
}

// One random edit, chosen from op in 0..99. The split is 30 drag onto a sheet, 10 back to the
// strip, 12 turn, 2 empty a sheet, 16 mark a rest, 8 unmark one, 2 unmark all, 12 undo and 8 redo.
void randomEdit(LayoutStore& st, LayoutEditor& editor, Picker& p, float scale, bool bottomUp) {
    auto& slot = st.slot(st.ShownSlot);
    const int m = p.below(int(slot.Details.size()));
    const auto& details = slot.Details[std::size_t(m)];
    if (details.empty()) return;
    const Detail& d = details[std::size_t(p.below(int(details.size())))];
    // Only details placed on a non-repeat sheet are dragged from a sheet.
    const bool onMaster = d.Placed == 1 && slot.Sheets[std::size_t(m)][std::size_t(d.SheetIndex)].RepeatOf < 0;
    std::uint32_t rng = 0;
    const int op = p.below(100);
    if (op < 30) {
        if (onMaster) {
            const List& s = slot.Sheets[std::size_t(m)][std::size_t(d.SheetIndex)];
            dragOnto(st, editor, p, StartDrag(d, d.Rotated == 1, TileSource::Sheet, s.Copies, 0), scale, bottomUp);
        } else if (d.Placed == 0) {
            int count = 0;
            // The strip count is the number of unplaced details with the same NC as d.
            for (const Detail& o : details) count += o.Placed == 0 && o.NC == d.NC;
            // A detail with Rotation 1 may be taken from the strip either way round. Otherwise it
            // keeps its current orientation.
            const bool tileRotated = d.Rotation == 1 ? p.below(2) == 1 : d.Rotated == 1;
            dragOnto(st, editor, p, StartDrag(d, tileRotated, TileSource::Strip, 0, count), scale, bottomUp);
        }
    } else if (op < 40) {
        if (onMaster) {
            const List& s = slot.Sheets[std::size_t(m)][std::size_t(d.SheetIndex)];
            editor.dropOnStrip(StartDrag(d, d.Rotated == 1, TileSource::Sheet, s.Copies, 0));
        }
    } else if (op < 52) {
        editor.turn(m, d.Id);
    } else if (op < 54) {
        const auto sheets = diagramSheets(slot, m);
        if (!sheets.empty()) editor.emptySheet(m, sheets[std::size_t(p.below(int(sheets.size())))]);
    } else if (op < 70) {
        const auto sheets = diagramSheets(slot, m);
        if (sheets.empty()) return;
        const int e = sheets[std::size_t(p.below(int(sheets.size())))];
        const List& s = slot.Sheets[std::size_t(m)][std::size_t(e)];
        const int w = int(s.X * scale), h = int(s.Y * scale);
        LcgRandom random(rng++);
        editor.markRest(m, e, p.below(w), p.below(h), w, h, scale, random, {"R1", "R22"});
    } else if (op < 78) {
        if (slot.Rests.empty()) return;
        const RestM& r = slot.Rests[std::size_t(p.below(int(slot.Rests.size())))];
        // Unmarking a rest that exists must succeed.
        EXPECT_TRUE(editor.unmarkRest(r.SheetIndex, r.Number));
    } else if (op < 80) {
        editor.unmarkAllRests();
    } else if (op < 92) {
        editor.undo();
    } else {
        editor.redo();
    }
}

// Runs 12 seeds. Each one builds a generated job, varying materials, instance count, trim, kerf,
// integer sizes and gap, then runs the search and optionally mirrors it bottom-up. Then come 400
// random edits, each checked, with cuts replayed every tenth. Last, everything is undone and
// compared with the snapshot.
TEST(EditingProperty, RandomEditsKeepLayoutsSoundAndUndoToTheBit) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        testjobs::JobShape shape;
        shape.seed = seed;
        shape.materials = 1 + int(seed % 2);
        // For seed 6, 42 % 40 = 2, giving 27 instances.
        shape.detailInstances = 25 + int(seed * 7 % 40);
        shape.trim = seed % 3 == 0 ? 0.0f : 10.0f;
        shape.kerf = seed % 4 == 0 ? 3.2f : 4.0f;
        shape.integerSizes = seed % 2 == 0;
        shape.gap = seed % 5 == 0 ? 2.5f : 0.0f;
        LayoutStore st;
        const int kinds = testjobs::MakeJob(st, shape);
        LcgRandom random(seed);
        SearchSettings settings;
        settings.DetailKinds = kinds;
        SearchControl control;
        control.random = &random;
        RunSearch(st, 0, settings, control);
        st.ShownSlot = 0;
        const bool bottomUp = seed % 3 == 1;
        if (bottomUp) MirrorBottomUp(st, 0);
        // Copied after the mirroring, so the undo comparison is against the mirrored layout.
        const LayoutStore::Slot calculated = st.slot(0);
        ASSERT_EQ(checkLayout(st), "") << "calculated layout of seed " << seed;

        LayoutEditor editor(st);
        Picker picker{std::mt19937(seed)};
        const float scale = seed % 2 ? 0.2f : 0.37f;
        for (int i = 0; i < 400; ++i) {
            randomEdit(st, editor, picker, scale, bottomUp);
            const std::string fault = checkLayout(st);
            ASSERT_EQ(fault, "") << "seed " << seed << ", edit " << i;
            // The replay runs after edits 9, 19, 29 and so on.
            if (i % 10 == 9) {
                const replay::Result cuts = replay::replaySlot(st, 0, true);
                ASSERT_TRUE(cuts.ok()) << "seed " << seed << ", edit " << i << "\n" << cuts.text();
            }
        }
        int undone = 0;
        while (editor.undo()) ++undone;
        // The sequence must have done something worth undoing.
        EXPECT_GT(undone, 40) << "seed " << seed;
        // Sheets and Details must equal the calculated layout exactly, not within a tolerance.
        EXPECT_EQ(st.slot(0).Sheets, calculated.Sheets) << "seed " << seed;
        EXPECT_EQ(st.slot(0).Details, calculated.Details) << "seed " << seed;
        EXPECT_TRUE(st.slot(0).Rests.empty());
    }
}

}  // namespace
}  // namespace kalvex

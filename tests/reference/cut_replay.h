#pragma once
// An independent replay of a saw operator's sequence, written apart from
// the code that builds it: it starts from the sheet rectangle, applies the
// cuts one by one to the pieces they name, and rejects a cut that does not
// span the piece it splits, a kerf band through a detail or rest, and a
// detail or rest that does not end as exactly one piece of its own size.
// It reads only the layout records and the cuts' plain numbers.

#include <cmath>
#include <string>
#include <vector>

#include "core/engine/store.h"

namespace kalvex::replay {

struct Box {
    double x0, y0, x1, y1;
};

// One cut as the replay needs it; `vertical` is a line of constant x.
struct Cut {
    int number;
    int stage;
    bool vertical;
    double pos, from, to, kerf, length;
};

struct Target {
    std::string name;
    Box box;
};

struct Result {
    std::vector<std::string> faults;
    bool ok() const { return faults.empty(); }
    std::string text() const {
        std::string t;
        for (const std::string& f : faults) t += f + "\n";
        return t;
    }
};

// The details and rests of sheet `index` that must come out as pieces, read
// straight from the records (a repeat reads the sheet it repeats).
inline std::vector<Target> targetsOf(const LayoutStore::Slot& slot, std::size_t m, int index) {
    const std::vector<List>& sheets = slot.Sheets[m];
    const List& own = sheets[static_cast<std::size_t>(index)];
    if (own.RepeatOf >= 0 && static_cast<std::size_t>(own.RepeatOf) < sheets.size() &&
        sheets[static_cast<std::size_t>(own.RepeatOf)].RepeatOf < 0)
        index = own.RepeatOf;
    std::vector<Target> targets;
    for (const Detail& d : slot.Details[m])
        if (d.Placed && d.SheetIndex == index) {
            const double w = d.Rotated ? d.Y : d.X, h = d.Rotated ? d.X : d.Y;
            targets.push_back({"detail Id " + std::to_string(d.Id), {d.PosX, d.PosY, d.PosX + w, d.PosY + h}});
        }
    if (targets.empty()) return targets;
    for (const RestM& r : slot.Rests)
        if (r.SheetIndex == index && r.Num == sheets[static_cast<std::size_t>(index)].Num)
            targets.push_back({"rest " + r.Name, {r.X, r.Y, r.X + r.W, r.Y + r.H}});
    return targets;
}

// Replays `cuts` on a sheet of `sheetX` x `sheetY` with the targets that
// must come out. `kerf` is the material's saw width.
inline Result replay(double sheetX, double sheetY, double kerf, const std::vector<Target>& targets,
                     const std::vector<Cut>& cuts) {
    const double eps = 2e-3 + 2e-6 * std::max(sheetX, sheetY);
    Result r;
    std::vector<Box> pieces{{0, 0, sheetX, sheetY}};
    int stage = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const Cut& c = cuts[i];
        const std::string at = "cut " + std::to_string(c.number) + ": ";
        if (c.number != static_cast<int>(i) + 1) r.faults.push_back(at + "numbered out of order");
        if (std::abs(c.kerf - kerf) > 1e-6) r.faults.push_back(at + "wrong kerf");
        if (std::abs(c.to - c.from - c.length) > eps) r.faults.push_back(at + "length is not to - from");
        if (c.stage == 0 && stage > 0) r.faults.push_back(at + "trim after the usable area was cut");
        stage = std::max(stage, c.stage);
        // The piece split: its extent across the line is exactly [from, to],
        // and the kerf band meets its inside.
        int found = -1;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            const Box& b = pieces[p];
            const double a0 = c.vertical ? b.y0 : b.x0, a1 = c.vertical ? b.y1 : b.x1;
            const double l0 = c.vertical ? b.x0 : b.y0, l1 = c.vertical ? b.x1 : b.y1;
            if (std::abs(a0 - c.from) <= eps && std::abs(a1 - c.to) <= eps && c.pos < l1 - eps &&
                c.pos + c.kerf > l0 + eps) {
                found = static_cast<int>(p);
                break;
            }
        }
        if (found < 0) {
            r.faults.push_back(at + "spans no piece from end to end");
            continue;
        }
        const Box band = c.vertical ? Box{c.pos, c.from, c.pos + c.kerf, c.to} : Box{c.from, c.pos, c.to, c.pos + c.kerf};
        for (const Target& t : targets) {
            const bool meets = band.x0 < t.box.x1 - eps && t.box.x0 < band.x1 - eps && band.y0 < t.box.y1 - eps &&
                               t.box.y0 < band.y1 - eps;
            if (meets) r.faults.push_back(at + "runs through " + t.name);
        }
        const Box b = pieces[static_cast<std::size_t>(found)];
        pieces.erase(pieces.begin() + found);
        Box near = b, far = b;
        if (c.vertical) near.x1 = std::min(b.x1, c.pos), far.x0 = std::max(b.x0, c.pos + c.kerf);
        else near.y1 = std::min(b.y1, c.pos), far.y0 = std::max(b.y0, c.pos + c.kerf);
        for (const Box& n : {near, far})
            if (n.x1 - n.x0 > eps && n.y1 - n.y0 > eps) pieces.push_back(n);
    }
    for (const Target& t : targets) {
        int exact = 0;
        for (const Box& p : pieces)
            if (std::abs(p.x0 - t.box.x0) <= eps && std::abs(p.y0 - t.box.y0) <= eps &&
                std::abs(p.x1 - t.box.x1) <= eps && std::abs(p.y1 - t.box.y1) <= eps)
                ++exact;
        if (exact != 1) r.faults.push_back(t.name + " is not freed as exactly one piece");
    }
    return r;
}

}  // namespace kalvex::replay

#include "core/cutting/cut_sequence.h"

#include <algorithm>
#include <cmath>

#include "core/app/messages.h"
#include "core/engine/slot_materials.h"

namespace kalvex {
namespace {

constexpr int kMsgCutOutsideUsable = 454;
constexpr int kMsgCutNotGuillotine = 455;
constexpr int kMsgCutPart = 456;
constexpr int kMsgCutRest = 457;

// Records hold 32-bit floats: positions closer than this are the same.
constexpr double kEps = 0.001;

struct Piece {
    double x0, y0, x1, y1;
};

double lo(const CutItem& it, CutDirection d) { return d == CutDirection::Vertical ? it.x : it.y; }
double hi(const CutItem& it, CutDirection d) { return d == CutDirection::Vertical ? it.x + it.w : it.y + it.h; }
CutDirection other(CutDirection d) {
    return d == CutDirection::Vertical ? CutDirection::Horizontal : CutDirection::Vertical;
}

// Items of one strip: their span along the cut direction.
struct Group {
    double a, b;
    std::vector<CutItem> items;
};

// The items split into groups that a cut of direction `d` can separate.
std::vector<Group> groupsAlong(std::vector<CutItem> items, CutDirection d, double kerf) {
    std::sort(items.begin(), items.end(), [d](const CutItem& p, const CutItem& q) { return lo(p, d) < lo(q, d); });
    std::vector<Group> groups;
    for (const CutItem& it : items) {
        if (!groups.empty() && lo(it, d) < groups.back().b + kerf - kEps) {
            groups.back().b = std::max(groups.back().b, hi(it, d));
            groups.back().items.push_back(it);
        } else {
            groups.push_back(Group{lo(it, d), hi(it, d), {it}});
        }
    }
    return groups;
}

class Builder {
public:
    Builder(double kerf, SheetCutSequence& out) : kerf_(kerf), out_(out) {}

    void add(int stage, CutDirection d, double pos, double from, double to) {
        SequenceCut c;
        c.number = static_cast<int>(out_.cuts.size()) + 1;
        c.stage = stage;
        c.direction = d;
        c.pos = pos;
        c.from = from;
        c.to = to;
        c.kerf = kerf_;
        out_.cuts.push_back(c);
        out_.totalLength += c.length();
        out_.deepestStage = std::max(out_.deepestStage, stage);
    }

    // The cuts of direction `d` across `piece` that part its items into
    // strips; the strips with items come back in order from the origin.
    std::vector<std::pair<Piece, std::vector<CutItem>>> split(const Piece& piece, const std::vector<CutItem>& items,
                                                              CutDirection d, int stage) {
        const bool v = d == CutDirection::Vertical;
        const double p0 = v ? piece.x0 : piece.y0, p1 = v ? piece.x1 : piece.y1;
        const double from = v ? piece.y0 : piece.x0, to = v ? piece.y1 : piece.x1;
        std::vector<std::pair<Piece, std::vector<CutItem>>> strips;
        double cursor = p0;
        for (Group& g : groupsAlong(items, d, kerf_)) {
            if (g.a > cursor + kEps) {
                add(stage, d, g.a - kerf_, from, to);  // waste before the strip
                cursor = g.a;
            }
            double end = p1;
            if (g.b < p1 - kEps) {
                add(stage, d, g.b, from, to);
                end = g.b;
            }
            Piece strip = piece;
            (v ? strip.x0 : strip.y0) = cursor;
            (v ? strip.x1 : strip.y1) = end;
            strips.emplace_back(strip, std::move(g.items));
            cursor = g.b + kerf_;
        }
        return strips;
    }

    // Cuts `piece` until each item is a piece of its own. `d` is the
    // direction tried first. False when no cut frees the items. Depth first
    // without recursion: a hostile layout may nest thousands of pieces.
    bool cut(const Piece& piece, std::vector<CutItem> items, CutDirection d, int stage) {
        struct Task {
            Piece piece;
            std::vector<CutItem> items;
            CutDirection d;
            int stage;
        };
        std::vector<Task> tasks;
        tasks.push_back({piece, std::move(items), d, stage});
        while (!tasks.empty()) {
            Task t = std::move(tasks.back());
            tasks.pop_back();
            if (t.items.size() == 1) {
                const CutItem& it = t.items.front();
                if (std::abs(it.x - t.piece.x0) <= kEps && std::abs(it.y - t.piece.y0) <= kEps &&
                    std::abs(it.x + it.w - t.piece.x1) <= kEps && std::abs(it.y + it.h - t.piece.y1) <= kEps)
                    continue;
            }
            const CutDirection dir = cuts(t.piece, t.items, t.d) ? t.d : other(t.d);
            if (!cuts(t.piece, t.items, dir)) {
                out_.fault = CutSequenceFault::NotGuillotine;
                out_.faultItem = t.items.front();
                return false;
            }
            auto strips = split(t.piece, t.items, dir, t.stage);
            // The first strip is worked first: it goes on the stack last.
            for (auto s = strips.rbegin(); s != strips.rend(); ++s)
                tasks.push_back({s->first, std::move(s->second), other(dir), t.stage + 1});
        }
        return true;
    }

    // Whether direction `d` makes at least one cut across the piece.
    bool cuts(const Piece& piece, const std::vector<CutItem>& items, CutDirection d) const {
        const std::vector<Group> groups = groupsAlong(items, d, kerf_);
        const bool v = d == CutDirection::Vertical;
        return groups.size() > 1 || groups.front().a > (v ? piece.x0 : piece.y0) + kEps ||
               groups.front().b < (v ? piece.x1 : piece.y1) - kEps;
    }

    int groupCount(const std::vector<CutItem>& items, CutDirection d) const {
        return static_cast<int>(groupsAlong(items, d, kerf_).size());
    }

private:
    double kerf_;
    SheetCutSequence& out_;
};

bool inside(const CutItem& it, const Piece& p) {
    return it.x >= p.x0 - kEps && it.y >= p.y0 - kEps && it.x + it.w <= p.x1 + kEps && it.y + it.h <= p.y1 + kEps &&
           it.w > 0 && it.h > 0;
}

}  // namespace

SheetCutSequence BuildCutSequence(const SheetCutInput& in) {
    SheetCutSequence out;
    if (in.items.empty()) return out;
    const double k = in.kerf;
    const Piece usable{in.TL, in.TT, in.X - in.TR, in.Y - in.TB};
    for (const CutItem& it : in.items)
        if (!(inside(it, usable))) {  // NaN sizes land here too
            out.fault = CutSequenceFault::OutsideUsableArea;
            out.faultItem = it;
            return out;
        }

    Builder b(k, out);
    // The first stage runs the way that parts the layout into more strips;
    // on a tie, along the longer side of the usable area.
    const int byX = b.groupCount(in.items, CutDirection::Vertical);
    const int byY = b.groupCount(in.items, CutDirection::Horizontal);
    const double ux = usable.x1 - usable.x0, uy = usable.y1 - usable.y0;
    CutDirection first = byX != byY ? (byX > byY ? CutDirection::Vertical : CutDirection::Horizontal)
                                    : (ux >= uy ? CutDirection::Horizontal : CutDirection::Vertical);

    // Trims, the ones parallel to the first stage first. A trim cut's kerf
    // lies inside the trimmed strip, so the usable area keeps its size.
    Piece p{0, 0, in.X, in.Y};
    auto trims = [&](CutDirection d) {
        if (d == CutDirection::Vertical) {
            if (in.TL != 0) b.add(0, d, in.TL - k, p.y0, p.y1), p.x0 = in.TL;
            if (in.TR != 0) b.add(0, d, in.X - in.TR, p.y0, p.y1), p.x1 = in.X - in.TR;
        } else {
            if (in.TT != 0) b.add(0, d, in.TT - k, p.x0, p.x1), p.y0 = in.TT;
            if (in.TB != 0) b.add(0, d, in.Y - in.TB, p.x0, p.x1), p.y1 = in.Y - in.TB;
        }
    };
    trims(first);
    trims(other(first));

    if (!b.cut(usable, in.items, first, 1)) {
        out.cuts.clear();
        out.totalLength = 0;
        out.deepestStage = 0;
    }
    return out;
}

SheetCutInput SheetCutInputOf(const LayoutStore& store, int slotIndex, int material, int sheet) {
    SheetCutInput in;
    const LayoutStore::Slot& slot = store.slot(slotIndex);
    if (material < 0 || static_cast<std::size_t>(material) >= slot.Sheets.size()) return in;
    const std::vector<List>& sheets = slot.Sheets[static_cast<std::size_t>(material)];
    if (sheet < 0 || static_cast<std::size_t>(sheet) >= sheets.size()) return in;
    const std::int32_t original = sheets[static_cast<std::size_t>(sheet)].RepeatOf;
    if (original >= 0 && static_cast<std::size_t>(original) < sheets.size() && original != sheet &&
        sheets[static_cast<std::size_t>(original)].RepeatOf < 0)
        sheet = original;
    const List& s = sheets[static_cast<std::size_t>(sheet)];
    in.X = s.X, in.Y = s.Y, in.TL = s.TL, in.TT = s.TT, in.TR = s.TR, in.TB = s.TB;
    in.kerf = SlotKerf(store, slotIndex, material);
    if (static_cast<std::size_t>(material) < slot.Details.size())
        for (const Detail& d : slot.Details[static_cast<std::size_t>(material)])
            if (d.Placed && d.SheetIndex == sheet)
                in.items.push_back(CutItem{CutItemKind::Detail, d.Id, d.NC, d.PosX, d.PosY, d.Rotated ? d.Y : d.X,
                                           d.Rotated ? d.X : d.Y});
    if (in.items.empty()) return in;
    for (const RestM& r : slot.Rests)
        if (r.SheetIndex == sheet && r.Num == s.Num)
            in.items.push_back(CutItem{CutItemKind::Rest, r.Number, r.Number, r.X, r.Y, r.W, r.H});
    return in;
}

std::string CutSequenceFaultText(const SheetCutSequence& sequence, int language) {
    if (sequence.ok()) return {};
    const MessageTable& t = messages();
    const int row = sequence.fault == CutSequenceFault::OutsideUsableArea ? kMsgCutOutsideUsable
                                                                         : kMsgCutNotGuillotine;
    const bool rest = sequence.faultItem.kind == CutItemKind::Rest;
    return t.text(row, language) + t.text(rest ? kMsgCutRest : kMsgCutPart, language) +
           (rest ? "R" : "") + std::to_string(sequence.faultItem.number);
}

}  // namespace kalvex

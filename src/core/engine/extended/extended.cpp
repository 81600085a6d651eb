/*
 * Runs level 2 on the whole slot, then for each material searches orders of the still unplaced
 * items and packer settings. It writes the packer's layout over level 2's only when better() ranks
 * it ahead. Search::run first packs five sorted orders with every parameter set, then fills the
 * sheets one at a time, then runs local search from the best starts that keepStart collected.
 * writePacking resets the material's view before placing, and GroupRepeats then folds sheets with
 * equal contents into repeats of the first. Level 2 and the materials share one progress gauge.
 */
#include "core/engine/extended/extended.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "core/engine/extended/instance.h"
#include "core/engine/extended/packer.h"
#include "core/engine/random.h"

namespace kalvex {

std::string ExtendedLevelText(int language) {
    switch (language) {
        case 1: return "Расширенный";
        case 3: return "Rozszerzony";
        default: return "Extended";
    }
}

namespace extended {

namespace {

// A control without a stop flag never stops; the flag is read with relaxed ordering, so a stop is
// seen at the next check rather than at once.
bool stopped(const SearchControl& control) { return control.stop && control.stop->load(std::memory_order_relaxed); }

// Sums over the same details in another order may differ in the last bits.
bool better(const Score& a, const Score& b, double scale) {
    // The tolerance grows with the item area: with a scale of 2e6 it is 2e-3, and below a scale of
    // 1 it stays 1e-9. The keys are compared in turn: less unplaced area, then less sheetArea,
    // then more restFill, then less binArea, then a smaller spread. Each of the first four decides
    // only when the gap exceeds eps.
    const double eps = 1e-9 * std::max(1.0, scale);
    if (std::abs(a.unplacedArea - b.unplacedArea) > eps) return a.unplacedArea < b.unplacedArea;
    if (std::abs(a.sheetArea - b.sheetArea) > eps) return a.sheetArea < b.sheetArea;
    if (std::abs(a.restFill - b.restFill) > eps) return a.restFill > b.restFill;
    if (std::abs(a.binArea - b.binArea) > eps) return a.binArea < b.binArea;
    // When no key decides, the result is false both ways; keepStart relies on that to treat two
    // scores as equal.
    return a.spread < b.spread - 1e-12;
}

// Level 2's layout of the material, scored like a packing.
Score scoreOfStore(const LayoutStore& store, int slot, const Instance& in) {
    // Items come from the view, which holds only the details that were unplaced when the view was
    // made. at() throws if an item's Id is no longer among the store's details.
    const auto& sheets = store.slot(slot).Sheets[static_cast<std::size_t>(in.material)];
    const auto& details = store.slot(slot).Details[static_cast<std::size_t>(in.material)];
    std::unordered_map<std::int32_t, const Detail*> byId;
    for (const Detail& d : details) byId[d.Id] = &d;
    std::vector<double> fill(sheets.size(), 0.0);
    std::vector<char> holds(sheets.size(), 0);
    Score s;
    for (const Item& it : in.items) {
        const Detail* d = byId.at(it.id);
        // A detail that level 2 left unplaced, or one whose sheet index is outside the array,
        // counts as unplaced area.
        if (!d->Placed || d->SheetIndex < 0 || static_cast<std::size_t>(d->SheetIndex) >= sheets.size()) {
            s.unplacedArea += it.area;
            continue;
        }
        holds[static_cast<std::size_t>(d->SheetIndex)] = 1;
        // A repeat's details count on their own sheet, as they are cut there.
        fill[static_cast<std::size_t>(d->SheetIndex)] += it.area;
    }
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // Only sheets that hold at least one of the view's items count. The Bin here has zero
        // sizes; it carries only the sheet's area, its index and its rest flag.
        if (holds[i]) s.addBin(Bin{0, 0, sheets[i].Area, static_cast<std::int32_t>(i), IsStockRest(sheets[i])}, fill[i]);
    }
    return s;
}

// order holds indices into the instance's items, and packing is what the packer made from order
// and params.
struct Candidate {
    std::vector<std::int32_t> order;
    PackParams params;
    Packing packing;
};

class Search {
public:
    // The Search keeps references to the instance and the control, so both must outlive it. Its
    // packer is built on the same instance.
    Search(const Instance& in, std::uint32_t seed, const SearchControl& control, const Budget& budget)
        : in_(in), packer_(in), random_(seed), control_(control), budget_(budget) {}

    // The best packing found; `ran` is false when nothing could be tried.
    Candidate run() {
        // Each sorted order is descending by its key, and stable, so ties keep item index order.
        // For example, areas {4, 9, 4} give the order {1, 0, 2}.
        const int n = static_cast<int>(in_.items.size());
        std::vector<std::vector<std::int32_t>> orders;
        auto sorted = [&](auto key) {
            std::vector<std::int32_t> o(static_cast<std::size_t>(n));
            std::iota(o.begin(), o.end(), 0);
            std::stable_sort(o.begin(), o.end(), [&](std::int32_t a, std::int32_t b) {
                return key(in_.items[static_cast<std::size_t>(a)]) > key(in_.items[static_cast<std::size_t>(b)]);
            });
            return o;
        };
        orders.push_back(sorted([](const Item& i) { return static_cast<double>(i.area); }));
        orders.push_back(sorted([](const Item& i) { return static_cast<double>(std::max(i.w, i.h)); }));
        orders.push_back(sorted([](const Item& i) { return static_cast<double>(i.h); }));
        orders.push_back(sorted([](const Item& i) { return static_cast<double>(i.w); }));
        orders.push_back(sorted([](const Item& i) { return static_cast<double>(i.w) + i.h; }));

        Candidate best;
        bool have = false;
        std::vector<PackParams> params;
        // 3 fits × 3 splits × 2 first-fit modes gives 18 parameter sets per joint setting, so 36
        // sets when some item has the joint rule. Each of the five orders is packed with all of
        // them.
        for (std::uint8_t joint = 1; joint <= (in_.hasJoint ? 2 : 1); ++joint)
            for (std::uint8_t fit = 0; fit < 3; ++fit)
                for (std::uint8_t split = 0; split < 3; ++split)
                    for (int ff = 0; ff < 2; ++ff) params.push_back(PackParams{fit, split, ff == 0, joint});
        Candidate c;
        for (const auto& order : orders)
            for (const PackParams& p : params) {
                c.order = order;
                c.params = p;
                packer_.pack(c.order, c.params, c.packing);
                // Every constructive packing is offered as a start, so the local search begins
                // only from these.
                keepStart(c);
                if (!have || better(c.packing.score, best.packing.score, in_.itemArea)) {
                    best = c;
                    have = true;
                }
                // A stop still leaves one complete layout to compare.
                if (stopped(control_)) return best;
            }

        // Sheet by sheet, each filled as well as a few orders manage.
        // All sheets keep one orientation of the joint-rotation details.
        for (std::uint8_t joint = 1; joint <= (in_.hasJoint ? 2 : 1); ++joint) {
            // filled carries no order and is never offered to keepStart, so it can become the
            // result but never a local-search start.
            Candidate filled;
            filled.packing = sequentialFill(orders, params, joint);
            if (better(filled.packing.score, best.packing.score, in_.itemArea)) best = filled;
            if (stopped(control_)) return best;
        }

        // Local search from the best starts in turn; it ends early once no
        // sheet could be spared any more.
        std::vector<Candidate> starts = bestStarts_;
        // rounds is between 1 and 3 here, because the first constructive packing is always kept as
        // a start.
        const int rounds = static_cast<int>(starts.size());
        // A layout costs about n times the free rectangles, which grow with n:
        // large jobs get fewer sequences, so that the level ends in seconds.
        const double perPack = std::max(1.0, static_cast<double>(n) * n);
        // iterations = min(budget, max(200, 1e9 / n²)). For n = 100: 1e9 / 1e4 = 1e5, so
        // min(100000, 1e5) = 100000. For n = 1000 it is 1000. For n = 5000, 1e9 / 2.5e7 = 40 rises
        // to the floor of 200.
        const int iterations = static_cast<int>(std::min<double>(budget_.iterations, std::max(200.0, 1e9 / perPack)));
        // With a single item the local search is skipped.
        for (int r = 0; r < rounds && n > 1; ++r) {
            Candidate cur = starts[static_cast<std::size_t>(r)];
            // The iterations are split evenly and the remainder is dropped: 1000 over 3 starts
            // gives 333 each.
            const int share = iterations / rounds;
            for (int it = 0; it < share; ++it) {
                if (atBound(best.packing) || stopped(control_)) return best;
                c.order = cur.order;
                c.params = cur.params;
                mutate(c, cur.packing);
                packer_.pack(c.order, c.params, c.packing);
                // A mutation is accepted unless it is strictly worse, so equal layouts are taken
                // and the walk can cross plateaus. After the swap, c holds the previous current
                // layout and is overwritten on the next iteration.
                if (!better(cur.packing.score, c.packing.score, in_.itemArea)) {
                    std::swap(cur, c);
                    if (better(cur.packing.score, best.packing.score, in_.itemArea)) best = cur;
                }
            }
        }
        return best;
    }

private:
    // params is taken by value and narrowed to one joint setting, so every sheet of this fill
    // keeps one orientation of the joint-rule details. Sheets are filled one after another in
    // array order, each from the items that are not yet placed.
    Packing sequentialFill(const std::vector<std::vector<std::int32_t>>& orders, std::vector<PackParams> params,
                           std::uint8_t joint) {
        params.erase(std::remove_if(params.begin(), params.end(), [joint](const PackParams& p) { return p.joint != joint; }),
                     params.end());
        const std::size_t n = in_.items.size(), B = in_.bins.size();
        Packing total;
        total.binFill.assign(B, 0.0);
        total.binOfItem.assign(n, -1);
        // subOf maps a full item index to its index in the sub-instance, or -1 when the item
        // already sits on an earlier sheet.
        std::vector<std::int32_t> subOf(n, -1);
        Packing trial, chosen;
        for (std::size_t b = 0; b < B; ++b) {
            Instance sub = in_;
            sub.items.clear();
            // The sub-instance keeps the material's settings but holds only this one sheet and the
            // remaining items.
            sub.bins.assign(1, in_.bins[b]);
            std::vector<std::int32_t> back;
            for (std::size_t i = 0; i < n; ++i) {
                subOf[i] = -1;
                if (total.binOfItem[i] >= 0) continue;
                subOf[i] = static_cast<std::int32_t>(back.size());
                back.push_back(static_cast<std::int32_t>(i));
                sub.items.push_back(in_.items[i]);
            }
            // Once every item is placed, later sheets stay unused.
            if (back.empty()) break;
            Packer packer(sub);
            bool have = false;
            auto attempt = [&](const std::vector<std::int32_t>& order, const PackParams& p) {
                packer.pack(order, p, trial);
                // Only unplaced area decides, strictly, so among equal attempts the earliest one
                // wins.
                if (!have || trial.score.unplacedArea < chosen.score.unplacedArea) {
                    std::swap(chosen, trial);
                    have = true;
                }
            };
            std::vector<std::int32_t> order;
            for (const auto& full : orders) {
                order.clear();
                for (std::int32_t i : full)
                    if (subOf[static_cast<std::size_t>(i)] >= 0) order.push_back(subOf[static_cast<std::size_t>(i)]);
                // Each of the five orders, restricted to the remaining items, is tried with the 9
                // first-fit sets of this joint setting, which makes 45 attempts before the shakes.
                for (const PackParams& p : params)
                    if (p.firstFit) attempt(order, p);
            }
            // A few shaken area orders as well.
            for (int k = 0; k < kShakes; ++k) {
                order.clear();
                for (std::int32_t i : orders[0])
                    if (subOf[static_cast<std::size_t>(i)] >= 0) order.push_back(subOf[static_cast<std::size_t>(i)]);
                const int m = static_cast<int>(order.size());
                // Each shake swaps 1 + m/8 random pairs: m = 20 gives 3 swaps. A pair may draw the
                // same index twice and then change nothing.
                for (int s = 0; s < 1 + m / 8; ++s)
                    std::swap(order[static_cast<std::size_t>(draw(m))], order[static_cast<std::size_t>(draw(m))]);
                // The shaken order gets a random parameter set, which may also be a best-fit one.
                attempt(order, params[static_cast<std::size_t>(draw(static_cast<int>(params.size())))]);
            }
            // A stop discards this sheet's attempts, so the result keeps only the sheets completed
            // before it.
            if (stopped(control_)) break;
            // When nothing fits this sheet, the same items are offered to the next one.
            if (chosen.placements.empty()) continue;
            for (Placement pl : chosen.placements) {
                // The placement copy is mapped back from sub-instance indices to the full item
                // index and this sheet's bin index.
                const std::size_t item = static_cast<std::size_t>(back[static_cast<std::size_t>(pl.item)]);
                pl.item = static_cast<std::int32_t>(item);
                pl.bin = static_cast<std::int32_t>(b);
                total.placements.push_back(pl);
                total.binOfItem[item] = pl.bin;
                total.binFill[b] += in_.items[item].area;
            }
            ++total.binsUsed;
        }
        Score& sc = total.score;
        // The score is built as the packer builds its own: unplaced area, plus each sheet whose
        // fill is above zero.
        for (std::size_t i = 0; i < n; ++i)
            if (total.binOfItem[i] < 0) sc.unplacedArea += in_.items[i].area;
        for (std::size_t b = 0; b < B; ++b) {
            if (total.binFill[b] > 0) sc.addBin(in_.bins[b], total.binFill[b]);
        }
        return total;
    }

    static constexpr int kShakes = 40;

    // The few best distinct starts, best first.
    void keepStart(const Candidate& c) {
        // Starts are kept sorted, best first. A start that neither beats nor loses to a kept one
        // is dropped as a duplicate. A new start goes before the first start it beats. When three
        // are already kept and it beats none, it is dropped. Otherwise the worst start falls off
        // the end.
        constexpr std::size_t kStarts = 3;
        for (const Candidate& s : bestStarts_)
            if (!better(c.packing.score, s.packing.score, in_.itemArea) &&
                !better(s.packing.score, c.packing.score, in_.itemArea))
                return;  // an equal start adds nothing
        auto at = std::find_if(bestStarts_.begin(), bestStarts_.end(), [&](const Candidate& s) {
            return better(c.packing.score, s.packing.score, in_.itemArea);
        });
        if (at == bestStarts_.end() && bestStarts_.size() >= kStarts) return;
        bestStarts_.insert(at, c);
        if (bestStarts_.size() > kStarts) bestStarts_.pop_back();
    }

    // Everything placed, and the sheets used exceed the detail area by less
    // than the smallest sheet used: no sheet can be spared. With rests in
    // the job a whole sheet may still give way to rests of the same area.
    bool atBound(const Packing& p) const {
        // For example, with item area 25 on sheets of 20 and 10, binArea is 30 and 30 − 25 = 5 <
        // 10, so the bound is reached. On sheets of 20 and 20, 40 − 25 = 15 < 20 is also a bound.
        if (p.score.unplacedArea > 0) return false;
        if (in_.hasRests && p.score.sheetArea > 0) return false;
        double smallest = -1;
        for (std::size_t b = 0; b < p.binFill.size(); ++b)
            if (p.binFill[b] > 0 && (smallest < 0 || in_.bins[b].area < smallest)) smallest = in_.bins[b].area;
        return smallest > 0 && p.score.binArea - in_.itemArea < smallest;
    }

    // For n of 0 or 1 this returns 0 without drawing, so the generator's sequence advances only on
    // real choices.
    int draw(int n) { return n <= 1 ? 0 : random_.next(n); }

    void mutate(Candidate& c, const Packing& from) {
        const int n = static_cast<int>(c.order.size());
        // The mutation kinds by weight: 40% swap two positions, 40% move an item of the
        // least-filled sheet earlier, 15% move any item to any place, and 5% change one packing
        // parameter.
        const int kind = draw(100);
        if (kind < 40) {
            std::swap(c.order[static_cast<std::size_t>(draw(n))], c.order[static_cast<std::size_t>(draw(n))]);
        } else if (kind < 80) {
            // An item of the least-filled sheet moves ahead, so that the
            // sheet may empty out.
            int worst = -1;
            // The ratio starts above the fill ratio of a full sheet, 1, so any used sheet replaces
            // it. When no sheet is used, worst stays -1 and matches the unplaced items, and those
            // are moved ahead instead.
            double worstRatio = 2;
            for (std::size_t b = 0; b < from.binFill.size(); ++b) {
                if (from.binFill[b] <= 0) continue;
                const double r = from.binFill[b] / in_.bins[b].area;
                if (r < worstRatio) {
                    worstRatio = r;
                    worst = static_cast<int>(b);
                }
            }
            std::vector<int> at;
            for (int k = 0; k < n; ++k)
                if (from.binOfItem[static_cast<std::size_t>(c.order[static_cast<std::size_t>(k)])] == worst) at.push_back(k);
            if (at.empty()) {
                std::swap(c.order[static_cast<std::size_t>(draw(n))], c.order[static_cast<std::size_t>(draw(n))]);
                return;
            }
            const int k = at[static_cast<std::size_t>(draw(static_cast<int>(at.size())))];
            // to lies in [0, k], so the item moves forward or stays in place, and never back.
            const int to = draw(k + 1);
            const std::int32_t v = c.order[static_cast<std::size_t>(k)];
            c.order.erase(c.order.begin() + k);
            c.order.insert(c.order.begin() + to, v);
        } else if (kind < 95) {
            // After the erase, n − 1 items remain, so inserting at to = n − 1 appends at the end.
            const int k = draw(n), to = draw(n);
            const std::int32_t v = c.order[static_cast<std::size_t>(k)];
            c.order.erase(c.order.begin() + k);
            c.order.insert(c.order.begin() + to, v);
        } else {
            switch (draw(4)) {
                case 0: c.params.fit = static_cast<std::uint8_t>(draw(3)); break;
                case 1: c.params.split = static_cast<std::uint8_t>(draw(3)); break;
                case 2: c.params.firstFit = !c.params.firstFit; break;
                default:
                    // Without joint-rule items, this case leaves the candidate unchanged, and the
                    // pack repeats the same layout.
                    if (in_.hasJoint) c.params.joint = c.params.joint == 1 ? 2 : 1;
                    break;
            }
        }
    }

    const Instance& in_;
    Packer packer_;
    LcgRandom random_;
    const SearchControl& control_;
    Budget budget_;
    std::vector<Candidate> bestStarts_;
};

// Replaces the material's layout by the packing.
void writePacking(LayoutStore& store, int slot, const Instance& in, const Packing& packing, int initialCuts) {
    auto& sheets = store.slot(slot).Sheets[static_cast<std::size_t>(in.material)];
    auto& details = store.slot(slot).Details[static_cast<std::size_t>(in.material)];
    std::unordered_map<std::int32_t, std::size_t> posOfId;
    for (std::size_t i = 0; i < details.size(); ++i) posOfId[details[i].Id] = i;
    for (const Item& it : in.items) {
        Detail& d = details[posOfId.at(it.id)];
        d.Placed = 0;
        d.SheetIndex = -1;
        d.PosX = d.PosY = -1;
        d.Rotated = 0;
    }
    for (const Bin& b : in.bins) {
        List& s = sheets[static_cast<std::size_t>(b.index)];
        s.Used = 0;
        s.DetailCount = 0;
        s.Copies = 0;
        s.RepeatOf = -1;
        s.WasteArea = s.Area;
        s.Cuts.clear();
        s.CutLength = 0;
    }
    for (const Placement& p : packing.placements) {
        const Item& it = in.items[static_cast<std::size_t>(p.item)];
        const Bin& b = in.bins[static_cast<std::size_t>(p.bin)];
        List& s = sheets[static_cast<std::size_t>(b.index)];
        Detail& d = details[posOfId.at(it.id)];
        d.SheetIndex = b.index;
        d.Placed = 1;
        // Rotated is written only for details whose Rotation is nonzero; all others stay unrotated
        // from the reset above.
        if (d.Rotation != 0) d.Rotated = p.rotated ? 1 : 0;
        // Packer coordinates start at the usable area's corner, so the sheet's TL and TT offsets
        // are added to place the detail on the sheet.
        d.PosX = p.x + s.TL;
        d.PosY = p.y + s.TT;
        // The first detail on a sheet marks it used with one copy, and sets FirstCut to 'X' or 'Y'
        // for initialCuts 1 or 2. Any other value leaves FirstCut as it was.
        if (!s.Used) {
            s.Used = 1;
            s.Copies = 1;
            if (initialCuts == 1) s.FirstCut = 'X';
            if (initialCuts == 2) s.FirstCut = 'Y';
        }
        ++s.DetailCount;
        s.WasteArea -= d.Area;
    }
}

}  // namespace

// For each unused original sheet j, every later used sheet with the same NC and the same sorted
// list of detail kinds becomes its repeat. A sheet already claimed as a repeat is never an
// original itself. For example, three sheets each holding kinds {3, 3, 5} make sheets 1 and 2
// repeats of sheet 0, and sheet 0's Copies rises from 1 to 3.
void GroupRepeats(LayoutStore& store, int slot, int material) {
    auto& sheets = store.slot(slot).Sheets[static_cast<std::size_t>(material)];
    auto& details = store.slot(slot).Details[static_cast<std::size_t>(material)];
    // Per sheet its details' kinds, sorted: equal lists, equal contents.
    std::vector<std::vector<std::uint16_t>> kinds(sheets.size());
    for (const Detail& d : details)
        if (d.Placed && d.SheetIndex >= 0 && static_cast<std::size_t>(d.SheetIndex) < sheets.size())
            kinds[static_cast<std::size_t>(d.SheetIndex)].push_back(d.NC);
    for (auto& k : kinds) std::sort(k.begin(), k.end());
    std::vector<std::int32_t> originalOf(sheets.size(), -1);
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        const List& a = sheets[j];
        // Sheets without details, or already marked as repeats, never start a group.
        if (!a.Used || a.RepeatOf >= 0 || kinds[j].empty() || originalOf[j] >= 0) continue;
        for (std::size_t l = j + 1; l < sheets.size(); ++l) {
            List& b = sheets[l];
            if (!b.Used || b.RepeatOf >= 0 || originalOf[l] >= 0 || b.NC != a.NC || kinds[l] != kinds[j]) continue;
            originalOf[l] = static_cast<std::int32_t>(j);
        }
    }
    for (std::size_t l = 0; l < sheets.size(); ++l) {
        const std::int32_t j = originalOf[l];
        if (j < 0) continue;
        List& b = sheets[l];
        b.RepeatOf = j;
        // A repeat holds no details of its own and counts as uncut waste; its copy is counted on
        // the original instead.
        b.DetailCount = 0;
        b.Copies = 0;
        b.WasteArea = b.Area;
        ++sheets[static_cast<std::size_t>(j)].Copies;
    }
    for (Detail& d : details) {
        if (!d.Placed || d.SheetIndex < 0 || static_cast<std::size_t>(d.SheetIndex) >= sheets.size()) continue;
        if (originalOf[static_cast<std::size_t>(d.SheetIndex)] < 0) continue;
        // Details on repeat sheets keep Placed and SheetIndex but lose their positions and
        // rotation.
        d.PosX = d.PosY = -1;
        d.Rotated = 0;
    }
}

SearchOutcome RunExtendedSearch(LayoutStore& store, int slot, const SearchSettings& settings, SearchControl& control,
                                const Budget& budget) {
    LayoutStore::Slot& s = store.slot(slot);
    // Views are made before RunSearch, because MakeInstance skips placed details and used sheets,
    // and level 2 would otherwise leave them nearly empty.
    std::vector<Instance> views;
    const int materials = static_cast<int>(std::min(s.Sheets.size(), s.Details.size()));
    for (int m = 0; m < materials; ++m) {
        const std::size_t mi = static_cast<std::size_t>(m);
        // Materials not marked computed, or with no sheets or no details, are not searched.
        if (mi >= s.Computed.size() || !s.Computed[mi] || s.Sheets[mi].empty() || s.Details[mi].empty()) continue;
        views.push_back(MakeInstance(store, slot, m, settings.MinRest, settings.InitialCuts));
    }

    // The gauge counts the job's sheets: level 2 fills its first half, the
    // extended search of each material a share of the second.
    int total = 0;
    for (const auto& sheets : s.Sheets) total += static_cast<int>(sheets.size());
    int details = 0;
    for (const auto& d : s.Details) details += static_cast<int>(d.size());
    SearchControl first = control;
    // During level 2 each reported count is halved: with 10 sheets in total, level 2 reporting 10
    // shows as 5.
    if (control.progress) first.progress = [&control](int count) { control.progress(count / 2); };
    if (control.placedProgress) first.placedProgress = [&control](int placed) { control.placedProgress(placed / 2); };
    SearchSettings standard = settings;
    standard.CalcLevel = 2;
    SearchOutcome outcome = RunSearch(store, slot, standard, first);

    // The level's own generator, drawn from the calculation's source so that
    // the seed fixes the result.
    const std::uint32_t seed = control.random ? static_cast<std::uint32_t>(control.random->Random(0x7fffffff)) : 1u;
    int done = 0;
    for (const Instance& in : views) {
        ++done;
        if (control.progress)
            control.progress(total / 2 + static_cast<int>(static_cast<long long>(total - total / 2) * (done - 1) /
                                                          static_cast<long long>(views.size())));
        if (control.placedProgress)
            control.placedProgress(details / 2 + static_cast<int>(static_cast<long long>(details - details / 2) *
                                                                  (done - 1) / static_cast<long long>(views.size())));
        // A material with nothing to place or no free sheet still moves the gauge on.
        if (in.items.empty() || in.bins.empty()) continue;
        // Each material gets its own generator: the seed plus material × 7919, with unsigned
        // wraparound.
        Search search(in, seed + static_cast<std::uint32_t>(in.material) * 7919u, control, budget);
        const Candidate found = search.run();
        // This is taken after the search, from the store as level 2 left it for this material.
        const Score standardScore = scoreOfStore(store, slot, in);
        // The comparison is strict, so an equal score keeps level 2's layout.
        if (better(found.packing.score, standardScore, in.itemArea)) {
            writePacking(store, slot, in, found.packing, settings.InitialCuts);
            GroupRepeats(store, slot, in.material);
        }
    }
    if (control.progress) control.progress(total);
    if (control.placedProgress) control.placedProgress(details);
    // A stop seen at the end marks the outcome terminated, even when level 2 itself finished.
    if (stopped(control)) outcome.terminated = true;
    return outcome;
}

}  // namespace extended
}  // namespace kalvex

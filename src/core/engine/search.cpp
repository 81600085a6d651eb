/*
 * Lays out rectangular details on sheets, one material at a time, through repeated greedy
 * attempts, and keeps for each sheet the attempt that leaves the least area uncovered. run loads a
 * material's details into compact Hot records grouped into types of equal size. For each unused
 * sheet it tries every pass order, sorted by a key or randomly permuted, first in the sheet's
 * normal frame and then in its turned frame, each with two band layouts. An attempt cuts bands
 * across the sheet, fills each band with columns or rows and then their leftover runs, and records
 * its placements in work_. The best attempt is written to the store, matching free details are
 * copied onto identical unused sheets, and storeOrder finally writes the last order back into the
 * store's array.
 */
#include "core/engine/search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "core/common/rounding.h"
#include "core/engine/detail_sort.h"
#include "core/engine/draws.h"
#include "core/engine/extended/extended.h"
#include "core/engine/search_engine.h"

namespace kalvex {

// Passes 1 to 7 are the sorted passes and every later pass draws a random order, so level 0 runs
// only the sorted orders while levels 1 and 2 add 43 or 143 random ones.
int PassesForLevel(int calcLevel) {
    switch (calcLevel) {
        case 0: return 7;
        case 1: return 50;
        default: return 150;
    }
}

namespace engine {

// Copies the material's details into the compact hot_ records and sizes every per-material buffer.
// Each record's src holds its index in the store's array, which writeBest, assignRepeats and
// storeOrder use to find it. This must run before any pass of the material, and the store's array
// must not be reordered until storeOrder.
void Engine::loadMaterial(int m) {
    const std::vector<Detail>& details = store_.Details(slot_)[static_cast<std::size_t>(m)];
    n_ = static_cast<int>(details.size());
    hot_.resize(details.size());
    for (int i = 0; i < n_; ++i) {
        const Detail& d = details[static_cast<std::size_t>(i)];
        hot_[i] = Hot{d.X, d.Y, d.Area, d.Id, d.SheetIndex, i, 0, 0, 0, 0, d.NC, d.Rotation, d.Placed};
    }
    types_.clear();
    {
        // FNV-1a over the four 32-bit words of the key.
        struct KeyHash {
            std::size_t operator()(const std::array<std::uint32_t, 4>& k) const {
                std::uint64_t h = 1469598103934665603ull;
                for (std::uint32_t v : k) h = (h ^ v) * 1099511628211ull;
                return static_cast<std::size_t>(h);
            }
        };
        std::unordered_map<std::array<std::uint32_t, 4>, std::int32_t, KeyHash> index;
        // Keys compare float bit patterns, so 0 and -0 become separate types and identical NaNs
        // share one type; == on floats would never match a NaN to itself.
        auto bits = [](float f) {
            std::uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            return u;
        };
        for (Hot& h : hot_) {
            const std::array<std::uint32_t, 4> key{bits(h.X), bits(h.Y), bits(h.Area), h.Rotation};
            // The first record with a new key creates a type, and later records with the same key
            // reuse its index, so types_ keeps the order in which types were first seen.
            auto [it, added] = index.emplace(key, static_cast<std::int32_t>(types_.size()));
            if (added) types_.push_back(DetailType{h.X, h.Y, h.Area, h.Rotation});
            h.type = it->second;
        }
    }
    // New sizes give new ranks, so every memoized sort is forgotten.
    rankSizes();
    for (SortMemo& memo : sortMemo_) memo.keys.clear();
    const std::size_t T = types_.size();
    typeBegin_.assign(T, 0);
    typeEnd_.assign(T, 0);
    typeCursor_.assign(T, 0);
    liveIndex_.assign(T, 0);
    typePositions_.assign(details.size(), 0);
    liveTypes_.clear();
    liveTypes_.reserve(T);
    unplaced_.clear();
    unplaced_.reserve(details.size());
    // Index n_ is the sentinel of the available-position list, so both link arrays need one slot
    // more than there are details.
    next_.assign(details.size() + 1, n_);
    prev_.assign(details.size() + 1, n_);
    // Forces rebuildPass to recount the types at the first attempt.
    passDirty_ = liveDirty_ = true;
    // reorder writes the new order here and then swaps, so scratch_ must hold n_ records.
    scratch_.resize(details.size());
    taken_.assign(details.size(), 0);
    inWork_.assign(details.size(), 0);
    stamp_ = 0;
    // A material without a kerf entry is cut with zero kerf.
    kerf_ = static_cast<std::size_t>(m) < store_.MaterialKerf.size() ? store_.MaterialKerf[static_cast<std::size_t>(m)] : 0.0f;
}

// Replaces each size by its rank among the distinct values, so the sorted passes can sort 32-bit
// integers. X and Y ranks come from one shared list, so swapping them on a turn keeps them
// comparable. Example: X values 3 and 5 and Y values 5 and 2 give the side list {2,3,5}, so X=3
// ranks 1, X=5 ranks 2 and Y=2 ranks 0.
void Engine::rankSizes() {
    ranked_ = true;
    std::vector<float> sides, areas;
    sides.reserve(hot_.size() * 2);
    areas.reserve(hot_.size());
    for (const Hot& h : hot_) {
        // Any NaN (x != x) leaves ranked_ false, and reorder then sorts the raw values as doubles.
        if (h.X != h.X || h.Y != h.Y || h.Area != h.Area) {
            ranked_ = false;
            return;
        }
        sides.push_back(h.X);
        sides.push_back(h.Y);
        areas.push_back(h.Area);
    }
    // Equal values (0 and -0 too) share a rank, as the sort sees them equal.
    auto distinct = [](std::vector<float>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(), [](float a, float b) { return a == b; }), v.end());
    };
    distinct(sides);
    distinct(areas);
    auto rank = [](const std::vector<float>& v, float x) {
        return static_cast<std::uint32_t>(std::lower_bound(v.begin(), v.end(), x) - v.begin());
    };
    for (Hot& h : hot_) {
        h.rankX = rank(sides, h.X);
        h.rankY = rank(sides, h.Y);
        h.rankArea = rank(areas, h.Area);
    }
}

// The store's array takes the order the passes left.
void Engine::storeOrder(int m) {
    // The store's generator must match the permutations actually used before the material is left.
    finishDraws();
    std::vector<Detail>& details = store_.Details(slot_)[static_cast<std::size_t>(m)];
    // In place, cycle by cycle: position i takes the record from hot_[i].src.
    // The records are large, and a second array of them would cost more.
    std::vector<std::uint8_t>& done = taken_;
    // taken_ is reused as the visited mark, so the marks reorder left in it are lost.
    done.assign(static_cast<std::size_t>(n_), 0);
    for (int i = 0; i < n_; ++i) {
        if (done[i]) continue;
        int j = i;
        // Example with src = [2, 0, 1]: position 0 sets d0 aside and takes d2, position 2 takes
        // d1, and position 1 receives the held d0, giving [d2, d0, d1]. Each position is written
        // once.
        Detail held = std::move(details[static_cast<std::size_t>(i)]);
        for (;;) {
            done[j] = 1;
            const int from = hot_[j].src;
            // The cycle closes when the source is its start, whose record is the one held aside.
            if (from == i) break;
            details[static_cast<std::size_t>(j)] = std::move(details[static_cast<std::size_t>(from)]);
            j = from;
        }
        details[static_cast<std::size_t>(j)] = std::move(held);
    }
}

// The generator continues from the permutations actually used.
void Engine::finishDraws() {
    // With no draw-ahead there is nothing to settle. Otherwise the generator is set to the state
    // finish returns and the draw-ahead is dropped, so a later random pass starts a new one.
    if (!ahead_) return;
    *static_cast<LcgRandom*>(control_.random) = ahead_->finish();
    ahead_.reset();
}

// Puts hot_ into the order of the given pass, counted from 1: passes 1 to 7 sort by one key and
// later passes shuffle. Each pass starts from the order the previous pass left, and the tie order
// of the packed sort depends on that order.
void Engine::reorder(int pass) {
    if (n_ == 0) return;
    passDirty_ = true;
    if (pass <= 7) {
        // Pass 1 sorts by X, pass 2 by X reversed, passes 3 and 4 by Y, passes 5 and 6 by area and
        // pass 7 by NC. The reversed passes are the even ones below 7.
        static constexpr int kKeys[7] = {SortX, SortX, SortY, SortY, SortArea, SortArea, SortNC};
        const int key = kKeys[pass - 1];
        auto keyOf = [key](const Hot& h) -> double {
            switch (key) {
                case SortX: return h.X;
                case SortY: return h.Y;
                case SortArea: return h.Area;
                default: return h.NC;
            }
        };
        // The sort sees only the keys, so sorting small key-index pairs
        // moves the records into the same order as sorting them would.
        if (ranked_) {
            packed_.resize(static_cast<std::size_t>(n_));
            std::uint64_t* k = packed_.data();
            for (int i = 0; i < n_; ++i) {
                const Hot& h = hot_[i];
                // The rank goes in the high 32 bits and the current position in the low 32, so
                // ties keep their current order and every packed value differs. NC is used as it
                // stands, since it is already an integer.
                const std::uint32_t r = key == SortX ? h.rankX : key == SortY ? h.rankY : key == SortArea ? h.rankArea : h.NC;
                k[i] = static_cast<std::uint64_t>(r) << 32 | static_cast<std::uint32_t>(i);
            }
            sortPacked(pass);
            // Reading an ascending sort backwards gives the descending order, and ties come out
            // reversed too.
            if (pass % 2 == 0 && pass < 7) {
                for (int pos = 0; pos < n_; ++pos) scratch_[n_ - 1 - pos] = hot_[static_cast<std::uint32_t>(k[pos])];
            } else {
                for (int pos = 0; pos < n_; ++pos) scratch_[pos] = hot_[static_cast<std::uint32_t>(k[pos])];
            }
            hot_.swap(scratch_);
            return;
        }
        keyed_.resize(static_cast<std::size_t>(n_));
        for (int i = 0; i < n_; ++i) keyed_[static_cast<std::size_t>(i)] = Keyed{keyOf(hot_[i]), i};
        // When ranks are unavailable, keyed_ sorts the raw values as doubles.
        HoareSort(keyed_.data(), 0, n_ - 1, [](const Keyed& k) { return k.key; });
        if (pass % 2 == 0 && pass < 7) {
            for (int pos = 0; pos < n_; ++pos) scratch_[n_ - 1 - pos] = hot_[keyed_[static_cast<std::size_t>(pos)].index];
        } else {
            for (int pos = 0; pos < n_; ++pos) scratch_[pos] = hot_[keyed_[static_cast<std::size_t>(pos)].index];
        }
        hot_.swap(scratch_);
        return;
    }
    // For random passes an LcgRandom draws the permutation either directly or through a
    // draw-ahead. The draw-ahead is created once control_.threads is not 1, the material has at
    // least kDrawAheadFrom details and the hardware reports more than one thread; after that,
    // every random pass takes from it until finishDraws.
    if (auto* lcg = dynamic_cast<LcgRandom*>(control_.random)) {
        const std::vector<std::int32_t>* perm = &perm_;
        if (ahead_) {
            perm = &ahead_->take();
        } else if (control_.threads != 1 && n_ >= kDrawAheadFrom && std::thread::hardware_concurrency() > 1) {
            ahead_ = std::make_unique<DrawAhead>(*lcg, n_);
            perm = &ahead_->take();
        } else {
            DrawPermutation(*lcg, n_, perm_, taken_);
        }
        const std::int32_t* p = perm->data();
        for (int pos = 0; pos < n_; ++pos) scratch_[pos] = hot_[p[pos]];
    } else {
        // Any other generator uses rejection sampling: it redraws until a value is in range and
        // not yet taken, so each position gets a distinct record. The loop ends only if Random(n_)
        // eventually returns every value.
        std::fill(taken_.begin(), taken_.end(), 0);
        RandomSource& random = *control_.random;
        for (int pos = 0; pos < n_; ++pos) {
            int r;
            do {
                r = random.Random(n_);
            } while (r < 0 || r >= n_ || taken_[r]);
            taken_[r] = 1;
            scratch_[pos] = hot_[r];
        }
    }
    // scratch_ now holds the old order, and the next reorder overwrites it.
    hot_.swap(scratch_);
}

// The sort's result depends on nothing but the keys in their order. A pass
// that sorts an order sorted by the same key sees the same keys for every
// sheet while the sizes stand, so its result is kept and reused.
void Engine::sortPacked(int pass) {
    // Sorts packed_ by rank, reusing the stored result when the rank sequence equals the one seen
    // before. Because the low half of each value is its position, the keys alone fix the sorted
    // result, and the stored order of positions rebuilds that result without sorting.
    std::uint64_t* k = packed_.data();
    // Turned passes have their own seven memos, because turning swaps the X and Y ranks.
    SortMemo& memo = sortMemo_[static_cast<std::size_t>(pass - 1 + (turnedPass_ ? 7 : 0))];
    const std::size_t n = static_cast<std::size_t>(n_);
    auto keyOf = [](std::uint64_t e) { return static_cast<std::uint32_t>(e >> 32); };
    bool same = memo.keys.size() == n;
    for (std::size_t i = 0; same && i < n; ++i) same = memo.keys[i] == keyOf(k[i]);
    if (same) {
        // Each packed value is rebuilt from its stored position and that position's stored rank.
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t from = static_cast<std::uint32_t>(memo.order[i]);
            k[i] = static_cast<std::uint64_t>(memo.keys[from]) << 32 | from;
        }
        return;
    }
    memo.keys.resize(n);
    memo.order.resize(n);
    // The keys are stored before the sort moves the values.
    for (std::size_t i = 0; i < n; ++i) memo.keys[i] = keyOf(k[i]);
    HoareSort(k, 0, n_ - 1, keyOf);
    for (std::size_t i = 0; i < n; ++i) memo.order[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(k[i]));
}

// Swaps the usable width and height and, for unplaced details with Rotation 0, their X and Y
// together with their ranks, so in the turned frame these details keep their orientation on the
// real sheet. Rotation 2 details are not swapped; fitOf flips their joint orientation by
// turnedPass_ instead. Does nothing on a sheet that is already turned.
void Engine::turnSheet(List& sheet) {
    if (sheet.Turned) return;
    std::swap(sheet.UX, sheet.UY);
    sheet.Turned = 1;
    // Placed details are skipped here and in unturnSheet, so placements must not change between
    // the two calls, or some details would stay swapped.
    for (Hot& h : hot_)
        if (!h.Placed && h.Rotation == 0) {
            std::swap(h.X, h.Y);
            std::swap(h.rankX, h.rankY);
        }
    // The lane sizes must follow types_, and liveDirty_ makes rebuildPass reload them.
    for (DetailType& t : types_)
        if (t.Rotation == 0) std::swap(t.X, t.Y);
    passDirty_ = liveDirty_ = true;
}

// Exact inverse of turnSheet; does nothing on a sheet that is not turned.
void Engine::unturnSheet(List& sheet) {
    if (!sheet.Turned) return;
    std::swap(sheet.UX, sheet.UY);
    sheet.Turned = 0;
    for (Hot& h : hot_)
        if (!h.Placed && h.Rotation == 0) {
            std::swap(h.X, h.Y);
            std::swap(h.rankX, h.rankY);
        }
    for (DetailType& t : types_)
        if (t.Rotation == 0) std::swap(t.X, t.Y);
    passDirty_ = liveDirty_ = true;
}

// Resets the per-attempt state: the uncovered area starts at the sheet area, the work list
// empties, and each type's first available position and count return to the pass's values. It must
// be called before each layout, which is why run calls it before both layouts of the default case.
void Engine::startAttempt(const List& sheet) {
    remaining_ = sheet.Area;
    workCount_ = 0;
    // Bumping stamp_ releases every position the previous attempt marked in inWork_ without
    // clearing the array.
    ++stamp_;
    if (stamp_ == 0) {  // wrapped: old marks could look current
        std::fill(inWork_.begin(), inWork_.end(), 0);
        stamp_ = 1;
    }
    ended_ = abandoned_ = false;
    ++outcome_.attempts;
    if (passDirty_) rebuildPass();
    // The available-position list is rebuilt lazily, so the positions the previous attempt
    // unlinked come back.
    listBuilt_ = false;
    for (int l = 0; l < static_cast<int>(liveTypes_.size()); ++l) {
        const std::int32_t t = liveTypes_[static_cast<std::size_t>(l)];
        typeCursor_[t] = typeBegin_[t];
        lFirst_[static_cast<std::size_t>(l)] = typePositions_[static_cast<std::size_t>(typeBegin_[t])];
        lAvail_[static_cast<std::size_t>(l)] = typeEnd_[t] - typeBegin_[t];
    }
    // Every space of the attempt is at most the usable area; a detail area
    // of at least one float step of it never vanishes from a score, which
    // the shrinking-space argument of walkNext needs.
    const float usable = sheet.UX * sheet.UY;
    // The type walk also needs finite sizes and a non-negative minRest_. Example: a usable area of
    // 1,000,000 requires every live type's area to be at least 0.24.
    typeWalk_ = allFinite_ && minRest_ >= 0 && std::isfinite(usable) && usable > 0 && minArea_ > 0 &&
                minArea_ >= usable * 2.4e-7f;
    cutSafe_ = allFinite_ && areasHeld_ && minSide_ > 0 && minRest_ >= 0 && kerf_ >= 0 && !jointOpen() &&
               std::isfinite(sheet.Area) && std::isfinite(usable) && usable > 0;
    cutMargin_ = 1e-3 * std::fabs(static_cast<double>(sheet.Area));
}

// The unplaced positions of the current order, grouped by type.
void Engine::rebuildPass() {
    // Lists the unplaced positions of the current order in unplaced_, and for each type lists its
    // unplaced positions in ascending order in typePositions_ from typeBegin_ to typeEnd_. When
    // placements changed (liveDirty_), it also recounts the types and refills the lane arrays.
    passDirty_ = false;
    if (!liveDirty_) {
        // Only the order changed: the types' counts and sizes stand.
        unplaced_.resize(static_cast<std::size_t>(n_));
        std::int32_t* out = unplaced_.data();
        std::int32_t* positions = typePositions_.data();
        for (std::int32_t t : liveTypes_) typeCursor_[t] = typeBegin_[t];
        int u = 0;
        for (int i = 0; i < n_; ++i) {
            const Hot& h = hot_[i];
            if (h.Placed) continue;
            out[u++] = i;
            positions[typeCursor_[h.type]++] = i;
        }
        unplaced_.resize(static_cast<std::size_t>(u));
        return;
    }
    liveDirty_ = false;
    unplaced_.clear();
    liveTypes_.clear();
    const std::size_t T = types_.size();
    // typeEnd_ first counts each type and later becomes the end offset of its segment.
    std::fill(typeEnd_.begin(), typeEnd_.end(), 0);
    for (int i = 0; i < n_; ++i)
        if (!hot_[i].Placed) {
            unplaced_.push_back(i);
            ++typeEnd_[hot_[i].type];
        }
    std::int32_t at = 0;
    jointLive_ = false;
    minSide_ = std::numeric_limits<float>::infinity();
    minArea_ = std::numeric_limits<float>::infinity();
    allFinite_ = true;
    areasHeld_ = true;
    // Prefix sums give each type its segment. Example: counts 2, 0 and 3 give begins 0, 2 and 2
    // and, after the fill below, ends 2, 2 and 5.
    for (std::size_t t = 0; t < T; ++t) {
        typeBegin_[t] = at;
        at += typeEnd_[t];
        typeCursor_[t] = typeBegin_[t];
        if (typeEnd_[t] > 0) {
            liveTypes_.push_back(static_cast<std::int32_t>(t));
            jointLive_ = jointLive_ || types_[t].Rotation == 2;
            const float side = std::min(types_[t].X, types_[t].Y);
            // A NaN side would make every bound test false: no quick rejects.
            minSide_ = side == side ? std::min(minSide_, side) : -std::numeric_limits<float>::infinity();
            minArea_ = std::min(minArea_, types_[t].Area);
            allFinite_ = allFinite_ && std::isfinite(types_[t].X) && std::isfinite(types_[t].Y) &&
                         std::isfinite(types_[t].Area);
            // areasHeld_ stays true only if no live type's area exceeds its X·Y by more than one
            // part in a million.
            areasHeld_ = areasHeld_ && types_[t].Area <= 1.000001 * static_cast<double>(types_[t].X) * types_[t].Y;
        }
    }
    // Positions come from unplaced_ in ascending order, so each segment starts with its type's
    // lowest position, which is what lFirst_ relies on.
    for (std::int32_t p : unplaced_) typePositions_[typeCursor_[hot_[p].type]++] = p;
    for (std::size_t t = 0; t < T; ++t) typeEnd_[t] = typeCursor_[t];

    const std::size_t L = liveTypes_.size();
    // Lanes are processed four at a time, so L live types round up to (L+3)/4 groups; for example,
    // 5 types give 2 groups and 8 slots.
    lanes_ = static_cast<int>((L + 3) / 4);
    const std::size_t padded = static_cast<std::size_t>(lanes_) * 4;
    // Padding lanes never fit and have nothing available.
    lX_.assign(padded, std::numeric_limits<float>::infinity());
    lY_.assign(padded, std::numeric_limits<float>::infinity());
    lA_.assign(padded, 0);
    lFirst_.assign(padded, kNone);
    lAvail_.assign(padded, 0);
    lModeU_.assign(padded, 0);
    lModeR_.assign(padded, 0);
    for (std::size_t l = 0; l < L; ++l) {
        const std::int32_t t = liveTypes_[l];
        // liveIndex_ maps a type to its lane, and entries for types that are not live are not
        // updated.
        liveIndex_[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(l);
        lX_[l] = types_[static_cast<std::size_t>(t)].X;
        lY_[l] = types_[static_cast<std::size_t>(t)].Y;
        lA_[l] = types_[static_cast<std::size_t>(t)].Area;
    }
    // -1 matches no value of joint_, so the next lane scan recomputes the orientation masks.
    modesJoint_ = -1;
}

// Links the positions of unplaced_ that this attempt has not yet recorded, in order, into a doubly
// linked list whose head and tail are the sentinel n_.
void Engine::buildList() {
    listBuilt_ = true;
    int prev = n_;
    for (std::int32_t p : unplaced_) {
        if (inWork_[p] == stamp_) continue;
        next_[prev] = p;
        prev_[p] = prev;
        prev = p;
    }
    next_[prev] = n_;
    prev_[n_] = prev;
}

// Which orientations each live type may take: fixed by its rule, and for
// joint-rotation details by the joint orientation and the turned pass.
void Engine::refreshModes() {
    // The masks depend on joint_ and turnedPass_, which are remembered here so that lane scans
    // call this only when either changes.
    modesJoint_ = joint_;
    modesTurned_ = turnedPass_;
    for (std::size_t l = 0; l < liveTypes_.size(); ++l) {
        bool u = false, r = false;
        switch (types_[static_cast<std::size_t>(liveTypes_[l])].Rotation) {
            case 0: u = true; break;
            case 1: u = r = true; break;
            case 2:
                // Undecided: the scans go position by position and never ask.
                if (joint_ != 0) {
                    // Example: joint_ 1 in a turned pass gives u false and r true, the orientation
                    // that is upright on the real sheet.
                    u = (joint_ == 1) != turnedPass_;
                    r = !u;
                }
                break;
            default: break;
        }
        // A mask of all bits set (-1) can be ANDed with the vector compares, which give -1 in each
        // true lane.
        lModeU_[l] = u ? -1 : 0;
        lModeR_[l] = r ? -1 : 0;
    }
}

namespace {

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

inline F4 loadF(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline I4 loadI(const std::int32_t* p) {
    I4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Bitwise blend: lanes where the mask is -1 take a, and lanes where it is 0 take b.
inline I4 select(I4 mask, I4 a, I4 b) { return (a & mask) | (b & ~mask); }

}  // namespace

// Returns the lowest first-available position among live types that fit W×H in an allowed
// orientation, or n_ when none fits, matching the scalar loop of nextFitting.
int Engine::nextFittingLanes(float W, float H) {
    if (modesJoint_ != joint_ || modesTurned_ != turnedPass_) refreshModes();
    const float area = W * H;
    const F4 vW = {W, W, W, W}, vH = {H, H, H, H}, vArea = {area, area, area, area};
    const I4 none = {kNone, kNone, kNone, kNone};
    I4 best = none;
    for (int b = 0; b < lanes_ * 4; b += 4) {
        const F4 x = loadF(&lX_[b]), y = loadF(&lY_[b]), a = loadF(&lA_[b]);
        const I4 fit = (((x <= vW) & (y <= vH)) & loadI(&lModeU_[b])) | (((y <= vW) & (x <= vH)) & loadI(&lModeR_[b]));
        // The test (area - a) < area drops types whose area is zero, negative, NaN or too small to
        // change the score in float.
        const I4 ok = fit & ((vArea - a) < vArea);
        const I4 first = select(ok, loadI(&lFirst_[b]), none);
        best = select(first < best, first, best);
    }
    // Reduces the four lanes to one position.
    std::int32_t m = std::min(std::min(best[0], best[1]), std::min(best[2], best[3]));
    return m == kNone ? n_ : m;
}

// Picks the live type with the largest area that fits, breaking ties by the lowest first position.
// Returns that type's first available position with the orientation to use.
Fit Engine::findBestFitLanes(float W, float H) {
    if (modesJoint_ != joint_ || modesTurned_ != turnedPass_) refreshModes();
    const float area = W * H;
    const F4 vW = {W, W, W, W}, vH = {H, H, H, H}, vArea = {area, area, area, area};
    const I4 none = {kNone, kNone, kNone, kNone};
    // Per lane the least score and, among equal scores, the lowest position.
    F4 bestScore = vArea;
    // step + b is the lane index of each slot, so bestLane remembers the type itself.
    I4 bestPos = none, bestLane = {-1, -1, -1, -1};
    const I4 step = {0, 1, 2, 3};
    for (int b = 0; b < lanes_ * 4; b += 4) {
        const F4 x = loadF(&lX_[b]), y = loadF(&lY_[b]), a = loadF(&lA_[b]);
        const I4 fit = (((x <= vW) & (y <= vH)) & loadI(&lModeU_[b])) | (((y <= vW) & (x <= vH)) & loadI(&lModeR_[b]));
        const I4 first = loadI(&lFirst_[b]);
        const F4 score = vArea - a;
        const I4 ok = fit & (first != none) & (score < vArea);
        // Ties are decided by position, not lane index, both here and in the reduction below, so
        // the result equals the scalar loop of findBestFitAll.
        const I4 better = ok & ((score < bestScore) | ((score == bestScore) & (first < bestPos)));
        // The casts reinterpret the float bits so that the integer blend can select whole floats.
        bestScore = (F4)select(better, (I4)score, (I4)bestScore);
        bestPos = select(better, first, bestPos);
        bestLane = select(better, step + b, bestLane);
    }
    int lane = -1;
    for (int k = 0; k < 4; ++k) {
        if (bestLane[k] < 0) continue;
        if (lane < 0 || bestScore[k] < bestScore[lane] || (bestScore[k] == bestScore[lane] && bestPos[k] < bestPos[lane]))
            lane = k;
    }
    if (lane < 0) return Fit{};
    const int l = bestLane[lane];
    const DetailType& type = types_[static_cast<std::size_t>(liveTypes_[static_cast<std::size_t>(l)])];
    // The upright orientation is used when it is allowed and fits; otherwise the type fitted only
    // rotated, and its sizes are swapped in the Fit.
    const bool rotated = !(lModeU_[static_cast<std::size_t>(l)] && type.Y <= H && type.X <= W);
    return rotated ? Fit{true, type.Y, type.X, true, bestPos[lane]} : Fit{true, type.X, type.Y, false, bestPos[lane]};
}

// Reports whether any live type fits W×H once one copy of excludedType is set aside.
bool Engine::anyFitsLanes(int excludedType, float W, float H) {
    if (modesJoint_ != joint_ || modesTurned_ != turnedPass_) refreshModes();
    const float area = W * H;
    const F4 vW = {W, W, W, W}, vH = {H, H, H, H}, vArea = {area, area, area, area};
    // excludedType is a type index while lanes follow live order, so it is mapped through
    // liveIndex_; -1 matches no lane.
    const int excluded = excludedType >= 0 ? liveIndex_[static_cast<std::size_t>(excludedType)] : -1;
    const I4 ex = {excluded, excluded, excluded, excluded};
    const I4 step = {0, 1, 2, 3};
    I4 any = {0, 0, 0, 0};
    for (int b = 0; b < lanes_ * 4; b += 4) {
        const F4 x = loadF(&lX_[b]), y = loadF(&lY_[b]), a = loadF(&lA_[b]);
        const I4 fit = (((x <= vW) & (y <= vH)) & loadI(&lModeU_[b])) | (((y <= vW) & (x <= vH)) & loadI(&lModeR_[b]));
        // The excluded detail leaves one fewer of its type.
        const I4 need = (step + b == ex) & 1;
        // Example: if the excluded type has 1 available detail, its lane needs more than 1, so it
        // counts only when a second copy exists.
        any |= fit & ((vArea - a) < vArea) & (loadI(&lAvail_[b]) > need);
    }
    return (any[0] | any[1] | any[2] | any[3]) != 0;
}

// The scans over positions look only at positions whose type fits: within
// one scan the space only shrinks, so an earlier position that did not fit
// then does not fit now, and the next position the scan would stop at is
// the lowest available position of a fitting type.
int Engine::walkStart(float W, float H) {
    // While the type walk is allowed, the first stop is the lowest fitting position instead of the
    // first available one.
    return typeWalk_ && !jointOpen() ? nextFitting(W, H) : firstAvailable();
}

int Engine::walkNext(int i, float W, float H) {
    if (typeWalk_ && !jointOpen()) {
        // nextFitting does not see i, and a result at or below i would repeat or go back, so the
        // walk then steps to the next available position and always moves forward.
        const int j = nextFitting(W, H);
        if (j > i) return j;
    }
    return nextAvailable(i);
}

// Scalar form of nextFittingLanes: the least first-available position over the live types that
// fit, or n_ if none fits.
int Engine::nextFitting(float W, float H) {
    if (nothingCanFit(W, H)) return n_;
    if (laneScans(W, H)) return nextFittingLanes(W, H);
    const float area = W * H;
    int best = n_;
    for (std::int32_t t : liveTypes_) {
        const int p = firstOfType(t);
        if (p < 0) continue;
        const DetailType& type = types_[t];
        // The same area test as in the lanes: a type whose area does not lower the score is never
        // chosen.
        if (fitOf(type, W, H) == 0 || !(area - type.Area < area)) continue;
        if (p < best) best = p;
    }
    return best;
}

// Returns 0 when the type does not fit W×H, 1 for upright and 2 for rotated. Rotation 0 allows
// only upright, 1 prefers upright, 2 takes the orientation fixed by joint_ and turnedPass_, and
// any other value never fits.
inline int Engine::fitOf(const DetailType& t, float W, float H) const {
    switch (t.Rotation) {
        case 0:
            return t.Y <= H && t.X <= W ? 1 : 0;
        case 1:
            if (H < t.Y || W < t.X) return t.Y <= W && t.X <= H ? 2 : 0;
            return 1;
        case 2:
            if ((joint_ == 1) != turnedPass_) return t.Y <= H && t.X <= W ? 1 : 0;
            return t.Y <= W && t.X <= H ? 2 : 0;
        default:
            return 0;
    }
}

// Finds the best fit over all available details, where the least score (area minus detail area)
// means the largest detail that fits.
Fit Engine::findBestFitAll(float W, float H) {
    if (nothingCanFit(W, H)) return Fit{};
    if (jointOpen()) {
        // Position by position, as the joint orientation may be decided.
        Fit result;
        const float area = W * H;
        float best = area;
        for (int i = firstAvailable(); i != n_; i = nextAvailable(i)) {
            const Hot& d = hot_[i];
            bool rotated = false;
            if (d.Rotation == 2) {
                const float score = area - d.Area;
                if (d.Y <= H && d.X <= W) {
                    // The first joint-rotation detail that fits and beats the best score so far
                    // decides joint_ at once (1 upright, 2 rotated) and is returned, even when a
                    // later detail is larger. Upright is tried first.
                    if (score < best) {
                        joint_ = 1;
                        return Fit{true, d.X, d.Y, false, i};
                    }
                } else if (d.Y <= W && d.X <= H && score < best) {
                    joint_ = 2;
                    return Fit{true, d.Y, d.X, true, i};
                }
                continue;
            }
            const int fit = fitOf(types_[d.type], W, H);
            if (fit == 0) continue;
            rotated = fit == 2;
            const float score = area - d.Area;
            // The strict < keeps the earliest position among equal scores.
            if (score < best) {
                best = score;
                result = rotated ? Fit{true, d.Y, d.X, true, i} : Fit{true, d.X, d.Y, false, i};
            }
        }
        return result;
    }
    if (laneScans(W, H)) return findBestFitLanes(W, H);
    const float area = W * H;
    float best = area;
    int bestType = -1, bestPos = 0, bestFit = 0;
    for (std::int32_t t : liveTypes_) {
        if (firstOfType(t) < 0) continue;
        const DetailType& type = types_[t];
        const int fit = fitOf(type, W, H);
        if (fit == 0) continue;
        const float score = area - type.Area;
        if (score < best) {
            best = score;
            bestType = t;
            bestPos = firstOfType(t);
            bestFit = fit;
        } else if (score == best && bestType >= 0) {
            // Equal scores go to the type whose first available position is lower, which matches a
            // scan by position.
            const int p = firstOfType(t);
            if (p < bestPos) {
                bestType = t;
                bestPos = p;
                bestFit = fit;
            }
        }
    }
    if (bestType < 0) return Fit{};
    const DetailType& type = types_[bestType];
    return bestFit == 2 ? Fit{true, type.Y, type.X, true, bestPos} : Fit{true, type.X, type.Y, false, bestPos};
}

// Finds the best fit among the available positions from first to last. A whole-range request with
// current pass data takes the type-based scan, and a single position takes the one-position test;
// otherwise every position is tested.
Fit Engine::findBestFit(int first, int last, float W, float H) {
    if (first == 0 && last == n_ - 1 && !passDirty_) return findBestFitAll(W, H);
    if (first == last) return findBestFitOne(first, W, H);
    Fit result;
    const float area = W * H;
    float best = area;
    for (int i = first; i <= last; ++i) {
        if (!available(i)) continue;
        const Hot& d = hot_[i];
        bool candidate = false;
        bool rotated = false;
        switch (d.Rotation) {
            case 0:
                candidate = d.Y <= H && d.X <= W;
                break;
            case 1:
                if (H < d.Y || W < d.X) {
                    if (d.Y <= W && d.X <= H) candidate = rotated = true;
                } else {
                    candidate = true;
                }
                break;
            case 2:
                // While the joint orientation is undecided, the first fitting joint detail that
                // beats the best so far fixes joint_ and is returned at once.
                if (joint_ == 0) {
                    const float score = area - d.Area;
                    if (d.Y <= H && d.X <= W) {
                        if (score < best) {
                            joint_ = 1;
                            return Fit{true, d.X, d.Y, false, i};
                        }
                    } else if (d.Y <= W && d.X <= H && score < best) {
                        joint_ = 2;
                        return Fit{true, d.Y, d.X, true, i};
                    }
                } else if ((joint_ == 1) != turnedPass_) {
                    // Upright in the unturned frame when joint_ is 1, and flipped in the turned
                    // pass.
                    candidate = d.Y <= H && d.X <= W;
                } else {
                    candidate = rotated = d.Y <= W && d.X <= H;
                }
                break;
            default:
                break;
        }
        if (!candidate) continue;
        const float score = area - d.Area;
        if (score < best) {
            best = score;
            result = rotated ? Fit{true, d.Y, d.X, true, i} : Fit{true, d.X, d.Y, false, i};
        }
    }
    return result;
}

// Tests only position i: an out-of-range or unavailable position gives an empty Fit. Like
// findBestFit, it may decide joint_.
inline Fit Engine::findBestFitOne(int i, float W, float H) {
    if (i < 0 || i >= n_ || !available(i)) return Fit{};
    const Hot& d = hot_[i];
    const float area = W * H;
    const float score = area - d.Area;
    if (d.Rotation == 2 && joint_ == 0) {
        if (d.Y <= H && d.X <= W) {
            if (score < area) {
                joint_ = 1;
                return Fit{true, d.X, d.Y, false, i};
            }
        } else if (d.Y <= W && d.X <= H && score < area) {
            joint_ = 2;
            return Fit{true, d.Y, d.X, true, i};
        }
        return Fit{};
    }
    const int fit = fitOf(types_[d.type], W, H);
    // !(score < area) rejects areas that are non-positive, NaN or lost in rounding.
    if (fit == 0 || !(score < area)) return Fit{};
    return fit == 2 ? Fit{true, d.Y, d.X, true, i} : Fit{true, d.X, d.Y, false, i};
}

// Decides how far a cut reaches after placing a w×h detail in W×H. dir 1 checks the strip left
// along H across the full W, and dir 0 checks the strip left along W. If another available detail
// fits in that strip, the cut is at the detail's size; otherwise it takes the whole extent.
// Example: H 50, h 20 and kerf 3 leave 27, so the result is 20 if something fits in W×27, else 50.
float Engine::chooseExtent(int excluded, int dir, float w, float h, float W, float H) {
    float SW = W, SH = H;
    if (dir == 1) SH = H - h - kerf_;
    else SW = W - w - kerf_;
    const float fitted = dir == 1 ? h : w;
    const float whole = dir == 1 ? H : W;
    // Without current pass data the types cannot be used, so every position is tested.
    if (passDirty_) {
        for (int j = 0; j < n_; ++j)
            if (j != excluded && findBestFitOne(j, SW, SH).found) return fitted;
        return whole;
    }
    if (nothingCanFit(SW, SH)) return whole;
    if (jointOpen()) {
        for (int j = firstAvailable(); j != n_; j = nextAvailable(j))
            if (j != excluded && findBestFitOne(j, SW, SH).found) return fitted;
        return whole;
    }
    // Any available detail but the excluded one that fits ends the scan.
    const float area = SW * SH;
    // The excluded detail is still available here because it is recorded only afterwards, so one
    // copy of its type is discounted.
    const int excludedType = excluded >= 0 && excluded < n_ && available(excluded) ? hot_[excluded].type : -1;
    if (laneScans(SW, SH)) return anyFitsLanes(excludedType, SW, SH) ? fitted : whole;
    for (std::int32_t t : liveTypes_) {
        const std::int32_t count = lAvail_[static_cast<std::size_t>(liveIndex_[t])] - (t == excludedType ? 1 : 0);
        if (count <= 0) continue;
        const DetailType& type = types_[t];
        if (fitOf(type, SW, SH) != 0 && area - type.Area < area) return fitted;
    }
    return whole;
}

// Records a placement at (x, y) in the attempt's frame and removes the detail from every
// availability structure: its inWork_ mark, its lane's count and first position, and the linked
// list. When the work list is full, the attempt ends without recording.
void Engine::recordPlacement(int pos, bool rotated, float x, float y) {
    if (workCount_ >= kWorkListSize || workCount_ >= static_cast<int>(work_.size())) {
        ended_ = true;
        return;
    }
    const Hot& d = hot_[pos];
    work_[workCount_++] = Entry{d.Id, x, y, static_cast<std::uint8_t>(rotated)};
    inWork_[pos] = stamp_;
    const std::size_t l = static_cast<std::size_t>(liveIndex_[d.type]);
    --lAvail_[l];
    if (lFirst_[l] == pos) {
        std::int32_t& c = typeCursor_[d.type];
        const std::int32_t end = typeEnd_[d.type];
        while (c < end && inWork_[typePositions_[c]] == stamp_) ++c;
        // Positions in a segment ascend, so skipping the recorded ones leaves lFirst_ at the
        // lowest available position of the type, or at kNone when all are used.
        lFirst_[l] = c < end ? typePositions_[c] : kNone;
    }
    if (listBuilt_) {
        next_[prev_[pos]] = next_[pos];  // pos keeps its own link: a walk standing on it goes on
        prev_[next_[pos]] = prev_[pos];
    }
    // remaining_ is the value keepIfBetter compares.
    remaining_ -= d.Area;
    // A full list cannot change any more: what follows would only spin on
    // details that can no longer be recorded.
    if (workCount_ >= kWorkListSize) ended_ = true;
    // A stop abandons the attempt: with very large jobs an attempt alone can
    // take long, and its result would be thrown away or not be needed.
    if (stopRequested()) ended_ = abandoned_ = true;
}

// Keeps the attempt when it leaves no more uncovered area than the best so far, so on a tie the
// later attempt wins. An abandoned attempt is never kept.
void Engine::keepIfBetter(int sheet, bool turned) {
    if (abandoned_ || remaining_ > bestRemaining_) return;
    // init gives best_ and work_ the same size.
    std::copy(work_.begin(), work_.begin() + workCount_, best_.begin());
    bestCount_ = workCount_;
    bestRemaining_ = remaining_;
    bestSheet_ = sheet;
    bestTurned_ = turned;
}

// Cuts bands that span the full width A and stack along Y. Each band starts with the walk's next
// lead detail at x 0, and chooseExtent sets the band height S. The rest of the band is filled left
// to right with details whose column width T comes from chooseExtent. The space beyond each such
// detail along Y is filled with columns or rows, depending on variant, and then with runs.
void Engine::layoutBandsAlongX(const List& sheet, int s, int variant) {
    const float A = sheet.UX;
    float Bfree = sheet.UY;
    float bandY = 0;
    const int last = n_ - 1;
    // Bfree only shrinks during the loop, which keeps the type walk's shrinking-space argument
    // valid.
    for (int i = walkStart(A, Bfree); i != n_ && !ended(); i = walkNext(i, A, Bfree)) {
        if (nothingCanFit(A, Bfree)) break;
        const Fit f = findBestFit(i, i, A, Bfree);
        if (!f.found) continue;
        // Excludes i, the lead itself, which is still available.
        const float S = chooseExtent(i, 1, f.w, f.h, A, Bfree);
        if (bad(S - f.h) || bad(A - f.w)) break;
        recordPlacement(i, f.rotated, 0, bandY);
        float cursor = f.w + kerf_;
        while (A - cursor > 0 && !ended()) {
            // The whole range is searched, so any available detail may continue the band, not only
            // positions on the walk.
            const Fit g = findBestFit(0, last, A - cursor, S);
            if (!g.found) break;
            const float T = chooseExtent(g.pos, 0, g.w, g.h, A - cursor, S);
            if (bad(T - g.w) || bad(S - g.h)) break;
            recordPlacement(g.pos, g.rotated, cursor, bandY);
            // The space left in the band beyond g along Y, after one kerf.
            const float stackH = S - g.h - kerf_;
            const float stackY = bandY + g.h + kerf_;
            if (variant == 0)
                fillRuns(fillColumns(T, stackH, cursor, stackY), 0);
            else
                fillRuns(fillRows(T, stackH, cursor, stackY), 1);
            cursor = cursor + T + kerf_;
            // Passes the area still uncovered in the band beyond the cursor plus the full-width
            // strip below the band, each clamped at 0.
            endIfLosing(static_cast<double>(std::max(A - cursor, 0.0f)) * S + static_cast<double>(A) * std::max(Bfree - S - kerf_, 0.0f));
        }
        // Each band costs its height plus one kerf.
        Bfree = Bfree - (S + kerf_);
        bandY = bandY + S + kerf_;
        endIfLosing(static_cast<double>(A) * std::max(Bfree, 0.0f));
    }
    keepIfBetter(s, sheet.Turned != 0);
}

// Same as layoutBandsAlongX with the axes exchanged: bands span the full height B and advance
// along X, each band is filled down its length, and the variant choice is mirrored, so variant 0
// uses rows here.
void Engine::layoutBandsAlongY(const List& sheet, int s, int variant) {
    float Afree = sheet.UX;
    const float B = sheet.UY;
    float bandX = 0;
    const int last = n_ - 1;
    for (int i = walkStart(Afree, B); i != n_ && !ended(); i = walkNext(i, Afree, B)) {
        if (nothingCanFit(Afree, B)) break;
        const Fit f = findBestFit(i, i, Afree, B);
        if (!f.found) continue;
        const float S = chooseExtent(i, 0, f.w, f.h, Afree, B);
        if (bad(S - f.w) || bad(B - f.h)) break;
        recordPlacement(i, f.rotated, bandX, 0);
        float cursor = f.h + kerf_;
        while (B - cursor > 0 && !ended()) {
            const Fit g = findBestFit(0, last, S, B - cursor);
            if (!g.found) break;
            const float T = chooseExtent(g.pos, 1, g.w, g.h, S, B - cursor);
            if (bad(T - g.h) || bad(S - g.w)) break;
            recordPlacement(g.pos, g.rotated, bandX, cursor);
            const float stackW = S - g.w - kerf_;
            const float stackX = bandX + g.w + kerf_;
            if (variant == 0)
                fillRuns(fillRows(stackW, T, stackX, cursor), 1);
            else
                fillRuns(fillColumns(stackW, T, stackX, cursor), 0);
            cursor = cursor + T + kerf_;
            endIfLosing(static_cast<double>(std::max(B - cursor, 0.0f)) * S + static_cast<double>(B) * std::max(Afree - S - kerf_, 0.0f));
        }
        Afree = Afree - (S + kerf_);
        bandX = bandX + S + kerf_;
        endIfLosing(static_cast<double>(B) * std::max(Afree, 0.0f));
    }
    keepIfBetter(s, sheet.Turned != 0);
}

// Stacks rows down a W×H region starting at (x0, y0). Each row starts with a walk detail at the
// left edge, its height R is set by chooseExtent, and the space to its right (W − w − kerf by R)
// is kept in pieces_ for fillRuns. Returns the number of pieces.
int Engine::fillRows(float W, float H, float x0, float y0) {
    pieces_.clear();
    int n = 0;
    for (int i = walkStart(W, H); i != n_ && !ended(); i = walkNext(i, W, H)) {
        if (nothingCanFit(W, H)) break;
        const Fit f = findBestFit(i, i, W, H);
        if (!f.found) continue;
        const float R = chooseExtent(i, 1, f.w, f.h, W, H);
        // A rejected row ends the stack, and the pieces already made are kept.
        if (bad(R - f.h) || bad(W - f.w)) return n;
        recordPlacement(i, f.rotated, x0, y0);
        pieces_.push_back(Piece{x0 + f.w + kerf_, y0, W - f.w - kerf_, R});
        ++n;
        H = H - (R + kerf_);
        y0 = y0 + R + kerf_;
    }
    return n;
}

// Column form of fillRows: columns advance along X, and each leaves the space below its lead (C by
// H − h − kerf) as a piece.
int Engine::fillColumns(float W, float H, float x0, float y0) {
    pieces_.clear();
    int n = 0;
    for (int i = walkStart(W, H); i != n_ && !ended(); i = walkNext(i, W, H)) {
        if (nothingCanFit(W, H)) break;
        const Fit f = findBestFit(i, i, W, H);
        if (!f.found) continue;
        const float C = chooseExtent(i, 0, f.w, f.h, W, H);
        if (bad(C - f.w) || bad(H - f.h)) return n;
        recordPlacement(i, f.rotated, x0, y0);
        pieces_.push_back(Piece{x0, y0 + f.h + kerf_, C, H - f.h - kerf_});
        ++n;
        W = W - (C + kerf_);
        x0 = x0 + C + kerf_;
    }
    return n;
}

// Fills each piece left by fillRows or fillColumns with a run of best fits; dir 1 advances along X
// and dir 0 along Y. pieces_ must still hold those pieces, so this is called right after the fill
// that made them.
void Engine::fillRuns(int n, int dir) {
    const int last = n_ - 1;
    for (int k = 0; k < n && !ended(); ++k) {
        float x = pieces_[k].x, y = pieces_[k].y;
        // Both extents shrink by minRest_ before use; for example, a 40×30 piece with minRest_ 5
        // offers 35×25.
        float W = pieces_[k].w - minRest_;
        float H = pieces_[k].h - minRest_;
        if (!(W > 0 && H > 0 && x > 0 && y > 0)) continue;
        while (!ended()) {
            const Fit f = findBestFit(0, last, W, H);
            if (!f.found) break;
            if (bad(W - f.w) || bad(H - f.h)) return;
            recordPlacement(f.pos, f.rotated, x, y);
            if (dir == 1) {
                // Example: W 35, a 15-wide detail and kerf 2 leave W 18 and move x by 17.
                W = W - (f.w + kerf_);
                x = x + f.w + kerf_;
            } else {
                H = H - (f.h + kerf_);
                y = y + f.h + kerf_;
            }
        }
    }
}

// Writes the best attempt to sheet bestSheet_: the waste, the count and the use flags, and for
// each recorded detail its sheet, placed flag, rotation and position offset by the sheet's TL and
// TT. For a turned attempt, x and y are exchanged back and the rotated flag is inverted for
// details that may rotate.
void Engine::writeBest(int m) {
    std::vector<List>& sheets = store_.Sheets(slot_)[static_cast<std::size_t>(m)];
    std::vector<Detail>& details = store_.Details(slot_)[static_cast<std::size_t>(m)];
    const int b = bestSheet_;
    List& sheet = sheets[static_cast<std::size_t>(b)];
    sheet.WasteArea = bestRemaining_;
    sheet.DetailCount = static_cast<std::uint16_t>(bestCount_);
    sheet.Used = 1;
    sheet.Copies = 1;
    passDirty_ = liveDirty_ = true;
    // entryOfId_ maps an Id to its entry in best_ only during this call and is reset to -1 below,
    // so the next call starts with no stale entries.
    for (int e = 0; e < bestCount_; ++e) entryOfId_[static_cast<std::size_t>(best_[e].Id)] = e;
    for (Hot& h : hot_) {
        if (h.Placed) continue;
        const std::int32_t e = entryOfId_[static_cast<std::size_t>(h.Id)];
        if (e < 0) continue;
        const Entry& entry = best_[e];
        // src still indexes the store's array because storeOrder has not reordered it yet.
        Detail& d = details[static_cast<std::size_t>(h.src)];
        d.SheetIndex = h.SheetIndex = b;
        d.Placed = h.Placed = 1;
        if (bestTurned_) {
            if (d.Rotation != 0) d.Rotated = entry.rotated ? 0 : 1;
            d.PosX = entry.y + sheet.TL;
            d.PosY = entry.x + sheet.TT;
        } else {
            if (d.Rotation != 0) d.Rotated = entry.rotated;
            d.PosX = entry.x + sheet.TL;
            d.PosY = entry.y + sheet.TT;
        }
    }
    for (int e = 0; e < bestCount_; ++e) entryOfId_[static_cast<std::size_t>(best_[e].Id)] = -1;
}

// Copies sheet a's layout onto other unused sheets with the same NC. Each copy takes, for every
// kind (NC) present on sheet a, as many free details of that kind as a holds, in current pass
// order, and a sheet is taken only if every kind has enough. Example: a holds 3 of kind 2 and 1 of
// kind 5, with 7 and 2 free; two copies take 3 and 1 each, leaving 1 and 0, so a third sheet is
// refused.
void Engine::assignRepeats(int m, int a) {
    std::vector<List>& sheets = store_.Sheets(slot_)[static_cast<std::size_t>(m)];
    std::vector<Detail>& details = store_.Details(slot_)[static_cast<std::size_t>(m)];
    const std::size_t kinds = kindOnSheet_.size();
    passDirty_ = liveDirty_ = true;
    std::fill(kindOnSheet_.begin(), kindOnSheet_.end(), 0);
    std::fill(kindFree_.begin(), kindFree_.end(), 0);
    for (auto& positions : kindPositions_) positions.clear();
    for (int i = 0; i < n_; ++i) {
        const Hot& h = hot_[i];
        // Kinds beyond the buffers that init sized are ignored.
        if (h.NC >= kinds) continue;
        if (h.Placed) {
            if (h.SheetIndex == a) ++kindOnSheet_[h.NC];
        } else {
            ++kindFree_[h.NC];
            kindPositions_[h.NC].push_back(i);
        }
    }
    std::vector<std::uint16_t> used;  // kinds present on sheet a
    for (std::size_t k = 0; k < kinds; ++k)
        if (kindOnSheet_[k] > 0) used.push_back(static_cast<std::uint16_t>(k));
    std::vector<std::size_t> cursor(used.size(), 0);
    int perSheet = 0;
    for (std::uint16_t k : used) perSheet += kindOnSheet_[k];
    const std::uint16_t nc = sheets[static_cast<std::size_t>(a)].NC;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (static_cast<int>(i) == a) continue;
        List& other = sheets[i];
        if (other.NC != nc || other.Used) continue;
        bool enough = true;
        for (std::uint16_t k : used)
            if (kindFree_[k] < kindOnSheet_[k]) {
                enough = false;
                break;
            }
        if (!enough) continue;
        for (std::size_t u = 0; u < used.size(); ++u) {
            const std::uint16_t k = used[u];
            for (std::int32_t c = 0; c < kindOnSheet_[k]; ++c) {
                // cursor[u] counts the free details of this kind that earlier copies took, so no
                // detail is assigned twice.
                Hot& h = hot_[kindPositions_[k][cursor[u]++]];
                Detail& d = details[static_cast<std::size_t>(h.src)];
                d.SheetIndex = h.SheetIndex = static_cast<std::int32_t>(i);
                d.Placed = h.Placed = 1;
            }
            kindFree_[k] -= kindOnSheet_[k];
        }
        other.Used = 1;
        // The copy gets no positions of its own; RepeatOf links it to sheet a.
        other.RepeatOf = a;
        ++sheets[static_cast<std::size_t>(a)].Copies;
        reportProgress(perSheet);
    }
}

// Sizes buffers that span all materials of the slot: the work and best lists, the Id-to-entry map
// and the per-kind counters.
void Engine::init() {
    LayoutStore::Slot& slot = store_.slot(slot_);
    minRest_ = settings_.MinRest;

    std::int32_t maxId = -1;
    int maxNC = settings_.DetailKinds;
    // most starts at 1 so that the lists have at least one entry.
    std::size_t most = 1;
    for (const auto& details : slot.Details) {
        most = std::max(most, details.size());
        for (const Detail& d : details) {
            maxId = std::max(maxId, d.Id);
            maxNC = std::max(maxNC, static_cast<int>(d.NC));
        }
    }
    // An attempt records each detail at most once: small jobs need no more.
    const std::size_t entries = std::min<std::size_t>(kWorkListSize, most);
    work_.assign(entries, Entry{-1, -1, -1, 0});
    best_.assign(entries, Entry{-1, -1, -1, 0});
    // Ids index entryOfId_ directly, so it spans 0 to maxId.
    entryOfId_.assign(static_cast<std::size_t>(maxId + 1), -1);
    kindOnSheet_.assign(static_cast<std::size_t>(maxNC + 1), 0);
    kindFree_.assign(static_cast<std::size_t>(maxNC + 1), 0);
    kindPositions_.assign(static_cast<std::size_t>(maxNC + 1), {});
}

// Searches every computed material that has both sheets and details. For each unused sheet it
// resets the best, runs every pass in the normal and then the turned frame with two variants,
// writes the best, reports progress and assigns repeats. The store's array receives the last order
// at the end of each material, or when a stop ends the search.
SearchOutcome Engine::run() {
    init();
    LayoutStore::Slot& slot = store_.slot(slot_);
    const int passes = PassesForLevel(settings_.CalcLevel);

    const int materials = static_cast<int>(std::min(slot.Sheets.size(), slot.Details.size()));
    for (int m = 0; m < materials; ++m) {
        const bool computed = static_cast<std::size_t>(m) < slot.Computed.size() && slot.Computed[static_cast<std::size_t>(m)];
        std::vector<List>& sheets = slot.Sheets[static_cast<std::size_t>(m)];
        if (!computed || sheets.empty() || slot.Details[static_cast<std::size_t>(m)].empty()) continue;
        loadMaterial(m);
        // joint_ is reset here once per material and carries over across that material's sheets.
        joint_ = 0;
        for (int s = 0; s < static_cast<int>(sheets.size()); ++s) {
            if (stopRequested()) {
                storeOrder(m);
                outcome_.terminated = true;
                return outcome_;
            }
            List& sheet = sheets[static_cast<std::size_t>(s)];
            if (sheet.Used) continue;
            // The first attempt that is not abandoned is kept, because any real sheet leaves less
            // than this.
            bestRemaining_ = 1e16f;
            bestCount_ = 0;
            bestSheet_ = s;
            bestTurned_ = false;
            for (int k = 0; k < 2; ++k) {
                // turnedPass_ selects the turned sort memos and, together with joint_, the
                // orientation of joint-rotation details.
                turnedPass_ = k == 1;
                if (k == 1) turnSheet(sheet);
                for (int p = 1; p <= passes; ++p) {
                    // While turned, a stop ends the search of this sheet: what
                    // was found so far is written, and the thread ends at the
                    // next sheet.
                    if (k == 1 && stopRequested()) break;
                    // In the unturned frame a stop ends the whole search at once, after saving the
                    // order.
                    if (k == 0 && stopRequested()) {
                        storeOrder(m);
                        outcome_.terminated = true;
                        return outcome_;
                    }
                    reorder(p);
                    // Checked again after reorder, before any attempt starts.
                    if (k == 0 && stopRequested()) {
                        storeOrder(m);
                        outcome_.terminated = true;
                        return outcome_;
                    }
                    for (int variant = 0; variant < 2; ++variant) {
                        if (stopRequested()) break;
                        startAttempt(sheet);
                        // In the turned frame the sheet's axes are exchanged, so bands along Y
                        // there are bands along X on the real sheet; FirstCut names the real axis.
                        switch (settings_.InitialCuts) {
                            case 1:
                                sheet.FirstCut = 'X';
                                if (sheet.Turned) layoutBandsAlongY(sheet, s, variant);
                                else layoutBandsAlongX(sheet, s, variant);
                                break;
                            case 2:
                                sheet.FirstCut = 'Y';
                                if (sheet.Turned) layoutBandsAlongX(sheet, s, variant);
                                else layoutBandsAlongY(sheet, s, variant);
                                break;
                            // The default tries both band directions, each from a fresh attempt.
                            default:
                                layoutBandsAlongX(sheet, s, variant);
                                startAttempt(sheet);
                                layoutBandsAlongY(sheet, s, variant);
                                break;
                        }
                    }
                }
                if (k == 1) unturnSheet(sheet);
            }
            // With no detail recorded nothing is written, but progress is still reported and
            // repeats are still assigned.
            if (bestCount_ > 0) writeBest(m);
            reportProgress(bestCount_);
            assignRepeats(m, bestSheet_);
        }
        // hot_ records now reflect this material's placements; their order goes to the store
        // before the next material reloads hot_.
        storeOrder(m);
    }
    return outcome_;
}

}  // namespace engine

// Works on a copy of control, so a missing generator can be filled by a local LcgRandom seeded
// with 0 without changing the caller's control. Levels from kExtendedLevel up go to the extended
// search.
SearchOutcome RunSearch(LayoutStore& store, int slot, const SearchSettings& settings, SearchControl& control) {
    LcgRandom fallback(0);
    SearchControl local = control;
    if (!local.random) local.random = &fallback;
    if (settings.CalcLevel >= kExtendedLevel) return extended::RunExtendedSearch(store, slot, settings, local);
    engine::Engine engine(store, slot, settings, local);
    return engine.run();
}

// Mirrors PosY of the placed details of computed materials within the usable height between TT and
// Y − TB. Example: sheet Y 1000, TT 10 and TB 10 move a detail 200 high from PosY 10 to 1000 − 10
// − 0 − 200 = 790.
void MirrorBottomUp(LayoutStore& store, int slot) {
    LayoutStore::Slot& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Details.size() && m < s.Sheets.size(); ++m) {
        if (m >= s.Computed.size() || !s.Computed[m]) continue;
        const std::vector<List>& sheets = s.Sheets[m];
        for (Detail& d : s.Details[m]) {
            if (!d.Placed || d.SheetIndex < 0 || static_cast<std::size_t>(d.SheetIndex) >= sheets.size()) continue;
            const List& sheet = sheets[static_cast<std::size_t>(d.SheetIndex)];
            // A repeat's details have no positions of their own (-1) to mirror.
            if (sheet.RepeatOf >= 0) continue;
            // e is the detail's height on the sheet, which is its X when rotated.
            const float e = d.Rotated ? d.X : d.Y;
            d.PosY = sheet.Y - sheet.TB - (d.PosY - sheet.TT) - e;
        }
    }
}

}  // namespace kalvex

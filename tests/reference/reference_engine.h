/*
 * Lays details onto each unused sheet of every computed material using guillotine bands, then
 * writes the best layout back into the store. For each sheet, run() tries P detail orders (sorted
 * or random), both sheet orientations and two fill variants. Each attempt starts from an empty
 * work list and fills it through LayoutBandsAlongX or LayoutBandsAlongY, which pick details with
 * FindBestFit, size strips with ChooseExtent and fill side spaces through FillRows, FillColumns
 * and FillRuns. KeepIfBetter keeps the attempt with the least remaining area in best_. writeBest
 * turns it into placements, and AssignRepeats marks matching unused sheets as copies. mat_, kerf_,
 * joint_ and turnedPass_ are set by run() before any placement call reads them.
 */
#pragma once
// A plain, literal rendering of the layout search, written for clarity from
// the algorithm's description and used only to check the engine: the same
// layouts must come out of both. Nothing here is tuned for speed.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/common/rounding.h"
#include "core/engine/random.h"
#include "core/engine/records.h"
#include "core/engine/store.h"

namespace kalvex::reference {

// One recorded placement, with x and y in the current sheet orientation. Id -1 marks a free entry,
// and entries fill front to back, so the first -1 ends the list.
struct WorkEntry {
    std::int32_t Id = -1;
    float x = -1, y = -1;
    std::uint8_t rotated = 0;
};

// w and h are the detail's extent as placed, swapped when rotated. pos is its index in details()
// at the time of the call.
struct FitResult {
    bool found = false;
    float w = 0, h = 0;
    bool rotated = false;
    int pos = -1;
};

// CalcLevel sets how many orders run() tries: 0 gives 7, 1 gives 50, anything else 150.
// InitialCuts 0 tries both band directions, 1 cuts along X first and any other value along Y.
// AssignRepeats counts NC values 0..DetailKinds.
struct ReferenceSettings {
    int CalcLevel = 0;
    int InitialCuts = 0;
    float MinRest = 0;
    int DetailKinds = 0;
};

class ReferenceEngine {
public:
    // Capacity of each attempt; using the last entry sets full_, which stops every placement loop.
    static constexpr int kEntries = 5000;

    ReferenceEngine(LayoutStore& store, int slot, ReferenceSettings settings, RandomSource& random)
        : store_(store), slot_(slot), settings_(settings), random_(random) {
        work_.assign(kEntries, WorkEntry{});
        best_.assign(kEntries, WorkEntry{});
    }

    // attempts grows by one per emptyWorkList call. progress grows per sheet handled and per
    // repeat sheet assigned. terminated is polled by run().
    std::int64_t attempts = 0;
    int progress = 0;
    std::function<bool()> terminated = [] { return false; };

    // ---- detail sort ------------------------------------------------------
    static double key(const Detail& d, int k) {
        // Key 0 is X, 1 is Y, 3 is NC and 5 is Area; any other key gives 0 for every detail.
        switch (k) {
            case 0: return d.X;
            case 1: return d.Y;
            case 3: return d.NC;
            case 5: return d.Area;
            default: return 0;
        }
    }
    // Ascending quicksort over the inclusive range [lo, hi]. Details with equal keys may change
    // order, so the result depends on the order left by the previous reorder.
    static void sort(std::vector<Detail>& a, int lo, int hi, int k) {
        int i = lo, j = hi;
        const double pivot = key(a[(lo + hi) / 2], k);
        do {
            while (key(a[i], k) < pivot) ++i;
            while (key(a[j], k) > pivot) --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j) sort(a, lo, j, k);
        if (i < hi) sort(a, i, hi, k);
    }

    // ---- guillotine placement ----------------------------------------------
    std::vector<Detail>& details() { return store_.Details(slot_)[mat_]; }

    // Stops at the first free entry, since entries are filled front to back. This keeps a detail
    // already recorded in the current attempt from being picked again.
    bool InWorkList(std::int32_t id) const {
        for (int e = 0; e < kEntries; ++e) {
            if (work_[e].Id == -1) return false;
            if (work_[e].Id == id) return true;
        }
        return false;
    }

    // A leftover is acceptable when it is at least minRest_ or rounds to zero. With minRest_ 10,
    // leftovers 0 and 12 pass and 5 fails.
    bool badLeftover(float L) const {
        const bool acceptable = L >= minRest_ || roundTo(L, 3) == 0;
        return !acceptable;
    }

    // Scans [first, last], skipping placed or already recorded details, and keeps the fitting
    // detail with the lowest score, so the largest area wins and ties keep the lower index.
    // Rotation 0 allows only the given orientation. Rotation 1 tries unrotated first and rotated
    // otherwise. Rotation 2 shares one orientation held in joint_.
    FitResult FindBestFit(int first, int last, float W, float H) {
        float best = W * H;
        FitResult result;
        std::vector<Detail>& d = details();
        for (int i = first; i <= last; ++i) {
            if (d[i].Placed || InWorkList(d[i].Id)) continue;
            bool candidate = false, rotated = false;
            const bool fitsUnrotated = d[i].Y <= H && d[i].X <= W;
            const bool fitsRotated = d[i].Y <= W && d[i].X <= H;
            // Free area left in W by H. Because it must be strictly below the starting W*H, a
            // detail with zero area is never chosen.
            const float score = W * H - d[i].Area;
            if (d[i].Rotation == 0) {
                candidate = fitsUnrotated;
            } else if (d[i].Rotation == 1) {
                if (H < d[i].Y || W < d[i].X) {
                    if (fitsRotated) {
                        candidate = true;
                        rotated = true;
                    }
                } else {
                    candidate = true;
                }
            } else if (d[i].Rotation == 2) {
                // joint_ is reset only per material. The first Rotation-2 detail that fits
                // therefore fixes the orientation of all later ones and is returned at once
                // without comparing others.
                if (joint_ == 0) {
                    if (fitsUnrotated && score < best) {
                        joint_ = 1;
                        return FitResult{true, d[i].X, d[i].Y, false, i};
                    }
                    if (!fitsUnrotated && fitsRotated && score < best) {
                        joint_ = 2;
                        return FitResult{true, d[i].Y, d[i].X, true, i};
                    }
                } else {
                    bool unrotated = joint_ == 1;
                    // Rotation-2 details keep their X and Y when the sheet is turned, so inverting
                    // the flag keeps the same orientation relative to the sheet.
                    if (turnedPass_) unrotated = !unrotated;
                    if (unrotated) {
                        candidate = fitsUnrotated;
                    } else {
                        candidate = fitsRotated;
                        rotated = true;
                    }
                }
            }
            if (candidate && score < best) {
                best = score;
                if (rotated) result = FitResult{true, d[i].Y, d[i].X, true, i};
                else result = FitResult{true, d[i].X, d[i].Y, false, i};
            }
        }
        return result;
    }

    // Sizes a strip. If any other detail, tested one index at a time, still fits past this one
    // plus the kerf, the strip is just h (dir 1) or w (dir 0); otherwise it takes all of H or W.
    // For example, with H 1000, h 300 and kerf 4, a detail fitting W by 696 gives 300, and none
    // gives 1000. Through FindBestFit this call may also set joint_.
    float ChooseExtent(int excluded, int dir, float w, float h, float W, float H) {
        const int n = static_cast<int>(details().size());
        for (int j = 0; j < n; ++j) {
            if (j == excluded) continue;
            if (dir == 1 && FindBestFit(j, j, W, H - h - kerf_).found) return h;
            if (dir == 0 && FindBestFit(j, j, W - w - kerf_, H).found) return w;
        }
        return dir == 1 ? H : W;
    }

    // Appends to the first free entry and subtracts the detail's area from remaining_.
    void RecordPlacement(const Detail& d, bool rotated, float x, float y) {
        for (int e = 0; e < kEntries; ++e) {
            if (work_[e].Id == -1) {
                work_[e] = WorkEntry{d.Id, x, y, static_cast<std::uint8_t>(rotated)};
                remaining_ = remaining_ - d.Area;
                if (e == kEntries - 1) full_ = true;
                return;
            }
        }
    }

    // Uses > rather than >=, so a later attempt with equal remaining area replaces the kept one.
    void KeepIfBetter(int sheet, bool turned) {
        if (remaining_ > bestRemaining_) return;
        best_ = work_;
        bestRemaining_ = remaining_;
        bestSheet_ = sheet;
        bestTurned_ = turned;
    }

    bool available(int i) { return !details()[i].Placed && !InWorkList(details()[i].Id); }

    // Stacks horizontal bands upward. Each band starts with the next available detail at x 0 and
    // has height S. The rest of the band is filled to the right with best-fitting details, each in
    // a column of width T. The space above each of these is filled by FillColumns (variant 0) or
    // FillRows (variant 1), then by FillRuns. The result is offered to KeepIfBetter even when
    // nothing was placed.
    void LayoutBandsAlongX(const List& sheet, int s, int variant) {
        const int last = static_cast<int>(details().size()) - 1;
        float A = sheet.UX, Bfree = sheet.UY, bandY = 0;
        for (int i = 0; i <= last && !full_; ++i) {
            if (!available(i)) continue;
            FitResult f = FindBestFit(i, i, A, Bfree);
            if (!f.found) continue;
            float S = ChooseExtent(i, 1, f.w, f.h, A, Bfree);
            // A bad leftover ends the whole attempt, not only this band.
            if (badLeftover(S - f.h) || badLeftover(A - f.w)) break;
            RecordPlacement(details()[i], f.rotated, 0, bandY);
            float cursor = f.w + kerf_;
            while (A - cursor > 0 && !full_) {
                FitResult g = FindBestFit(0, last, A - cursor, S);
                if (!g.found) break;
                float T = ChooseExtent(g.pos, 0, g.w, g.h, A - cursor, S);
                if (badLeftover(T - g.w) || badLeftover(S - g.h)) break;
                RecordPlacement(details()[g.pos], g.rotated, cursor, bandY);
                // The space above g within its column is T wide and S - g.h - kerf high, starting
                // just above g.
                if (variant == 0) FillRuns(FillColumns(T, S - g.h - kerf_, cursor, bandY + g.h + kerf_), 0);
                else FillRuns(FillRows(T, S - g.h - kerf_, cursor, bandY + g.h + kerf_), 1);
                cursor = cursor + T + kerf_;
            }
            Bfree = Bfree - (S + kerf_);
            bandY = bandY + S + kerf_;
        }
        KeepIfBetter(s, sheet.Turned != 0);
    }

    // Mirror of LayoutBandsAlongX with vertical bands advancing along x. The variant pairs each
    // band with the opposite filler.
    void LayoutBandsAlongY(const List& sheet, int s, int variant) {
        const int last = static_cast<int>(details().size()) - 1;
        float Afree = sheet.UX, B = sheet.UY, bandX = 0;
        for (int i = 0; i <= last && !full_; ++i) {
            if (!available(i)) continue;
            FitResult f = FindBestFit(i, i, Afree, B);
            if (!f.found) continue;
            float S = ChooseExtent(i, 0, f.w, f.h, Afree, B);
            if (badLeftover(S - f.w) || badLeftover(B - f.h)) break;
            RecordPlacement(details()[i], f.rotated, bandX, 0);
            float cursor = f.h + kerf_;
            while (B - cursor > 0 && !full_) {
                FitResult g = FindBestFit(0, last, S, B - cursor);
                if (!g.found) break;
                float T = ChooseExtent(g.pos, 1, g.w, g.h, S, B - cursor);
                if (badLeftover(T - g.h) || badLeftover(S - g.w)) break;
                RecordPlacement(details()[g.pos], g.rotated, bandX, cursor);
                if (variant == 0) FillRuns(FillRows(S - g.w - kerf_, T, bandX + g.w + kerf_, cursor), 1);
                else FillRuns(FillColumns(S - g.w - kerf_, T, bandX + g.w + kerf_, cursor), 0);
                cursor = cursor + T + kerf_;
            }
            Afree = Afree - (S + kerf_);
            bandX = bandX + S + kerf_;
        }
        KeepIfBetter(s, sheet.Turned != 0);
    }

    // Free rectangle left beside a detail placed by FillRows or FillColumns, later filled by
    // FillRuns.
    struct Piece {
        float x, y, w, h;
    };

    // Stacks rows upward inside W by H from (x0, y0). Each row holds one detail at its left edge
    // and is R high, and the strip to its right becomes a piece. Returns the number of pieces.
    // pieces_ is cleared first, so FillRuns must consume them before the next fill call.
    int FillRows(float W, float H, float x0, float y0) {
        pieces_.clear();
        int n = 0;
        const int last = static_cast<int>(details().size()) - 1;
        for (int i = 0; i <= last && !full_; ++i) {
            if (!available(i)) continue;
            FitResult f = FindBestFit(i, i, W, H);
            if (!f.found) continue;
            float R = ChooseExtent(i, 1, f.w, f.h, W, H);
            // Returns early but keeps the pieces made so far.
            if (badLeftover(R - f.h) || badLeftover(W - f.w)) return n;
            RecordPlacement(details()[i], f.rotated, x0, y0);
            pieces_.push_back(Piece{x0 + f.w + kerf_, y0, W - f.w - kerf_, R});
            ++n;
            H = H - (R + kerf_);
            y0 = y0 + R + kerf_;
        }
        return n;
    }

    // Column counterpart of FillRows: columns advance along x, and the piece above each detail is
    // C wide.
    int FillColumns(float W, float H, float x0, float y0) {
        pieces_.clear();
        int n = 0;
        const int last = static_cast<int>(details().size()) - 1;
        for (int i = 0; i <= last && !full_; ++i) {
            if (!available(i)) continue;
            FitResult f = FindBestFit(i, i, W, H);
            if (!f.found) continue;
            float C = ChooseExtent(i, 0, f.w, f.h, W, H);
            if (badLeftover(C - f.w) || badLeftover(H - f.h)) return n;
            RecordPlacement(details()[i], f.rotated, x0, y0);
            pieces_.push_back(Piece{x0, y0 + f.h + kerf_, C, H - f.h - kerf_});
            ++n;
            W = W - (C + kerf_);
            x0 = x0 + C + kerf_;
        }
        return n;
    }

    // Fills the first n pieces with runs of best-fitting details, along x for dir 1 and along y
    // for dir 0, until nothing fits. A bad leftover abandons all remaining pieces.
    void FillRuns(int n, int dir) {
        const int last = static_cast<int>(details().size()) - 1;
        for (int k = 0; k < n && !full_; ++k) {
            float x = pieces_[k].x, y = pieces_[k].y;
            // Each piece is shrunk by minRest_ on both sides first: a 500 by 300 piece with
            // minRest_ 20 becomes 480 by 280.
            float W = pieces_[k].w - minRest_, H = pieces_[k].h - minRest_;
            if (!(W > 0 && H > 0 && x > 0 && y > 0)) continue;
            while (!full_) {
                FitResult f = FindBestFit(0, last, W, H);
                if (!f.found) break;
                if (badLeftover(W - f.w) || badLeftover(H - f.h)) return;
                RecordPlacement(details()[f.pos], f.rotated, x, y);
                if (dir == 1) {
                    W = W - (f.w + kerf_);
                    x = x + f.w + kerf_;
                } else {
                    H = H - (f.h + kerf_);
                    y = y + f.h + kerf_;
                }
            }
        }
    }

    // ---- search driver -------------------------------------------------------
    void TurnSheet(List& sheet) {
        // Swaps the sheet's sides and the X and Y of unplaced Rotation-0 details, so the same band
        // code lays out along the other axis. The Turned flag makes a repeated call do nothing.
        if (sheet.Turned) return;
        std::swap(sheet.UX, sheet.UY);
        sheet.Turned = 1;
        for (Detail& d : details())
            if (!d.Placed && d.Rotation == 0) std::swap(d.X, d.Y);
    }
    // Undoes TurnSheet. It must run before writeBest, which expects unturned detail sizes.
    void UnturnSheet(List& sheet) {
        if (!sheet.Turned) return;
        std::swap(sheet.UX, sheet.UY);
        sheet.Turned = 0;
        for (Detail& d : details())
            if (!d.Placed && d.Rotation == 0) std::swap(d.X, d.Y);
    }

    // Each attempt starts empty, with remaining_ equal to the whole sheet area.
    void emptyWorkList(const List& sheet) {
        for (WorkEntry& e : work_) e = WorkEntry{};
        remaining_ = sheet.Area;
        full_ = false;
        ++attempts;
    }

    // For p 1 to 7, sorts by X, X descending, Y, Y descending, Area, Area descending, then NC.
    // Beyond 7 it draws a random permutation, redrawing any index already taken. Details move in
    // place, so indexes change between attempts.
    void reorder(int p) {
        std::vector<Detail>& d = details();
        const int n = static_cast<int>(d.size());
        if (p <= 7) {
            const int keys[7] = {0, 0, 1, 1, 5, 5, 3};
            sort(d, 0, n - 1, keys[p - 1]);
            if (p == 2 || p == 4 || p == 6) std::reverse(d.begin(), d.end());
            return;
        }
        std::vector<bool> taken(n, false);
        std::vector<Detail> permuted;
        for (int pos = 0; pos < n; ++pos) {
            int r = random_.Random(n);
            while (taken[r]) r = random_.Random(n);
            taken[r] = true;
            permuted.push_back(d[r]);
        }
        d = permuted;
    }

    // Writes the kept attempt to sheet bestSheet_: waste, detail count, used with one copy. Each
    // unplaced detail whose Id is in best_ gets this sheet and a position offset by the TL and TT
    // margins.
    void writeBest() {
        int n = 0;
        while (n < kEntries && best_[n].Id != -1) ++n;
        List& sheet = store_.Sheets(slot_)[mat_][bestSheet_];
        sheet.WasteArea = bestRemaining_;
        sheet.DetailCount = static_cast<std::uint16_t>(n);
        sheet.Used = 1;
        sheet.Copies = 1;
        for (Detail& d : details()) {
            if (d.Placed) continue;
            for (int e = 0; e < n; ++e) {
                if (best_[e].Id != d.Id) continue;
                d.SheetIndex = bestSheet_;
                d.Placed = 1;
                // A turned attempt's x and y are swapped back, and rotatable details get the
                // inverted rotated flag.
                if (bestTurned_) {
                    if (d.Rotation != 0) d.Rotated = best_[e].rotated ? 0 : 1;
                    d.PosX = best_[e].y + sheet.TL;
                    d.PosY = best_[e].x + sheet.TT;
                } else {
                    if (d.Rotation != 0) d.Rotated = best_[e].rotated;
                    d.PosX = best_[e].x + sheet.TL;
                    d.PosY = best_[e].y + sheet.TT;
                }
                break;
            }
        }
    }

    // Counts, per NC kind, the details on sheet a. Each other unused sheet with the same NC
    // becomes a copy of a while the unplaced stock still covers every count. The first matching
    // unplaced details are assigned to the copy without positions. free is recounted per sheet, so
    // earlier copies use up the stock.
    void AssignRepeats(int a) {
        std::vector<List>& sheets = store_.Sheets(slot_)[mat_];
        std::vector<Detail>& d = details();
        const int kinds = settings_.DetailKinds;
        std::vector<int> onA(kinds + 1, 0);
        for (const Detail& x : d)
            if (x.Placed && x.SheetIndex == a) ++onA[x.NC];
        for (int i = 0; i < static_cast<int>(sheets.size()); ++i) {
            if (i == a || sheets[i].NC != sheets[a].NC || sheets[i].Used) continue;
            std::vector<int> free(kinds + 1, 0);
            for (const Detail& x : d)
                if (!x.Placed) ++free[x.NC];
            bool ok = true;
            for (int k = 0; k <= kinds; ++k)
                if (free[k] < onA[k]) ok = false;
            if (!ok) continue;
            for (int k = 0; k <= kinds; ++k) {
                int given = 0;
                for (Detail& x : d) {
                    if (given == onA[k]) break;
                    if (!x.Placed && x.NC == k) {
                        x.SheetIndex = i;
                        x.Placed = 1;
                        ++given;
                    }
                }
            }
            sheets[i].Used = 1;
            sheets[i].RepeatOf = a;
            sheets[a].Copies += 1;
            ++progress;
        }
    }

    // Sheets are handled in order, and each one is finished, including its repeats, before the
    // next is tried.
    void run() {
        const int P = settings_.CalcLevel == 0 ? 7 : settings_.CalcLevel == 1 ? 50 : 150;
        minRest_ = settings_.MinRest;
        LayoutStore::Slot& slot = store_.slot(slot_);
        for (mat_ = 0; mat_ < static_cast<int>(slot.Sheets.size()); ++mat_) {
            std::vector<List>& sheets = slot.Sheets[mat_];
            if (!slot.Computed[mat_] || sheets.empty() || details().empty()) continue;
            kerf_ = store_.MaterialKerf[mat_];
            joint_ = 0;
            for (int s = 0; s < static_cast<int>(sheets.size()); ++s) {
                if (terminated()) return;
                List& sheet = sheets[s];
                if (sheet.Used) continue;
                bestRemaining_ = 1e16f;
                for (WorkEntry& e : best_) e = WorkEntry{};
                bestSheet_ = s;
                for (int k = 0; k < 2; ++k) {
                    turnedPass_ = k == 1;
                    if (k == 1) TurnSheet(sheet);
                    for (int p = 1; p <= P; ++p) {
                        // Returns only during the unturned pass, so a turned sheet and its swapped
                        // details are always restored by UnturnSheet.
                        if (terminated() && k == 0) return;
                        reorder(p);
                        if (terminated() && k == 0) return;
                        for (int variant = 0; variant < 2; ++variant) {
                            emptyWorkList(sheet);
                            // With both directions tried, each direction starts from its own empty
                            // list.
                            if (settings_.InitialCuts == 0) {
                                LayoutBandsAlongX(sheet, s, variant);
                                emptyWorkList(sheet);
                                LayoutBandsAlongY(sheet, s, variant);
                            } else if (settings_.InitialCuts == 1) {
                                sheet.FirstCut = 'X';
                                // On a turned sheet, bands along Y are bands along X of the real
                                // sheet, so FirstCut still holds.
                                if (sheet.Turned) LayoutBandsAlongY(sheet, s, variant);
                                else LayoutBandsAlongX(sheet, s, variant);
                            } else {
                                sheet.FirstCut = 'Y';
                                if (sheet.Turned) LayoutBandsAlongX(sheet, s, variant);
                                else LayoutBandsAlongY(sheet, s, variant);
                            }
                        }
                    }
                    if (k == 1) UnturnSheet(sheet);
                }
                // Writes only when the kept attempt recorded at least one detail.
                if (best_[0].Id != -1) writeBest();
                ++progress;
                AssignRepeats(bestSheet_);
            }
        }
    }

    // Moves positions to a bottom origin by flipping PosY within the usable height. With sheet Y
    // 2000, TT and TB 10, and a 300 high detail at PosY 10, the new PosY is 2000 - 10 - 0 - 300 =
    // 1690.
    void mirrorBottomUp() {
        LayoutStore::Slot& slot = store_.slot(slot_);
        for (std::size_t m = 0; m < slot.Details.size(); ++m) {
            if (!slot.Computed[m]) continue;
            for (Detail& d : slot.Details[m]) {
                if (!d.Placed) continue;
                const List& sheet = slot.Sheets[m][d.SheetIndex];
                if (sheet.RepeatOf >= 0) continue;  // no positions of their own
                // Height of the detail as it lies on the sheet.
                const float e = d.Rotated ? d.X : d.Y;
                d.PosY = sheet.Y - sheet.TB - (d.PosY - sheet.TT) - e;
            }
        }
    }

private:
    LayoutStore& store_;
    int slot_;
    ReferenceSettings settings_;
    RandomSource& random_;
    // Index of the material being laid out; details() reads through it.
    int mat_ = 0;
    float kerf_ = 0, minRest_ = 0;
    // 0 means no Rotation-2 orientation is chosen yet, 1 unrotated and 2 rotated.
    int joint_ = 0;
    bool turnedPass_ = false;
    bool full_ = false;  // 5000 entries used: nothing more can be recorded
    // work_ is the current attempt and best_ the best one kept for the current sheet, each
    // kEntries long.
    std::vector<WorkEntry> work_, best_;
    // remaining_ is the sheet area minus recorded detail area. bestRemaining_ starts at 1e16 per
    // sheet so the first attempt is always kept.
    float remaining_ = 0, bestRemaining_ = 0;
    int bestSheet_ = 0;
    bool bestTurned_ = false;
    std::vector<Piece> pieces_;
};

}  // namespace kalvex::reference

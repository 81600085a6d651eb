/*
 * Keeps the combo list of earlier layouts in step with the store's slots, and folds sheets with
 * identical contents into a master with repeats, and back again. AddHistoryEntry and
 * PickHistoryItem map combo items to slot indices. SheetSignature counts placed details per
 * number: GroupRepeats and UngroupAllSheets compare these counts, while GroupAllSheets builds the
 * same comparison from one sorted pass. Both directions also rewrite the slot's rests, so that a
 * master's rests count the pieces of its repeats. DetailPlacementRows sorts each material's
 * details by NC and sums every run of equal NC into one row. Grouping, ungrouping and the
 * placement list leave a slot alone while slotBusy says a calculation is filling it.
 */
#include "core/diagrams/history.h"

#include <algorithm>
#include <exception>
#include <map>

#include "core/diagrams/text_helpers.h"
#include "core/engine/detail_sort.h"
#include "core/engine/slot_materials.h"

namespace kalvex {

void AddHistoryEntry(LayoutHistory& history, int slot, const std::string& text) {
    // At the last slot nothing is appended. Selected becomes the last item, capped at 99: with 100
    // items it is 99, with 40 items it is 39. An empty list leaves selected as it was.
    if (slot >= LayoutStore::kLastSlot) {
        // The list keeps its hundred items; the edit field names the new layout.
        if (!history.items.empty()) history.selected = std::min<int>(99, int(history.items.size()) - 1);
        history.editText = text;
        return;
    }
    history.items.push_back(text);
    // The push makes the upper bound at least 0, so the clamp always lands on an item. A slot past
    // the list's end selects the last item: slot 5 with three items selects 2.
    history.selected = std::clamp(slot, 0, int(history.items.size()) - 1);
    history.editText = text;
}

bool PickHistoryItem(const LayoutHistory& history, LayoutStore& store) {
    // The selected index is checked against the list before it is used as a slot index.
    if (history.selected < 0 || history.selected >= int(history.items.size())) return false;
    if (store.calculating()) return false;  // the shown slot changes when it ends
    // Released slots keep their item in the list, but picking that item does nothing.
    if (store.slot(history.selected).Released) return false;
    store.ShownSlot = history.selected;
    return true;
}

// Only records with Placed == 1 on `sheet` count. Numbers outside 1..detailKinds are ignored, and
// a negative detailKinds gives an empty vector. For example, detailKinds 3 and a sheet holding
// numbers 1, 1 and 3 gives {2, 0, 1}.
std::vector<std::int32_t> SheetSignature(const std::vector<Detail>& details, int sheet, int detailKinds) {
    std::vector<std::int32_t> counts(std::size_t(std::max(detailKinds, 0)), 0);
    for (const Detail& d : details) {
        if (d.Placed != 1 || d.SheetIndex != sheet) continue;
        if (d.NC >= 1 && int(d.NC) <= detailKinds) ++counts[d.NC - 1u];
    }
    return counts;
}

namespace {

// A material index past the end of Computed counts as not calculated.
bool calculated(const LayoutStore::Slot& s, std::size_t m) { return m < s.Computed.size() && s.Computed[m]; }

}  // namespace

void GroupRepeats(LayoutStore& store, int slot, int material, int sheet, int detailKinds) {
    LayoutStore::Slot& s = store.slot(slot);
    // An out-of-range material or sheet returns without changing anything.
    if (material < 0 || std::size_t(material) >= s.Sheets.size()) return;
    auto& sheets = s.Sheets[std::size_t(material)];
    if (sheet < 0 || std::size_t(sheet) >= sheets.size()) return;
    // A material without a detail array compares all-zero signatures, so every sheet from the same
    // row matches the master.
    static const std::vector<Detail> none;
    const auto& details = std::size_t(material) < s.Details.size() ? s.Details[std::size_t(material)] : none;

    const auto master = SheetSignature(details, sheet, detailKinds);
    for (std::size_t j = 0; j < sheets.size(); ++j) {
        if (int(j) == sheet) continue;
        List& other = sheets[j];
        // A sheet that already repeats a master is counted in that master's
        // Copies; taking it again would count it twice.
        if (other.NC != sheets[std::size_t(sheet)].NC || other.Used != 1 || other.RepeatOf >= 0) continue;
        if (SheetSignature(details, int(j), detailKinds) != master) continue;
        other.Used = 1;
        other.RepeatOf = sheet;
        // A DetailCount of 0 marks a sheet with no layout of its own. GroupAllSheets never takes
        // such a sheet as a master.
        other.DetailCount = 0;
        other.Copies = 0;
        sheets[std::size_t(sheet)].Copies += 1;
        // The walk runs from the back, so an erase only shifts rests that were already visited.
        // Every repeat found adds one piece to each of the master's rests.
        for (std::size_t r = s.Rests.size(); r-- > 0;) {
            RestM& rest = s.Rests[r];
            if (rest.MatIndex != material) continue;
            if (rest.SheetIndex == sheet)
                rest.Pieces += 1;
            else if (rest.SheetIndex == int(j))
                s.Rests.erase(s.Rests.begin() + std::ptrdiff_t(r));
        }
    }
}

void GroupAllSheets(LayoutStore& store, int slot, int detailKinds) {
    // Nothing is grouped while a calculation fills this slot.
    if (store.slotBusy(slot)) return;
    LayoutStore::Slot& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        if (!calculated(s, m) || s.Sheets[m].empty()) continue;
        auto& sheets = s.Sheets[m];
        static const std::vector<Detail> none;
        const auto& details = m < s.Details.size() ? s.Details[m] : none;

        // One pass over the details gives every sheet its signature as sorted
        // (number, count) pairs; equal row and signature put sheets in one
        // group, so the work no longer grows with sheets times details.
        std::vector<std::pair<int, std::int32_t>> placed;  // (sheet, detail number)
        // Details whose sheet index or number is out of range are left out. A sheet with no such
        // details gets an empty signature.
        for (const Detail& d : details)
            if (d.Placed == 1 && d.SheetIndex >= 0 && std::size_t(d.SheetIndex) < sheets.size() && d.NC >= 1 &&
                int(d.NC) <= detailKinds)
                placed.emplace_back(d.SheetIndex, std::int32_t(d.NC));
        // Sorting by (sheet, number) makes each sheet's numbers contiguous and ascending. The loop
        // below then run-length encodes them: sheet 2 holding numbers 3, 1 and 3 gets {(1,1),
        // (3,2)}.
        std::sort(placed.begin(), placed.end());
        using Signature = std::vector<std::pair<std::int32_t, std::int32_t>>;
        std::vector<Signature> signatures(sheets.size());
        for (const auto& [sheet, nc] : placed) {
            Signature& sig = signatures[std::size_t(sheet)];
            if (!sig.empty() && sig.back().first == nc) ++sig.back().second;
            else sig.emplace_back(nc, 1);
        }
        // The key is the sheet's table row (NC) together with its signature. Members are pushed in
        // ascending sheet order, which gives the masters their order.
        std::map<std::pair<std::int32_t, Signature>, std::vector<std::size_t>> groups;
        for (std::size_t j = 0; j < sheets.size(); ++j)
            groups[{sheets[j].NC, std::move(signatures[j])}].push_back(j);

        // Sheets in order, as masters: the first sheet of a group with a
        // layout of its own takes every other used sheet of the group.
        std::vector<int> repeatsOf(sheets.size(), 0);
        // repeatsOf and grouped count only sheets made repeats by this call. Sheets that were
        // repeats before keep their rests and pieces as they are.
        std::vector<char> grouped(sheets.size(), 0);  // a repeat since this call
        for (auto& [key, members] : groups)
            for (const std::size_t master : members) {
                // A member turned into a repeat earlier in this loop now has RepeatOf set, so it
                // cannot become a master later.
                if (sheets[master].DetailCount == 0 || sheets[master].RepeatOf != -1) continue;
                for (const std::size_t j : members) {
                    List& other = sheets[j];
                    if (j == master || other.Used != 1 || other.RepeatOf >= 0) continue;
                    other.RepeatOf = int(master);
                    other.DetailCount = 0;
                    other.Copies = 0;
                    sheets[master].Copies += 1;
                    ++repeatsOf[master];
                    grouped[j] = 1;
                }
            }
        // A master's rests count one piece more per repeat; the repeats' own go.
        std::size_t kept = 0;
        // This compacts the rests in place and keeps their order. Rests of new repeats are
        // dropped, and a master's rests add one piece per new repeat: with two new repeats, Pieces
        // goes from 1 to 3.
        for (std::size_t r = 0; r < s.Rests.size(); ++r) {
            RestM& rest = s.Rests[r];
            const bool here = rest.MatIndex == int(m) && rest.SheetIndex >= 0 &&
                              std::size_t(rest.SheetIndex) < sheets.size();
            if (here && grouped[std::size_t(rest.SheetIndex)]) continue;
            if (here) rest.Pieces += repeatsOf[std::size_t(rest.SheetIndex)];
            if (kept != r) s.Rests[kept] = std::move(rest);
            ++kept;
        }
        s.Rests.resize(kept);
    }
}

void UngroupAllSheets(LayoutStore& store, int slot, int detailKinds, RandomSource& random) {
    // Nothing is ungrouped while a calculation fills this slot.
    if (store.slotBusy(slot)) return;
    LayoutStore::Slot& s = store.slot(slot);
    for (std::size_t m = 0; m < s.Sheets.size(); ++m) {
        // A material without a detail array has no positions to copy and is skipped.
        if (!calculated(s, m) || s.Sheets[m].empty() || m >= s.Details.size()) continue;
        auto& sheets = s.Sheets[m];
        auto& details = s.Details[m];
        const int material = int(m);
        for (std::size_t j = 0; j < sheets.size(); ++j) {
            // A sheet whose Copies is at most 1 is treated as having no repeats.
            if (sheets[j].Copies <= 1) continue;
            const int master = int(j);
            // The pattern is a copy of the master's placed details, because the records in
            // `details` are overwritten below.
            std::vector<Detail> pattern;
            for (const Detail& d : details)
                if (d.Placed == 1 && d.SheetIndex == master) pattern.push_back(d);
            const auto signature = SheetSignature(pattern, master, detailKinds);

            for (std::size_t l = 0; l < sheets.size(); ++l) {
                // Only used repeats of this master whose own counts match the master's get its
                // layout.
                if (l == j || sheets[l].RepeatOf != master || sheets[l].Used != 1) continue;
                if (SheetSignature(details, int(l), detailKinds) != signature) continue;
                std::vector<bool> taken(pattern.size(), false);
                // Each detail of the repeat takes the first unused pattern record with the same
                // number. The signatures match, so every detail finds one. Only Id and SheetIndex
                // keep the repeat's values.
                for (Detail& d : details) {
                    if (d.Placed != 1 || d.SheetIndex != int(l)) continue;
                    for (std::size_t t = 0; t < pattern.size(); ++t) {
                        if (taken[t] || pattern[t].NC != d.NC) continue;
                        const std::int32_t id = d.Id;
                        d = pattern[t];
                        d.Id = id;
                        d.SheetIndex = int(l);
                        taken[t] = true;
                        break;
                    }
                }
                // The count is taken before the loop, so copies pushed in this loop are not
                // visited again. The rest is copied by value because push_back may reallocate the
                // vector.
                const std::size_t restCount = s.Rests.size();
                for (std::size_t r = 0; r < restCount; ++r) {
                    const RestM rest = s.Rests[r];
                    // Only master rests with more than one piece stand for repeats. Each repeat
                    // gets one copy of each such rest, with a single piece.
                    if (rest.MatIndex != material || rest.SheetIndex != master || rest.Pieces <= 1) continue;
                    RestM copy;
                    copy.X = rest.X;
                    copy.Y = rest.Y;
                    copy.W = rest.W;
                    copy.H = rest.H;
                    copy.Area = rest.Area;
                    copy.Num = rest.Num;
                    copy.MatIndex = rest.MatIndex;
                    copy.SheetIndex = int(l);
                    copy.Pieces = 1;
                    copy.Number = 1 + random.Random(214748364);
                    copy.Name = "R" + std::to_string(1 + random.Random(9000));
                    // The master's stock row already counts this piece.
                    copy.StockId = rest.StockId;
                    s.Rests.push_back(std::move(copy));
                }
                // The repeat keeps its cut list and its SheetId, so cut lengths
                // computed for it still reach its own diagram.
                List copy = sheets[j];
                copy.Cuts = std::move(sheets[l].Cuts);
                copy.SheetId = sheets[l].SheetId;
                copy.Copies = 1;
                copy.RepeatOf = -1;
                sheets[l] = std::move(copy);
            }
            // The master's pieces are reset only after every repeat has taken its copies, because
            // the check above reads Pieces > 1.
            for (RestM& rest : s.Rests)
                if (rest.MatIndex == material && rest.SheetIndex == master) rest.Pieces = 1;
            sheets[j].Copies = 1;
            sheets[j].RepeatOf = -1;
        }
    }
}

// The result is 0 for a slot without details.
int LargestDetailNumber(const LayoutStore& store, int slot) {
    int largest = 0;
    for (const auto& details : store.slot(slot).Details)
        for (const Detail& d : details) largest = std::max<int>(largest, d.NC);
    return largest;
}

std::vector<DetailPlacementRow> DetailPlacementRows(LayoutStore& store, int slot, const Catalogue& catalogue,
                                                    const Options& options) {
    std::vector<DetailPlacementRow> rows;
    // A busy slot gives an empty list.
    if (store.slotBusy(slot)) return rows;
    try {
        auto& all = store.slot(slot).Details;
        for (std::size_t m = 0; m < all.size(); ++m) {
            auto& details = all[m];
            if (details.empty()) continue;
            // The sort reorders the store's own records, not a copy.
            SortDetails(details, SortNC);
            std::size_t start = 0;
            // Each run of equal NC becomes one row. Quantity is the run's length and placed is how
            // many records in the run have Placed == 1.
            while (start < details.size()) {
                std::size_t end = start;
                int placed = 0;
                while (end < details.size() && details[end].NC == details[start].NC) {
                    if (details[end].Placed == 1) ++placed;
                    ++end;
                }
                // The run's last record supplies the material, the size and the note.
                const Detail& last = details[end - 1];
                DetailPlacementRow row;
                // The picture is the material's of now, found by its number (-1: deleted).
                row.imageIndex = CurrentCatalogueIndex(store, slot, int(m), catalogue);
                row.material = SlotMaterialName(store, slot, last.MatIndex, catalogue);
                row.NC = last.NC;
                const double scale = options.DetailLenScale;
                row.size = formatScaled(last.X, scale, options.Decimals) + " x " +
                           formatScaled(last.Y, scale, options.Decimals);
                row.quantity = int(end - start);
                row.placed = placed;
                row.note = last.Note;
                rows.push_back(std::move(row));
                start = end;
            }
        }
    } catch (const std::exception&) {
        // The list shows what was filled before the failure.
    }
    return rows;
}

}  // namespace kalvex

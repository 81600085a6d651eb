/*
 * Builds the records the editing tests start from. sheet() makes a used sheet of one material with
 * equal trims, detail() makes a detail, and placed() puts a detail at a position on a sheet.
 * store() gathers them into slot 0 of a LayoutStore, so the details must already be placed when it
 * is called, because it derives each sheet's DetailCount and WasteArea from them. ScriptedRandom
 * replays chosen draws so rest numbers and names come out as the tests expect, and byId() reads a
 * detail back from the shown slot.
 */
#pragma once
// Sheets and details built record by record for the editing tests.

#include <cstdint>
#include <deque>
#include <vector>

#include "core/engine/random.h"
#include "core/engine/store.h"

namespace kalvex::editing_test {

// Every sheet, detail and rest of the fixture carries this material number, so a test gets another
// material only by setting a different one.
inline constexpr std::int32_t kNum = 7;

// The usable size is the sheet less a trim on each side: sheet(3000, 2000, 10) gives UX 2980 and
// UY 1980. WasteArea starts as the whole Area, and store() later subtracts the placed details. A
// repeatOf of -1 keeps the sheet's own layout; any other value is the index of the sheet it
// repeats.
inline List sheet(float x, float y, float trim, std::uint16_t nc = 1, std::int32_t copies = 1,
                  std::int32_t repeatOf = -1) {
    List s;
    s.X = x;
    s.Y = y;
    s.TL = s.TT = s.TR = s.TB = trim;
    s.UX = x - 2 * trim;
    s.UY = y - 2 * trim;
    s.NC = nc;
    s.Num = kNum;
    s.Used = 1;
    s.Copies = copies;
    s.RepeatOf = repeatOf;
    s.Area = x * y;
    s.WasteArea = s.Area;
    s.Pr = 'L';
    return s;
}

// rule is stored unchanged as Rotation; the turning tests use 0, 1 and 2 as turn rules.
inline Detail detail(std::int32_t id, std::uint16_t nc, float x, float y, int rule = 0) {
    Detail d;
    d.Id = id;
    d.NC = nc;
    d.Num = kNum;
    d.X = x;
    d.Y = y;
    d.Area = x * y;
    d.Rotation = std::uint8_t(rule);
    return d;
}

inline Detail placed(Detail d, int sheetIndex, float posX, float posY) {
    d.Placed = 1;
    d.SheetIndex = sheetIndex;
    d.PosX = posX;
    d.PosY = posY;
    return d;
}

// One material (index 0) in slot 0. Sheet counts and waste follow the
// details placed on sheets that carry their own layout.
inline LayoutStore store(std::vector<List> sheets, std::vector<Detail> details, float kerf = 4) {
    LayoutStore st;
    auto& s = st.slot(0);
    for (auto& d : details) {
        // Details on a repeat sheet are skipped: only a sheet with RepeatOf below 0 gains
        // DetailCount and loses the detail's Area from its WasteArea.
        if (d.Placed && d.SheetIndex >= 0 && sheets[std::size_t(d.SheetIndex)].RepeatOf < 0) {
            List& l = sheets[std::size_t(d.SheetIndex)];
            ++l.DetailCount;
            l.WasteArea -= d.Area;
        }
    }
    s.Sheets = {std::move(sheets)};
    s.Details = {std::move(details)};
    s.Computed = {1};
    // The counts are read from the slot's own vectors, after the moves.
    st.SheetCount = {std::int32_t(s.Sheets[0].size())};
    st.DetailCount = {std::int32_t(s.Details[0].size())};
    st.MaterialKerf = {kerf};
    st.MaterialNum = {kNum};
    st.ShownSlot = 0;
    st.NextSlot = 1;
    return st;
}

// Hands out the numbers it was given (as 0-based draws), then zeros.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<std::int32_t> draws) : draws_(draws.begin(), draws.end()) {}
    // Each call uses up one scripted draw and wraps it into 0..n-1. For example, 41 with n 9000
    // stays 41, and 41 with n 10 gives 1. Once the script is used up, every call answers 0.
    std::int32_t Random(std::int32_t n) override {
        if (draws_.empty()) return 0;
        const std::int32_t v = draws_.front();
        draws_.pop_front();
        return n > 0 ? v % n : 0;
    }

private:
    std::deque<std::int32_t> draws_;
};

// Only the first detail list of the shown slot is searched; an unknown id ends the test with a
// thrown string.
inline const Detail& byId(const LayoutStore& st, std::int32_t id) {
    for (const Detail& d : st.slot(st.ShownSlot).Details[0])
        if (d.Id == id) return d;
    throw "no such detail";
}

}  // namespace kalvex::editing_test

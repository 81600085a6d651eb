/*
 * Builds the cutter table's NC programs and writes one file for each used sheet. WriteNcPrograms
 * derives the cut lines of the shown slot, collects the sheets to write, checks every name, and
 * then writes the ncSheetProgram text for each sheet. A program is the cut part from ncCutPart
 * (sorted cut segments through segmentLines, then the gap frames), an optional M02, M03, the
 * markings drawn by ncCharacter from the kLetters strokes, and M04. Coordinates are tenths of the
 * length unit, rounded by ncRoundT for cuts and by ncRoundE for markings.
 */
#include "core/nc/nc_program.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/common/cp1251.h"
#include "core/common/file_io.h"
#include "core/common/rounding.h"
#include "core/common/text.h"
#include "core/engine/cut_lines.h"

namespace kalvex {
namespace {

// Every program line ends in CR LF, whatever the platform.
constexpr const char* kEol = "\r\n";

// The strokes of the marking letters, offsets in tenths from the anchor:
// "0" a rapid move (G00), "1" a cut (G01), then the X and/or Y offsets.
struct Letter {
    char32_t c;
    std::string_view moves;
};

// A character missing from this table draws nothing. The lookup compares whole code points, so
// only these letters have strokes.
constexpr Letter kLetters[] = {
    {U'А', "0 X200 Y-700;1 X350 Y-200;1 X500 Y-700;0 X260 Y-500;1 X440"},
    {U'Б', "0 X500 Y-200;1 X200;1 Y-700;1 X500;1 Y-400;1 X200"},
    {U'В', "0 X200 Y-200;1 X500 Y-300;1 X200 Y-400;1 X500 Y-550;1 X200 Y-700;1 Y-200"},
    {U'Г', "0 X500 Y-200;1 X200;1 Y-700"},
    {U'Д', "0 X200 Y-700;1 X350 Y-200;1 X500 Y-700;0 X150;1 X550"},
    {U'Е', "0 X500 Y-200;1 X200;1 Y-700;1 X500;0 X200 Y-400;1 X500"},
    {U'Ж', "0 X200 Y-200;1 X500 Y-700;0 X500 Y-200;1 X200 Y-700;0 X350 Y-200;1 Y-700"},
    {U'З', "0 X200 Y-200;1 X500 Y-300;1 X200 Y-400;1 X500 Y-550;1 X200 Y-700"},
    {U'И', "0 X200 Y-200;1 Y-700;1 X500 Y-200;1 Y-700"},
    {U'К', "0 X500 Y-200;1 X200 Y-400;1 X500 Y-700;0 X200 Y-200;1 Y-700"},
    {U'Л', "0 X200 Y-700;1 X500 Y-200;1 Y-700"},
    {U'М', "0 X200 Y-700;1 Y-200;1 X350 Y-500;1 X500 Y-200;1 Y-700"},
    {U'Н', "0 X200 Y-200;1 Y-700;0 X500 Y-200;1 Y-700;0 X200 Y-400;1 X500"},
    {U'О', "0 X200 Y-200;1 X500;1 Y-700;1 X200;1 Y-200"},
    {U'П', "0 X200 Y-700;1 Y-200;1 X500;1 Y-700"},
    {U'Р', "0 X200 Y-700;1 Y-200;1 X500;1 Y-500;1 X200"},
    {U'С', "0 X500 Y-200;1 X200;1 Y-700;1 X500"},
    {U'Т', "0 X200 Y-200;1 X500;0 X350 Y-200;1 Y-700"},
    {U'У', "0 X500 Y-200;1 X200 Y-700;0 X200 Y-200;1 X320 Y-500"},
    {U'Ф', "0 X200 Y-200;1 X500;1 Y-500;1 X200;1 Y-200;0 X350 Y-200;1 Y-700"},
    {U'Х', "0 X200 Y-200;1 X500 Y-700;0 X500 Y-200;1 X200 Y-700"},
    {U'Ч', "0 X200 Y-200;1 Y-500;1 X500;0 X500 Y-200;1 Y-700"},
    {U'Ш', "0 X200 Y-200;1 Y-700;1 X500;1 Y-200;0 X350 Y-700;1 Y-400"},
    {U'Ю', "0 X200 Y-200;1 Y-700;0 X200 Y-500;1 X300;1 Y-700;1 X500;1 Y-200;1 X300;1 Y-500"},
    {U'Я', "0 X500 Y-700;1 Y-200;1 X200;1 Y-500;1 X500;1 X200 Y-700"},
};

std::string num(std::int64_t v) { return std::to_string(v); }

// Rounded difference compare: segments whose y differ by less than half a
// unit keep their order.
bool yBefore(const CutSegment& a, const CutSegment& b) {
    // Differences under half a unit, and exactly half since a half rounds to the even 0, count as
    // equal. So y 10.3 against 10.6 gives -0.3, which rounds to 0 and is not "before", while 10.0
    // against 10.6 gives -0.6, which rounds to -1 and is "before".
    return roundHalfEven(double(a.y) - double(b.y)) < 0;
}

// A stable insertion sort: the comparison is not a strict weak order, which
// the standard sorts require.
void sortByY(std::vector<CutSegment>& v) {
    // Each segment moves left only past those it is strictly before, so segments that compare
    // equal keep their input order.
    for (std::size_t i = 1; i < v.size(); ++i) {
        CutSegment s = v[i];
        std::size_t j = i;
        while (j > 0 && yBefore(s, v[j - 1])) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = s;
    }
}

// Each flagged side is one rapid move to its start and one cut along it. A segment at x 5, y 0, 10
// wide, with CutTop set gives "G00 X50 Y0" and then g followed by "X150".
void segmentLines(std::string& out, const CutSegment& s, const std::string& g) {
    const std::int64_t x = ncRoundT(s.x), y = ncRoundT(s.y);
    // The far ends are the rounded start plus the rounded size, so every end is derived from the
    // same rounded start as its side.
    const std::int64_t xw = x + ncRoundT(s.w), yh = y + ncRoundT(s.h);
    if (s.CutLeft) out += "G00 X" + num(x) + " Y" + num(y) + kEol + g + "Y" + num(yh) + kEol;
    if (s.CutTop) out += "G00 X" + num(x) + " Y" + num(y) + kEol + g + "X" + num(xw) + kEol;
    if (s.CutRight) out += "G00 X" + num(xw) + " Y" + num(y) + kEol + g + "Y" + num(yh) + kEol;
    if (s.CutBottom) out += "G00 X" + num(x) + " Y" + num(yh) + kEol + g + "X" + num(xw) + kEol;
}

// Placed must be exactly 1; any other value keeps a detail out of every sheet's program.
bool onSheet(const Detail& d, int sheetIndex) { return d.Placed == 1 && d.SheetIndex == sheetIndex; }

}  // namespace

std::int64_t ncRoundT(double v) { return roundHalfAway(v * 10.0); }
// The two differ on half tenths: 12.25 gives 122.5 tenths, which is 123 through ncRoundT and 122
// through ncRoundE.
std::int64_t ncRoundE(double v) { return roundHalfEven(v * 10.0); }

std::string ncFileName(const std::string& chosenName, int n) {
    char digits[16];
    // Numbers of 100 and more take three digits, as %02d only pads.
    std::snprintf(digits, sizeof digits, "%02d", n);
    return trimText(chosenName) + digits + ".iso";
}

std::string ncCutPart(const List& sheet, int sheetIndex, const std::vector<Detail>& details,
                      const NcSettings& settings) {
    // The trailing blank lets the axis follow directly, as in "G01 X..." or "G01 G09 Y...".
    const std::string g = settings.g09 ? "G01 G09 " : "G01 ";
    std::string out;
    // The sheet's Cuts are copied, so sorting leaves the stored order untouched.
    std::vector<CutSegment> cuts = sheet.Cuts;
    sortByY(cuts);
    for (const CutSegment& s : cuts) segmentLines(out, s, g);

    const double gap = settings.gap;
    for (const Detail& d : details) {
        // Only SetZ details on this sheet get a frame. The frame is the detail box shrunk by gap
        // on every side, with width and height swapped for a rotated detail.
        if (!d.SetZ || !onSheet(d, sheetIndex)) continue;
        const double ex = d.Rotated ? d.Y : d.X;
        const double ey = d.Rotated ? d.X : d.Y;
        const std::int64_t x0 = ncRoundT(double(d.PosX) + gap), y0 = ncRoundT(double(d.PosY) + gap);
        // With PosX 100, gap 2 and width 50, x0 is 1020 and dx is 460. The frame runs from X1020
        // to X1480 and back, closing at its start.
        const std::int64_t dx = ncRoundT(ex - 2 * gap), dy = ncRoundT(ey - 2 * gap);
        out += "G00 X" + num(x0) + " Y" + num(y0) + kEol;
        out += g + "X" + num(x0 + dx) + kEol;
        out += g + "Y" + num(y0 + dy) + kEol;
        out += g + "X" + num(x0) + kEol;
        out += g + "Y" + num(y0) + kEol;
    }
    return out;
}

std::string ncCharacter(char32_t c, std::int64_t a, std::int64_t b) {
    const Letter* letter = nullptr;
    // The last matching entry wins. A code point of 0 or any unlisted one falls through to a
    // single line end.
    for (const Letter& l : kLetters)
        if (l.c == c) letter = &l;
    if (!letter) return kEol;

    std::string out;
    std::string_view rest = letter->moves;
    // Moves are separated by ';' and the fields inside a move by ' '. The first character picks
    // G01 or G00, and each later field is an axis letter and a signed offset.
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view move = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        out += move[0] == '1' ? "G01" : "G00";
        for (std::size_t p = move.find(' '); p != std::string_view::npos; p = move.find(' ', p + 1)) {
            const char axis = move[p + 1];
            const std::size_t q = move.find(' ', p + 1);
            // For "1 X350 Y-200" the first field gives axis X and 350, added to a; the second
            // gives Y and -200, added to b. On the last field q is npos, so the number runs to the
            // end of the move.
            const std::int64_t offset = std::stoll(std::string(move.substr(p + 2, q - (p + 2))));
            out += ' ';
            out += axis;
            out += num((axis == 'X' ? a : b) + offset);
        }
        out += kEol;
    }
    return out;
}

std::string ncMarking(const Detail& d) {
    if (d.NoteG.empty()) return {};
    const double ey = d.Rotated ? d.X : d.Y;
    // The anchor is the detail's left edge and its far y edge (PosY plus the placed height), in
    // tenths.
    const std::int64_t a = ncRoundE(double(d.PosX));
    const std::int64_t b = ncRoundE(double(d.PosY) + ey);
    std::size_t pos = 0;
    // A first character that cannot be decoded is drawn as code point 0, which yields just a line
    // end. Only two characters are used, and the second is anchored 400 tenths to the right.
    const long first = decodeUtf8(d.NoteG, pos);
    std::string out = ncCharacter(first < 0 ? 0 : char32_t(first), a, b);
    if (pos < d.NoteG.size()) {
        const long second = decodeUtf8(d.NoteG, pos);
        out += ncCharacter(second < 0 ? 0 : char32_t(second), a + 400, b);
    }
    return out;
}

std::string ncSheetProgram(const List& sheet, int sheetIndex, const std::vector<Detail>& details,
                           const NcSettings& settings) {
    std::string out = ncCutPart(sheet, sheetIndex, details, settings);
    // M02 follows only a non-empty cut part. M03 and M04 frame the markings even when no detail on
    // the sheet has one.
    if (!out.empty() && settings.m02) out += std::string("M02") + kEol;
    out += std::string("M03") + kEol;
    for (const Detail& d : details)
        if (onSheet(d, sheetIndex)) out += ncMarking(d);
    out += std::string("M04") + kEol;
    return out;
}

std::string ncMessageText(const std::vector<std::string>& names, int language) {
    std::string listed;
    // Names past the 101st are dropped. The singular wording depends on the full count, so an
    // empty list takes the plural.
    for (std::size_t i = 0; i < names.size() && i < 101; ++i) {
        if (i > 0) listed += kEol;
        listed += names[i];
    }
    const bool one = names.size() == 1;
    // Language 1 gives Russian; every other value gives English.
    if (language == 1)
        return (one ? "Файл" : "Файлы") + std::string(kEol) + listed + kEol +
               (one ? "успешно сформирован" : "успешно сформированы");
    return (one ? "File" : "Files") + std::string(kEol) + listed + kEol +
           (one ? "is successfully create" : "are successfully create");
}

NcWriteResult WriteNcPrograms(LayoutStore& store, const std::string& chosenName, const NcSettings& settings,
                              bool placeBottomUp, int language) {
    NcWriteResult result;
    // A shown slot outside the store gives success with no files and the plural text around an
    // empty list.
    if (store.ShownSlot < 0 || store.ShownSlot >= LayoutStore::kSlots) {
        result.boxText = ncMessageText({}, language);
        result.ok = true;
        return result;
    }
    // Cut lines must be derived first, because ncCutPart reads each sheet's Cuts.
    DeriveCutLines(store, store.ShownSlot, placeBottomUp);
    const LayoutStore::Slot& slot = store.slot(store.ShownSlot);
    // Only materials present in both Sheets and Details are looked at.
    const std::size_t materials = std::min(slot.Sheets.size(), slot.Details.size());
    // One program per used sheet, numbered in order.
    struct Program {
        std::string name;
        std::size_t material, sheet;
    };
    std::vector<Program> programs;
    for (std::size_t m = 0; m < materials; ++m) {
        if (m >= slot.Computed.size() || !slot.Computed[m]) continue;
        for (std::size_t i = 0; i < slot.Sheets[m].size(); ++i) {
            const List& sheet = slot.Sheets[m][i];
            if (sheet.Used && sheet.DetailCount != 0)
                programs.push_back({ncFileName(chosenName, int(programs.size())), m, i});
        }
    }
    // Every name is looked at before the first is written: a device or a pipe
    // among them refuses the whole set.
    for (const Program& p : programs) {
        // An empty problem text means the name is accepted.
        if (std::string problem = notRegularFileProblem(p.name); !problem.empty()) {
            result.error = problem;
            return result;
        }
    }
    for (const Program& p : programs) {
        std::string error;
        const std::string text =
            ncSheetProgram(slot.Sheets[p.material][p.sheet], int(p.sheet), slot.Details[p.material], settings);
        // A failure stops at that file. Earlier files stay in result.files, and ok stays false.
        if (!writeFileAtomically(p.name, text, &error)) {
            result.error = error;
            return result;
        }
        result.files.push_back(p.name);
    }
    result.ok = true;
    result.boxText = ncMessageText(result.files, language);
    return result;
}

}  // namespace kalvex

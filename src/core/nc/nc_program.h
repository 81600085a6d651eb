#pragma once
// NC programs (".iso") for the automatic cutter table: one program per sheet
// that carries its own layout, with the sheet's cuts, the gap frames of its
// details and a one- or two-letter marking of each detail.

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine/records.h"
#include "core/engine/store.h"

namespace kalvex {

struct NcSettings {
    bool g09 = false;  // check box G09 "Генерировать G09"
    bool m02 = false;  // check box M02 "Генерировать M02"
    float gap = 0;     // option Gap
};

// Tenths of the length unit: T rounds halves away from zero (cuts and gap
// frames), E rounds halves to even (the marking).
std::int64_t ncRoundT(double v);
std::int64_t ncRoundE(double v);

// The chosen name without surrounding blanks, the running number padded to
// two digits, ".iso": "order" and 3 give "order03.iso".
std::string ncFileName(const std::string& chosenName, int n);

// The cuts of `sheet` (its derived Cuts, sorted by y) and the gap frames of
// the details with SetZ lying on it. Empty when there is neither.
std::string ncCutPart(const List& sheet, int sheetIndex, const std::vector<Detail>& details,
                      const NcSettings& settings);

// One marking character drawn at (a, b) in tenths; a character without
// strokes gives one empty line.
std::string ncCharacter(char32_t c, std::int64_t a, std::int64_t b);

// The marking of one placed detail from its NoteG (first two characters);
// empty for an empty NoteG.
std::string ncMarking(const Detail& detail);

// A whole program: cut part (with "M02" when asked and the part is not
// empty), "M03", the markings in detail order, "M04".
std::string ncSheetProgram(const List& sheet, int sheetIndex, const std::vector<Detail>& details,
                           const NcSettings& settings);

// The message box after writing: the names (at most the first 101), framed
// by the singular text for exactly one file and the plural otherwise.
// `language` 1 is Russian, 2 and 3 English.
std::string ncMessageText(const std::vector<std::string>& names, int language);

struct NcWriteResult {
    bool ok = false;
    std::vector<std::string> files;  // written so far, in order
    std::string error;               // why writing stopped (when not ok)
    std::string boxText;             // the message box text (when ok)
};

// bFFAClick after the dialog: derives the cut lines of ShownSlot, then
// writes the programs of every calculated material's sheets that are Used
// and carry details, each through a temporary file and a rename. The first
// failure ends the command; programs already written stay.
NcWriteResult WriteNcPrograms(LayoutStore& store, const std::string& chosenName, const NcSettings& settings,
                              bool placeBottomUp, int language);

}  // namespace kalvex

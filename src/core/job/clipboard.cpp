/*
 * Turns job table rows into tab-separated clipboard text and back again. Copying walks the marked
 * rows from top to bottom and writes each one through addLine. Pasting cuts the text with
 * clipboardLines and splitFields, fills a fresh new-row value field by field with the set helpers,
 * and appends the row only when every field converts. A full detail copy also refills a
 * CopiedOutlines list, which a later PasteDetailRows matches to "A" lines by ordinal. A failed
 * field becomes a LineProblem, then a status message that names the line.
 */
#include "core/job/clipboard.h"

#include <memory>
#include <random>
#include <vector>

#include "core/app/messages.h"
#include "core/common/text.h"
#include "core/job/cell_problem.h"
#include "core/job/commands.h"

namespace kalvex {

namespace {

// The table's display text of a field, trimmed of blanks and control characters.
std::string num(double v) { return FormatTableNumber(v); }
std::string num(const std::optional<double>& v) { return v ? FormatTableNumber(*v) : std::string(); }
std::string num(std::int32_t v) { return std::to_string(v); }
std::string flag(bool v) { return v ? "True" : "False"; }

void addLine(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Tabs go only between fields, so a line of n fields holds n - 1 tabs.
        if (i) out += '\t';
        out += trimText(fields[i]);
    }
    out += "\r\n";
}

// A std::set iterates in ascending order, so rows come out top to bottom; marks at or past `size`
// are dropped.
std::vector<std::size_t> markedRows(const std::set<std::size_t>& marked, std::size_t size) {
    std::vector<std::size_t> out;
    for (std::size_t m : marked)
        if (m < size) out.push_back(m);
    return out;
}

// Runs of two or more blanks become one, then the text is cut into lines at
// CR, LF or CR LF; a line end after the last line adds no line.
std::vector<std::string> clipboardLines(const std::string& text) {
    std::string folded;
    folded.reserve(text.size());
    for (char c : text) {
        // Folding runs over the whole text before the line split and touches spaces only; tabs
        // stay, so empty fields survive. Example: "a   b" becomes "a b".
        if (c == ' ' && !folded.empty() && folded.back() == ' ') continue;
        folded += c;
    }
    std::vector<std::string> lines;
    std::string line;
    // True while characters follow the last line end. Example: "x\r\n" gives one line, "\r\n\r\n"
    // gives two empty lines, and "a\n\nb" gives three.
    bool open = false;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        char c = folded[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            // CR LF ends one line, while a lone CR or LF ends a line by itself, so "\n\r" gives
            // two.
            if (c == '\r' && i + 1 < folded.size() && folded[i + 1] == '\n') ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

// There is always at least one field: an empty line gives one empty field, "a\t\tb" gives "a", ""
// and "b", and a trailing tab adds an empty last field.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// Field setters: false when the text does not convert. An empty text leaves
// a non-empty field at its new-row value.
// Sizes and trims take a decimal comma, as typing does: spreadsheets of the
// shops' locales write one.
bool setLength(std::optional<double>& field, const std::string& text) {
    FloatCell c = ConvertLengthCell(text);
    if (!c.ok) return false;
    // The optional result is stored as it is, so a cell that converts without a value leaves the
    // length empty, unlike setFloat.
    field = c.value;
    return true;
}

bool setFloat(double& field, const std::string& text) {
    FloatCell c = ConvertLengthCell(text);
    if (!c.ok) return false;
    // Only a converted value overwrites the field; without one the new-row value stays.
    if (c.value) field = *c.value;
    return true;
}

bool setInteger(std::int32_t& field, const std::string& text) {
    IntegerCell c = ConvertIntegerText(text);
    if (!c.ok) return false;
    if (c.value) field = *c.value;
    return true;
}

bool setBoolean(bool& field, const std::string& text) {
    std::string t = trimText(text);
    // Blank text keeps the field; otherwise only "true" or "false", in any ASCII case, is taken,
    // so "1" or "yes" fails.
    if (t.empty()) return true;
    const std::string lower = lowerAscii(t);
    if (lower == "true") {
        field = true;
        return true;
    }
    if (lower == "false") {
        field = false;
        return true;
    }
    return false;
}

bool setMaterial(std::int32_t& ind, std::int32_t& numField, std::string& name, const Catalogue& catalogue,
                 const std::string& text) {
    // The exact lookup comes first; the loop below runs only when it finds nothing and takes the
    // first entry that matches.
    int i = FindMaterialByName(catalogue, text);
    // A name typed elsewhere may differ in letter case and surrounding blanks.
    if (i < 0) {
        const std::string want = lowerCaseText(trimText(text));
        for (std::size_t k = 0; k < catalogue.size() && i < 0; ++k)
            if (lowerCaseText(trimText(catalogue[k].Mat)) == want) i = int(k);
    }
    if (i < 0) return false;
    // On success the row takes the catalogue's own index, number and spelling, not the pasted
    // text; on failure nothing is changed.
    ind = i;
    numField = catalogue[static_cast<std::size_t>(i)].Num;
    name = catalogue[static_cast<std::size_t>(i)].Mat;
    return true;
}

// The field and value of a line that failed, and why.
struct LineProblem {
    // A lower-case field title, or a raw name such as "TL" or "EL".
    std::string field;
    std::string value;
    std::string reason;
};

// A literal reason rather than a message row, so it reads the same in every language.
const std::string kTrueFalse = "(True / False)";

// "Clipboard format is corrupted: line 3, width: 'abc' is not a number".
StatusMessage badClipboard(int line, const LineProblem& p) {
    // Column -1 leaves out the column part, so the sentence names only the line and the field.
    return {Text(kMsgBadClipboard) + ": " + cellProblemText(line, -1, p.field, p.value, p.reason), IconError, 20};
}

LineProblem problemOf(int titleRow, const std::string& value, int reasonRow) {
    return {fieldWord(titleRow), trimText(value), textOrEnglish(reasonRow)};
}

bool parseSheetLine(SheetRow& row, const std::vector<std::string>& f, const Catalogue& catalogue,
                    const Options& options, LineProblem& problem) {
    static const char* const trims[] = {"TL", "TT", "TR", "TB"};
    // Fields past the ninth are ignored, and missing trailing fields keep the new-row values; the
    // order is the one CopySheetRows writes.
    std::size_t n = std::min<std::size_t>(f.size(), 9);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& t = f[i];
        bool ok = true;
        switch (i) {
            case 0:
                ok = setMaterial(row.Ind, row.Num, row.Name, catalogue, t);
                // The kerf width depends on the material, so it is recomputed as soon as the name
                // is taken.
                if (ok) row.KW = SheetKerfWidth(options, catalogue, row.Name);
                break;
            case 1: ok = setLength(row.X, t); break;
            case 2: ok = setLength(row.Y, t); break;
            case 3: ok = setFloat(row.TL, t); break;
            case 4: ok = setFloat(row.TT, t); break;
            case 5: ok = setFloat(row.TR, t); break;
            case 6:
                ok = setFloat(row.TB, t);
                // PT is derived once TB, the last trim, has been read, so a line that stops before
                // field 6 keeps the new-row PT.
                if (ok) row.PT = TrimBits(row.TL, row.TT, row.TR, row.TB);
                break;
            case 7: ok = setInteger(row.Q, t); break;
            case 8: row.Note = firstCharacters(t, kNoteSize); break;
        }
        if (!ok) {
            // Fields 3 to 6 fall to the last branch because the note never fails, so trims[i - 3]
            // names TL to TB.
            if (i == 0) problem = problemOf(kMsgFieldMaterial, t, kMsgNotInCatalogue);
            else if (i == 1 || i == 2) problem = problemOf(i == 1 ? kMsgFieldLength : kMsgFieldWidth, t, kMsgNotANumber);
            else if (i == 7) problem = problemOf(kMsgFieldQuantity, t, kMsgNotWholeAtLeastOne);
            else problem = {trims[i - 3], trimText(t), textOrEnglish(kMsgNotANumber)};
            return false;
        }
    }
    return true;
}

// Fields of a full detail line; `isOutline` tells whether field 14 made it
// an "A" detail.
bool parseDetailLine(DetailRow& row, const std::vector<std::string>& f, const Catalogue& catalogue,
                     bool& isOutline, LineProblem& problem) {
    static const char* const flags[] = {"EL", "ET", "ER", "EB", "SetZ"};
    // This is reset first, so a short or failed line never reports an outline.
    isOutline = false;
    // Up to 18 fields, in the order CopyDetailRows writes them; an "A" line from a copy carries
    // 14.
    std::size_t n = std::min<std::size_t>(f.size(), 18);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& t = f[i];
        bool ok = true;
        switch (i) {
            case 0: ok = setMaterial(row.Ind, row.Num, row.Name, catalogue, t); break;
            case 1: ok = setLength(row.X, t); break;
            case 2: ok = setLength(row.Y, t); break;
            case 3: ok = setInteger(row.Q, t); break;
            case 4: ok = setInteger(row.Rotation, t); break;
            case 5: row.NameE = firstCharacters(t, kNameSize); break;
            case 6: ok = setBoolean(row.EL, t); break;
            case 7: ok = setBoolean(row.ET, t); break;
            case 8: ok = setBoolean(row.ER, t); break;
            case 9: ok = setBoolean(row.EB, t); break;
            case 10: ok = setBoolean(row.SetZ, t); break;
            case 11: row.Zakaz = firstCharacters(t, kNameSize); break;
            case 12: row.Note = firstCharacters(t, kNoteSize); break;
            case 13:
                row.PD = firstCharacters(t, kPDSize);
                isOutline = row.PD == "A";
                // Field 12, the note, has already been read by now, so an outline's NF takes the
                // pasted note.
                if (isOutline) row.NF = row.Note;
                break;
            case 14: row.NameEL = firstCharacters(t, kNameSize); break;
            case 15: row.NameET = firstCharacters(t, kNameSize); break;
            case 16: row.NameER = firstCharacters(t, kNameSize); break;
            case 17: row.NameEB = firstCharacters(t, kNameSize); break;
        }
        if (!ok) {
            // Fields 5 and 11 to 17 never fail, so only the five flags, fields 6 to 10, reach the
            // last branch, where flags[i - 6] names them.
            if (i == 0) problem = problemOf(kMsgFieldMaterial, t, kMsgNotInCatalogue);
            else if (i == 1 || i == 2) problem = problemOf(i == 1 ? kMsgFieldLength : kMsgFieldWidth, t, kMsgNotANumber);
            else if (i == 3) problem = problemOf(kMsgFieldQuantity, t, kMsgNotWholeAtLeastOne);
            else if (i == 4) problem = problemOf(kMsgFieldRotation, t, kMsgNotANumber);
            else problem = {flags[i - 6], trimText(t), kTrueFalse};
            return false;
        }
    }
    return true;
}

bool parseDetailLineLite(DetailRow& row, const std::vector<std::string>& f, const Catalogue& catalogue,
                         LineProblem& problem) {
    // The short form CopyDetailRowsLite writes; the note never fails, so any other failure is the
    // quantity.
    std::size_t n = std::min<std::size_t>(f.size(), 5);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& t = f[i];
        bool ok = true;
        switch (i) {
            case 0: ok = setMaterial(row.Ind, row.Num, row.Name, catalogue, t); break;
            case 1: ok = setLength(row.X, t); break;
            case 2: ok = setLength(row.Y, t); break;
            case 3: ok = setInteger(row.Q, t); break;
            case 4: row.Note = firstCharacters(t, kNoteSize); break;
        }
        if (!ok) {
            if (i == 0) problem = problemOf(kMsgFieldMaterial, t, kMsgNotInCatalogue);
            else if (i == 1 || i == 2) problem = problemOf(i == 1 ? kMsgFieldLength : kMsgFieldWidth, t, kMsgNotANumber);
            else problem = problemOf(kMsgFieldQuantity, t, kMsgNotWholeAtLeastOne);
            return false;
        }
    }
    return true;
}

template <class Row>
void keepCurrentOnLast(JobTable<Row>& table) {
    // This runs even when nothing was added, so a paste that fails on its first line still moves
    // the current row to the last row.
    if (!table.empty()) table.current = static_cast<int>(table.rows.size()) - 1;
}

}  // namespace

FoldSource DefaultFoldSource() {
    // The engine is seeded once and held by a shared pointer, so every copy of the returned
    // function draws from one sequence.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    return [engine]() {
        std::uniform_int_distribution<std::int32_t> d(1, kMaxRandomFold);
        return d(*engine);
    };
}

std::string CopySheetRows(const SheetTable& rxM) {
    std::string out;
    for (std::size_t p : markedRows(rxM.marked, rxM.rows.size())) {
        const SheetRow& r = rxM.rows[p];
        // Nine fields, in the order parseSheetLine reads them; the material travels by name only
        // and is looked up again on paste.
        addLine(out, {r.Name, num(r.X), num(r.Y), num(r.TL), num(r.TT), num(r.TR), num(r.TB), num(r.Q), r.Note});
    }
    return out;
}

std::string CopyDetailRows(const DetailTable& rxD, const ShapeStore& shapes, CopiedOutlines& copied) {
    // Refilled on every full copy, so a later paste sees only the outlines of the latest copy.
    copied.clear();
    std::string out;
    // Counts copied "A" rows only; PasteDetailRows counts "A" lines the same way, and that is how
    // the records find their new rows.
    std::int32_t ordinal = 0;
    for (std::size_t p : markedRows(rxD.marked, rxD.rows.size())) {
        const DetailRow& r = rxD.rows[p];
        bool outline = r.PD == "A";
        std::vector<std::string> fields = {r.Name,  num(r.X),     num(r.Y),    num(r.Q),   num(r.Rotation),
                                           r.NameE, flag(r.EL),   flag(r.ET),  flag(r.ER), flag(r.EB),
                                           flag(r.SetZ), r.Zakaz, r.Note,      outline ? "A" : "D"};
        if (!outline) {
            // Only "D" lines carry the four tape names, giving 18 fields; "A" lines stop at 14.
            fields.insert(fields.end(), {r.NameEL, r.NameET, r.NameER, r.NameEB});
        } else {
            for (const ShapeRecord& s : shapes) {
                if (s.id != r.Fold) continue;
                ShapeRecord c = s;
                c.id = ordinal;
                copied.push_back(c);
            }
            // Advanced even when no record matched, so ordinals stay in step with the "A" lines.
            // Example: marked A (Fold 500), D, A (Fold 77) give the records of 500 id 0 and those
            // of 77 id 1.
            ++ordinal;
        }
        addLine(out, fields);
    }
    return out;
}

std::string CopyDetailRowsLite(const DetailTable& rxD) {
    std::string out;
    for (std::size_t p : markedRows(rxD.marked, rxD.rows.size())) {
        const DetailRow& r = rxD.rows[p];
        addLine(out, {r.Name, num(r.X), num(r.Y), num(r.Q), r.Note});
    }
    return out;
}

PasteResult PasteSheetRows(SheetTable& rxM, const std::string& text, const Catalogue& catalogue, int picker,
                           const Options& options) {
    PasteResult result;
    // One-based and counts every line, empty ones too, so the message points at the matching line
    // of the pasted text.
    int lineNumber = 0;
    for (const std::string& line : clipboardLines(text)) {
        ++lineNumber;
        // A fresh row for each line, so a line that fails leaves nothing behind.
        SheetRow row = NewSheetRow(static_cast<std::int32_t>(rxM.rows.size() + 1), catalogue, picker, options);
        LineProblem problem;
        if (!parseSheetLine(row, splitFields(line), catalogue, options, problem)) {
            result.status = badClipboard(lineNumber, problem);
            // Stops at the first bad line; rows appended before it stay in the table.
            break;
        }
        rxM.append(std::move(row));
        ++result.rowsAdded;
    }
    keepCurrentOnLast(rxM);
    return result;
}

PasteResult PasteDetailRows(DetailTable& rxD, const std::string& text, const Catalogue& catalogue, int picker,
                            const Options& options, JobEditState& state, ShapeStore& shapes,
                            const CopiedOutlines& copied, const FoldSource& newFold) {
    PasteResult result;
    std::int32_t outlinesAdded = 0;
    // Created lazily, at most once per paste, and only when the caller gives no source and an "A"
    // line appears.
    FoldSource fallback;
    int lineNumber = 0;
    for (const std::string& line : clipboardLines(text)) {
        ++lineNumber;
        DetailRow row =
            NewDetailRow(static_cast<std::int32_t>(rxD.rows.size() + 1), catalogue, picker, options, state);
        bool isOutline = false;
        LineProblem problem;
        if (!parseDetailLine(row, splitFields(line), catalogue, isOutline, problem)) {
            result.status = badClipboard(lineNumber, problem);
            break;
        }
        if (isOutline) {
            if (!newFold && !fallback) fallback = DefaultFoldSource();
            // The new identifier replaces the copied ordinal in each matching record, and the
            // row's Fold points at it.
            std::int32_t fold = newFold ? newFold() : fallback();
            for (const ShapeRecord& s : copied) {
                // The n-th "A" line of this paste, counting from zero, takes the records copied
                // for the n-th "A" detail.
                if (s.id != outlinesAdded) continue;
                ShapeRecord c = s;
                c.id = fold;
                shapes.push_back(c);
            }
            row.Fold = fold;
            ++outlinesAdded;
        }
        // Applied to each pasted row before it is appended, as the other detail edits do.
        PostDetail(row, options, state);
        rxD.append(std::move(row));
        ++result.rowsAdded;
    }
    keepCurrentOnLast(rxD);
    return result;
}

PasteResult PasteDetailRowsLite(DetailTable& rxD, const std::string& text, const Catalogue& catalogue, int picker,
                                const Options& options, JobEditState& state) {
    PasteResult result;
    int lineNumber = 0;
    for (const std::string& line : clipboardLines(text)) {
        ++lineNumber;
        DetailRow row =
            NewDetailRow(static_cast<std::int32_t>(rxD.rows.size() + 1), catalogue, picker, options, state);
        LineProblem problem;
        if (!parseDetailLineLite(row, splitFields(line), catalogue, problem)) {
            result.status = badClipboard(lineNumber, problem);
            break;
        }
        PostDetail(row, options, state);
        rxD.append(std::move(row));
        ++result.rowsAdded;
    }
    keepCurrentOnLast(rxD);
    return result;
}

std::vector<std::string> ClipboardTextLines(const std::string& text) { return clipboardLines(text); }

std::vector<std::string> ClipboardLineFields(const std::string& line) { return splitFields(line); }

}  // namespace kalvex

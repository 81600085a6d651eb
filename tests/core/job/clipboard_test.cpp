/*
 * Exercises clipboard copy and paste of sheet and detail rows as tab-separated text. Copying
 * writes each marked row as one line. Pasting parses lines back into new rows against a sample
 * catalogue and stops at the first bad line with a status message. Copying detail rows also
 * gathers the outline records of "A" rows into a CopiedOutlines list, and a later paste attaches
 * them again under fresh identifiers drawn from a FoldSource. The tests cover round trips, field
 * positions, line breaks, error texts, random input and a very large paste.
 */
#include "core/job/clipboard.h"
#include "core/job/commands.h"

#include <gtest/gtest.h>

#include <random>

#include "core/job/job_fixture.h"

namespace kalvex {
namespace {

using test::detail;
using test::LanguageScope;
using test::sampleCatalogue;
using test::sheet;
using test::tableOptions;

// This is the Russian text of the bad-clipboard message. An error status is checked as this text,
// then ": ", then a reason that names the line and the field.
const std::string kBadClipboardRu = "Не правильный формат буфера обмена";

// Hands out the given identifiers in turn.
FoldSource folds(std::vector<std::int32_t> values) {
    // The counter sits behind a shared_ptr, so every copy of the returned callable shares one
    // position. values.at throws once the list runs out, so folds({}) turns any unexpected draw of
    // an identifier into a test failure.
    auto next = std::make_shared<std::size_t>(0);
    return [values, next]() { return values.at((*next)++); };
}

// Builds an outline record of kind '1'. The x1 value tells records apart after copying has set
// their ids to 0.
ShapeRecord shape(std::int32_t id, float x1) {
    ShapeRecord r;
    r.kind = '1';
    r.id = id;
    r.x1 = x1;
    return r;
}

TEST(ClipboardSheets, CopyTextOfMarkedRows) {
    SheetTable t;
    SheetRow a = sheet("Board white", 0, 2800, 2070, 3);
    a.TL = 10;
    a.TR = 12.5;
    a.Note = "  left over  ";
    SheetRow b = sheet("Board beech", 1, std::nullopt, 1000.25);
    t.rows = {a, b, a};
    t.marked = {0, 1};
    t.current = 2;
    // Only marked rows are copied, in row order, even though the current row is elsewhere. The
    // fields run name, X, Y, TL, TT, TR, TB, Q, note. A missing X becomes an empty field, and the
    // note loses its outer blanks. With no marks the text is empty.
    EXPECT_EQ(CopySheetRows(t),
              "Board white\t2800\t2070\t10\t0\t12.5\t0\t3\tleft over\r\n"
              "Board beech\t\t1000.25\t0\t0\t0\t0\t1\t\r\n");
    t.marked.clear();
    EXPECT_EQ(CopySheetRows(t), "");
}

TEST(ClipboardSheets, CopyThenAddGivesEqualRows) {
    Options o = tableOptions();
    SheetTable t;
    SheetRow a = sheet("Board beech", 1, 2800.5, 2070, 4);
    a.TL = 10;
    a.TB = 7;
    // PT 9 is bit 1 for TL plus bit 8 for TB. That is exactly what paste recomputes from these
    // trims, so the row survives the round trip unchanged.
    a.PT = 9;
    a.Note = "from yard";
    a.KW = 3.2;
    SheetRow b = sheet("Стекло", 2, 1000, 500, 1);
    t.rows = {a, b};
    t.marked = {0, 1};
    std::string text = CopySheetRows(t);

    SheetTable target;
    // The rows come back equal except for NC, which paste sets to each row's position counting
    // from 1. The last added row becomes current.
    PasteResult r = PasteSheetRows(target, text, sampleCatalogue(), 0, o);
    EXPECT_TRUE(r.status.empty());
    ASSERT_EQ(r.rowsAdded, 2);
    ASSERT_EQ(target.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SheetRow expected = t.rows[i];
        expected.NC = static_cast<int>(i + 1);
        EXPECT_EQ(target.rows[i], expected) << i;
    }
    EXPECT_EQ(target.current, 1);
}

TEST(ClipboardSheets, FieldsByPositionWithKerfAndTrimBits) {
    struct Case {
        std::string line;
        float sawWidth;
        std::int32_t pt;
        double kw;
        double tl;
        std::int32_t q;
    };
    // Worked through: in the first line, TL 5 and TT 5 give PT 1 + 2 = 3 and Q is 2. The second
    // line stops before TB, so PT stays 0. With saw width 0, Board white rows get KW 4.4 and
    // Стекло gets 0, while a saw width of 2.5 replaces the kerf. In the last line, TB 8 gives PT
    // 8.
    const Case cases[] = {
        // Trim bits are set after the bottom trim only.
        {"Board white\t100\t50\t5\t5\t0\t0\t2\tnote", 0, 3, 4.4, 5, 2},
        {"Board white\t100\t50\t5\t5\t0", 0, 0, 4.4, 5, 1},
        {"Board beech\t100\t50", 2.5f, 0, 2.5, 0, 1},
        {"Стекло", 0, 0, 0, 0, 1},
        // Fields past the ninth are ignored.
        {"Board white\t1\t1\t0\t0\t0\t8\t3\tn\textra\t1,5", 0, 8, 4.4, 0, 3},
    };
    for (const Case& c : cases) {
        Options o = tableOptions();
        o.SawWidth = c.sawWidth;
        SheetTable t;
        PasteResult r = PasteSheetRows(t, c.line, sampleCatalogue(), 1, o);
        ASSERT_TRUE(r.status.empty()) << c.line;
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t.rows[0].PT, c.pt) << c.line;
        EXPECT_DOUBLE_EQ(t.rows[0].KW, c.kw) << c.line;
        EXPECT_EQ(t.rows[0].TL, c.tl) << c.line;
        EXPECT_EQ(t.rows[0].Q, c.q) << c.line;
        EXPECT_EQ(t.rows[0].Pr, "L");
    }
}

TEST(ClipboardDetails, CopyTextOfFullAndLiteRows) {
    DetailTable t;
    DetailRow d = detail("Board white", 0, 500, 400, 2);
    d.Rotation = 1;
    d.EL = true;
    d.SetZ = true;
    d.Zakaz = "Z-1";
    d.Note = "door";
    d.NameEL = "Edge 2";
    d.NameET = "-";
    d.NameER = "-";
    d.NameEB = "Edge 0.4";
    DetailRow a = detail("Board beech", 1, 300, 200, 1);
    a.PD = "A";
    a.Fold = 4;
    a.Note = "C:/dxf/part.dxf";
    a.NameEL = "ignored";
    t.rows = {d, a};
    MarkAll(t);
    ShapeStore shapes = {shape(4, 1), shape(9, 2), shape(4, 3)};
    CopiedOutlines copied = {shape(0, 99)};
    // A full copy writes name, X, Y, Q, Rotation, NameE, then EL, ET, ER and EB, then SetZ as
    // True/False, then order, note and PD, then the four side tape names. An "A" row leaves out
    // those four names. Records whose id equals an "A" row's Fold (4) replace what CopiedOutlines
    // held, in store order and with id 0. The record with id 9 belongs to no copied row.
    EXPECT_EQ(CopyDetailRows(t, shapes, copied),
              "Board white\t500\t400\t2\t1\t\tTrue\tFalse\tFalse\tFalse\tTrue\tZ-1\tdoor\tD\tEdge 2\t-\t-\tEdge 0.4\r\n"
              "Board beech\t300\t200\t1\t0\t\tFalse\tFalse\tFalse\tFalse\tFalse\t\tC:/dxf/part.dxf\tA\r\n");
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0], shape(0, 1));
    EXPECT_EQ(copied[1], shape(0, 3));
    // A lite copy writes only name, X, Y, Q and note.
    EXPECT_EQ(CopyDetailRowsLite(t), "Board white\t500\t400\t2\tdoor\r\nBoard beech\t300\t200\t1\tC:/dxf/part.dxf\r\n");
}

TEST(ClipboardDetails, ShortLineLeavesNewRowValues) {
    Options o = tableOptions();
    o.OrderColumn = 1;
    JobEditState state;
    state.defaultRotation = 1;
    state.lastOrderNumber = "K-5";
    DetailTable t;
    ShapeStore shapes;
    // A four-field line leaves every other field at its new-row value. Num and Ind come from the
    // catalogue entry of the name, rotation from state.defaultRotation, and the order number from
    // state.lastOrderNumber because the order column is on. PD is "D" and SetZ is off. folds({})
    // shows that a "D" row draws no identifier.
    PasteResult r = PasteDetailRows(t, "Board white\t500\t400\t2", sampleCatalogue(), 2, o, state, shapes, {},
                                    folds({}));
    ASSERT_TRUE(r.status.empty());
    ASSERT_EQ(t.size(), 1u);
    const DetailRow& d = t.rows[0];
    EXPECT_EQ(d.X, 500.0);
    EXPECT_EQ(d.Y, 400.0);
    EXPECT_EQ(d.Q, 2);
    EXPECT_EQ(d.Num, 10);
    EXPECT_EQ(d.Ind, 0);
    EXPECT_EQ(d.Rotation, 1);
    EXPECT_EQ(d.Zakaz, "K-5");
    EXPECT_EQ(d.PD, "D");
    EXPECT_EQ(d.NC, 1);
    EXPECT_FALSE(d.SetZ);
}

TEST(ClipboardDetails, FullLineAndPostingRule) {
    Options o = tableOptions();
    o.OrderColumn = 1;
    JobEditState state;
    DetailTable t;
    ShapeStore shapes;
    std::string line =
        "Board beech\t12.5\t7\t3\t9\tBand\tTRUE\tfalse\tTrue\tfAlSe\ttrue\tORD\tnote\tD\tL\tT\tR\tB\tmore";
    // The nineteenth field is ignored, and True/False are read in any letter case. Rotation 9 is
    // stored as 2. The stored rotation and the order number are written back into state.
    PasteResult r = PasteDetailRows(t, line + "\r\n", sampleCatalogue(), 0, o, state, shapes, {}, folds({}));
    ASSERT_TRUE(r.status.empty());
    ASSERT_EQ(t.size(), 1u);
    const DetailRow& d = t.rows[0];
    EXPECT_EQ(d.Num, 20);
    EXPECT_EQ(d.X, 12.5);
    EXPECT_EQ(d.Q, 3);
    EXPECT_EQ(d.Rotation, 2);  // stored no higher than 2
    EXPECT_EQ(d.NameE, "Band");
    EXPECT_TRUE(d.EL);
    EXPECT_FALSE(d.ET);
    EXPECT_TRUE(d.ER);
    EXPECT_FALSE(d.EB);
    EXPECT_TRUE(d.SetZ);
    EXPECT_EQ(d.Zakaz, "ORD");
    EXPECT_EQ(d.Note, "note");
    EXPECT_EQ(d.PD, "D");
    EXPECT_EQ(d.NameEL + d.NameET + d.NameER + d.NameEB, "LTRB");
    EXPECT_EQ(state.defaultRotation, 2);
    EXPECT_EQ(state.lastOrderNumber, "ORD");
}

TEST(ClipboardDetails, OutlinesComeBackWithNewIdentifiersInTheSameRun) {
    DetailTable source;
    DetailRow a1 = detail("Board white", 0, 300, 200);
    a1.PD = "A";
    a1.Fold = 11;
    a1.Note = "one.dxf";
    DetailRow plain = detail("Board white", 0, 100, 100);
    DetailRow a2 = a1;
    a2.Fold = 22;
    a2.Note = "two.dxf";
    source.rows = {a1, plain, a2};
    MarkAll(source);
    ShapeStore shapes = {shape(11, 1), shape(11, 2), shape(22, 5)};
    CopiedOutlines copied;
    std::string text = CopyDetailRows(source, shapes, copied);

    DetailTable target;
    JobEditState state;
    // Each "A" row draws the next identifier in row order, first 500 and then 777999111. The plain
    // row draws none and gets Fold 0, and NF takes each "A" row's note. The copied records are
    // appended after the three existing ones under their row's new identifier and keep their x1.
    PasteResult r = PasteDetailRows(target, text, sampleCatalogue(), 0, tableOptions(), state, shapes, copied,
                                    folds({500, 777999111}));
    ASSERT_TRUE(r.status.empty());
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target.rows[0].PD, "A");
    EXPECT_EQ(target.rows[0].Fold, 500);
    EXPECT_EQ(target.rows[0].NF, "one.dxf");
    EXPECT_EQ(target.rows[1].Fold, 0);
    EXPECT_EQ(target.rows[2].Fold, 777999111);
    EXPECT_EQ(target.rows[2].NF, "two.dxf");
    ASSERT_EQ(shapes.size(), 6u);
    EXPECT_EQ(shapes[3], shape(500, 1));
    EXPECT_EQ(shapes[4], shape(500, 2));
    EXPECT_EQ(shapes[5], shape(777999111, 5));

    // In a new run nothing was copied: the row comes without outline records.
    DetailTable later;
    ShapeStore fresh;
    // An identifier (7) is still drawn, so the row gets a Fold even though no records follow it.
    r = PasteDetailRows(later, text, sampleCatalogue(), 0, tableOptions(), state, fresh, {}, folds({7, 8}));
    ASSERT_TRUE(r.status.empty());
    EXPECT_EQ(later.rows[0].PD, "A");
    EXPECT_EQ(later.rows[0].Fold, 7);
    EXPECT_TRUE(fresh.empty());
}

TEST(ClipboardDetails, DefaultFoldSourceStaysInRange) {
    // Over 1000 draws every identifier lies between 1 and kMaxRandomFold, so none is 0, the Fold a
    // plain row gets.
    FoldSource f = DefaultFoldSource();
    for (int i = 0; i < 1000; ++i) {
        std::int32_t v = f();
        ASSERT_GE(v, 1);
        ASSERT_LE(v, kMaxRandomFold);
    }
}

TEST(ClipboardPaste, LinesAndBlanks) {
    struct Case {
        std::string text;
        std::vector<std::string> notes;  // of the rows added
        bool error;
    };
    const std::string m = "Board white\t1\t1\t1\t";
    // \r, \n and \r\n each end a line, and one trailing break adds no row. "\n\r" and "\r\n\r\n"
    // leave an empty line, which stops the paste with an error but keeps the rows before it. A run
    // of blanks inside a field shrinks to one blank. Empty text adds nothing and is not an error,
    // but "\r\n" alone ends an empty line and fails.
    const Case cases[] = {
        {m + "a\r" + m + "b", {"a", "b"}, false},
        {m + "a\n" + m + "b", {"a", "b"}, false},
        {m + "a\r\n" + m + "b\r\n", {"a", "b"}, false},
        {m + "a\r\n", {"a"}, false},
        // A lone empty line has no material.
        {m + "a\n\r" + m + "b", {"a"}, true},
        {m + "a\r\n\r\n", {"a"}, true},
        {m + "two  blanks", {"two blanks"}, false},
        {m + "many     blanks   here", {"many blanks here"}, false},
        {"", {}, false},
        {"\r\n", {}, true},
    };
    for (const Case& c : cases) {
        DetailTable t;
        JobEditState state;
        PasteResult r = PasteDetailRowsLite(t, c.text, sampleCatalogue(), 0, tableOptions(), state);
        std::vector<std::string> notes;
        for (const DetailRow& d : t.rows) notes.push_back(d.Note);
        EXPECT_EQ(notes, c.notes) << c.text;
        EXPECT_EQ(r.rowsAdded, static_cast<int>(c.notes.size())) << c.text;
        EXPECT_EQ(!r.status.empty(), c.error) << c.text;
    }
}

TEST(ClipboardPaste, FirstBadLineStopsAndKeepsEarlierRows) {
    LanguageScope ru(LangRussian);
    const std::string good = "Board white\t100\t100\t1\r\n";
    struct Case {
        std::string bad;
        bool lite;
        std::string why;  // after the message, naming the line and the field
    };
    const Case cases[] = {
        {"Unknown material\t1\t1\t1", false, "строка 2, материал: 'Unknown material' нет в каталоге"},
        {"Board white\t1\tx\t1", false, "строка 2, ширина: 'x' не число"},
        {"Board white\t1 000\t1\t1", false, "строка 2, длина: '1 000' не число"},
        {"Board white\t1\t1\t1.5", false, "строка 2, количество: '1.5' не целое число от 1"},
        {"Board white\t1\t1\t1\t9999999999", false, "строка 2, поворот: '9999999999' не число"},
        {"Board white\t1\t1\t1\t0\t\tyes", false, "строка 2, EL: 'yes' (True / False)"},
        {"Board white\t1\t1\t1\t0\t\tTrue\t1", false, "строка 2, ET: '1' (True / False)"},
        {"Board white\t1\t1\tq", true, "строка 2, количество: 'q' не целое число от 1"},
        {"Board white", false, ""},  // not bad: a one-field line is a valid row
    };
    for (const Case& c : cases) {
        DetailTable t;
        JobEditState state;
        ShapeStore shapes;
        std::string text = good + c.bad + "\r\n" + good;
        PasteResult r = c.lite ? PasteDetailRowsLite(t, text, sampleCatalogue(), 0, tableOptions(), state)
                               : PasteDetailRows(t, text, sampleCatalogue(), 0, tableOptions(), state, shapes, {},
                                                 folds({}));
        if (c.why.empty()) {
            EXPECT_TRUE(r.status.empty());
            EXPECT_EQ(t.size(), 3u);
            continue;
        }
        // The status shows the error icon for 20 seconds. Only the first good line stays, numbered
        // NC 1, and rowsAdded counts just that row.
        EXPECT_EQ(r.status.text, kBadClipboardRu + ": " + c.why) << c.bad;
        EXPECT_EQ(r.status.icon, IconError);
        EXPECT_EQ(r.status.seconds, 20);
        EXPECT_EQ(t.size(), 1u) << c.bad;
        EXPECT_EQ(r.rowsAdded, 1);
        EXPECT_EQ(t.rows[0].NC, 1);
    }
}

// What a spreadsheet of the shops' locales puts on the clipboard: decimal
// commas, and material names in whatever letter case was typed there.
TEST(ClipboardPaste, SpreadsheetRowsWithDecimalCommasAndAnyCase) {
    DetailTable d;
    JobEditState state;
    ShapeStore shapes;
    // Names match whatever their letter case or outer blanks, and they are stored in the
    // catalogue's spelling. Decimal commas read as points, so "716,5" becomes 716.5.
    PasteResult r = PasteDetailRows(d, "  BOARD beech \t716,5\t396,25\t2\r\nboard white\t100\t50,5\r\n",
                                    sampleCatalogue(), 0, tableOptions(), state, shapes, {}, folds({}));
    ASSERT_TRUE(r.status.empty()) << r.status.text;
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.rows[0].Name, "Board beech");
    EXPECT_EQ(d.rows[0].Num, 20);
    EXPECT_EQ(d.rows[0].Ind, 1);
    EXPECT_EQ(*d.rows[0].X, 716.5);
    EXPECT_EQ(*d.rows[0].Y, 396.25);
    EXPECT_EQ(d.rows[1].Name, "Board white");
    EXPECT_EQ(*d.rows[1].Y, 50.5);

    SheetTable m;
    // In this sheet line, TL "10,5" is the only nonzero trim, so PT is 1.
    r = PasteSheetRows(m, "стекло\t3210\t2250,5\t10,5\t0\t0\t0\t1\r\n", sampleCatalogue(), 0, tableOptions());
    ASSERT_TRUE(r.status.empty()) << r.status.text;
    EXPECT_EQ(m.rows[0].Name, "Стекло");
    EXPECT_EQ(*m.rows[0].Y, 2250.5);
    EXPECT_EQ(m.rows[0].TL, 10.5);
    EXPECT_EQ(m.rows[0].PT, 1);
}

TEST(ClipboardPaste, SheetErrorsStopToo) {
    LanguageScope en(LangEnglish);
    SheetTable t;
    // The seventh field, TB, holds "z". The error comes in English here, and the first line is
    // kept.
    PasteResult r = PasteSheetRows(t, "Board white\t1\t1\r\nBoard white\t1\t1\t2\t2\t2\tz\r\n", sampleCatalogue(), 0,
                                   tableOptions());
    EXPECT_NE(r.status.text.find("line 2, TB: 'z' is not a number"), std::string::npos) << r.status.text;
    EXPECT_EQ(t.size(), 1u);
}

TEST(ClipboardPaste, TextFieldsAreCutToTheirSize) {
    DetailTable t;
    JobEditState state;
    std::string note;
    for (int i = 0; i < 70; ++i) note += "Щ";
    // The note is 70 two-byte letters and is cut to its first 50 letters.
    PasteResult r = PasteDetailRowsLite(t, "Стекло\t1\t2\t3\t" + note, sampleCatalogue(), 0, tableOptions(), state);
    ASSERT_TRUE(r.status.empty());
    EXPECT_EQ(t.rows[0].Note.size(), 100u);  // 50 letters of 2 bytes
    EXPECT_EQ(t.rows[0].Name, "Стекло");
}

TEST(ClipboardPaste, AnyTextIsHandled) {
    // A fixed seed keeps the run repeatable. Three of the eight pick values insert a meaningful
    // piece and the rest insert a random byte; lengths (round * 7 % 400) stay below 400. The only
    // checks are that both pastes return and that rowsAdded matches the table size. A non-empty
    // CopiedOutlines together with DefaultFoldSource also feeds the outline path.
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> pick(0, 7);
    const std::string pieces[] = {"\t", "\r", "\n", "  ", "Board white", "1e5", "True", "A"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        int len = round * 7 % 400;
        for (int i = 0; i < len; ++i) {
            if (pick(gen) < 3)
                text += pieces[pick(gen)];
            else
                text += static_cast<char>(byte(gen));
        }
        DetailTable d;
        SheetTable s;
        JobEditState state;
        ShapeStore shapes;
        CopiedOutlines copied = {shape(0, 1)};
        PasteResult r1 = PasteDetailRows(d, text, sampleCatalogue(), 0, tableOptions(), state, shapes, copied,
                                         DefaultFoldSource());
        PasteResult r2 = PasteSheetRows(s, text, sampleCatalogue(), 0, tableOptions());
        EXPECT_EQ(static_cast<std::size_t>(r1.rowsAdded), d.size());
        EXPECT_EQ(static_cast<std::size_t>(r2.rowsAdded), s.size());
    }
}

TEST(ClipboardPaste, ManyLines) {
    std::string text;
    // Pastes 100000 lines, each with four fields and an empty note. The last row's Y and NC both
    // reach 100000, so numbering keeps pace across the whole paste.
    for (int i = 0; i < 100000; ++i) text += "Board white\t600\t" + std::to_string(i + 1) + "\t1\t\r\n";
    DetailTable t;
    JobEditState state;
    PasteResult r = PasteDetailRowsLite(t, text, sampleCatalogue(), 0, tableOptions(), state);
    EXPECT_TRUE(r.status.empty());
    ASSERT_EQ(t.size(), 100000u);
    EXPECT_EQ(t.rows.back().Y, 100000.0);
    EXPECT_EQ(t.rows.back().NC, 100000);
}

}  // namespace
}  // namespace kalvex

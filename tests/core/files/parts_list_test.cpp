// Parts lists from CSV: splitting, encodings, separators, the columns a
// header names in three languages, and the conversion of every cell.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "core/common/cp1251.h"
#include "core/files/parts_columns.h"
#include "core/files/parts_grid.h"
#include "core/files/parts_import.h"
#include "files_fixture.h"

namespace kalvex::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Flattens a parsed grid to its cell texts, row by row, so a whole parse can be compared with one
// EXPECT_EQ against nested initialiser lists. Line numbers and other cell attributes are dropped
// here; line numbers are checked separately through lines().
Rows texts(const PartsGrid& g) {
    Rows out;
    for (const PartsRow& r : g.rows) {
        std::vector<std::string> row;
        for (const PartsCell& c : r.cells) row.push_back(c.text);
        out.push_back(row);
    }
    return out;
}

std::vector<int> lines(const PartsGrid& g) {
    std::vector<int> out;
    for (const PartsRow& r : g.rows) out.push_back(r.line);
    return out;
}

// One table-driven parse case. The raw bytes and read settings go in; the expected cell texts,
// source line numbers, detected separator and detected encoding come out.
struct CsvCase {
    const char* name;
    std::string bytes;
    // Most cases pass {} and expect the separator and encoding to be found from the bytes; "a
    // given separator wins" sets the separator explicitly.
    CsvReadSettings settings;
    Rows rows;
    std::vector<int> lines;
    char delimiter;
    TextEncoding encoding;
};

// Each case covers one feature of spreadsheet-style CSV. SCOPED_TRACE prefixes every failure
// inside the loop with the case name, so a mismatch points to its case.
TEST(PartsCsv, SplitsFieldsAsASpreadsheetDoes) {
    // Built at run time by converting UTF-8 source text, so the case carries real single-byte code
    // page 1251 bytes without any escaped bytes in the source.
    const std::string ruCp1251 = utf8ToCp1251("Длина;Ширина;Наименование\r\n500;300;Полка\r\n");
    const CsvCase cases[] = {
        {"comma", "length,width\n500,300\n", {}, {{"length", "width"}, {"500", "300"}}, {1, 2}, ',',
         TextEncoding::Utf8},
        {"semicolon with decimal commas", "X;Y\n500,5;300\n", {}, {{"X", "Y"}, {"500,5", "300"}}, {1, 2}, ';',
         TextEncoding::Utf8},
        {"tab", "a\tb\tc\n1\t2\t3\n", {}, {{"a", "b", "c"}, {"1", "2", "3"}}, {1, 2}, '\t', TextEncoding::Utf8},
        {"quotes: doubled quote, separator and line break inside",
         "n,x\n\"Shelf \"\"A\"\", left\",500\n\"two\nlines\",7\nlast,1\n",
         {},
         {{"n", "x"}, {"Shelf \"A\", left", "500"}, {"two\nlines", "7"}, {"last", "1"}},
         {1, 2, 3, 4},
         ',',
         TextEncoding::Utf8},
        {"byte-order mark, CR LF, no line end at the end", "\xEF\xBB\xBFname;x\r\nA;1", {},
         {{"name", "x"}, {"A", "1"}}, {1, 2}, ';', TextEncoding::Utf8},
        {"blank lines keep their numbers", "x,y\n\n,\n5,6\n", {}, {{"x", "y"}, {"5", "6"}}, {1, 4}, ',',
         TextEncoding::Utf8},
        {"code page 1251 is detected", ruCp1251, {},
         {{"Длина", "Ширина", "Наименование"}, {"500", "300", "Полка"}}, {1, 2}, ';', TextEncoding::Cp1251},
        {"a given separator wins", "a;b,c\n1;2,3\n", {',', TextEncoding::Auto}, {{"a;b", "c"}, {"1;2", "3"}},
         {1, 2}, ',', TextEncoding::Utf8},
        {"trailing empty fields are no columns", "a;b;;\n1;2;;\n", {}, {{"a", "b"}, {"1", "2"}}, {1, 2}, ';',
         TextEncoding::Utf8},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ASSERT_TRUE inside the loop ends the whole test, so cases after a refused parse are not
        // run at all.
        const PartsGridResult r = parseCsv(c.bytes, c.settings);
        ASSERT_TRUE(r.ok) << r.problem;
        EXPECT_EQ(texts(r.grid), c.rows);
        EXPECT_EQ(lines(r.grid), c.lines);
        EXPECT_EQ(r.grid.delimiter, c.delimiter);
        EXPECT_EQ(r.grid.encoding, c.encoding);
    }
}

TEST(PartsCsv, UnicodeGivenForCp1251TextIsRefused) {
    const std::string bytes = utf8ToCp1251("Длина;Ширина\n1;2\n");
    // The code page 1251 bytes of these Cyrillic letters do not form valid UTF-8, so an explicit
    // Utf8 setting must give a refusal rather than a silent fallback to detection.
    EXPECT_FALSE(parseCsv(bytes, {0, TextEncoding::Utf8}).ok);
    // Forcing Cp1251 on bytes that are valid UTF-8 is obeyed: each byte becomes its own character,
    // so one two-byte letter turns into two characters.
    const PartsGridResult forced = parseCsv("\xD0\x94;1\n", {0, TextEncoding::Cp1251});
    ASSERT_TRUE(forced.ok);
    EXPECT_EQ(forced.grid.rows[0].cells[0].text, "Р”");  // the UTF-8 bytes read as code page 1251
}

TEST(PartsCsv, TooManyColumnsIsRefused) {
    std::string line;
    // Runs kMaxPartsColumns + 1 times, and the closing "1" adds one more field. The line therefore
    // holds kMaxPartsColumns + 2 non-empty fields, so even trailing-empty trimming cannot bring it
    // under the limit.
    for (std::size_t i = 0; i <= kMaxPartsColumns; ++i) line += "1;";
    line += "1\n";
    const PartsGridResult r = parseCsv("a;b\n" + line, {';', TextEncoding::Auto});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.problem.find("line 2"), std::string::npos) << r.problem;
}

// The expectations show matching that ignores case ("DETAIL", "ДЛИНА"), surrounding spaces ("
// материал ") and unit suffixes ("Length (mm)", "width [in]"). Single letters x and y map to
// length and width. An unknown title, an empty one and one naming two fields ("length width") all
// give None.
TEST(PartsColumns, HeadersInThreeLanguages) {
    const std::pair<const char*, PartsField> cases[] = {
        {"Part Name", PartsField::Name},        {"DETAIL", PartsField::Name},
        {"Наименование", PartsField::Name},     {"nazwa", PartsField::Name},
        {"Length (mm)", PartsField::Length},    {"x", PartsField::Length},
        {"Długość", PartsField::Length},        {"ДЛИНА", PartsField::Length},
        {"width [in]", PartsField::Width},      {"Y", PartsField::Width},
        {"szerokość", PartsField::Width},       {"Qty", PartsField::Quantity},
        {"Кол-во", PartsField::Quantity},       {"ilość", PartsField::Quantity},
        {"количество", PartsField::Quantity},   {"Materiał", PartsField::Material},
        {" материал ", PartsField::Material},   {"Grain", PartsField::Grain},
        {"Текстура", PartsField::Grain},        {"rotate", PartsField::Rotation},
        {"Поворот", PartsField::Rotation},      {"obrót", PartsField::Rotation},
        {"Edge Left", PartsField::EdgeLeft},    {"edge_bottom", PartsField::EdgeBottom},
        {"Кромка сверху", PartsField::EdgeTop}, {"edges", PartsField::Edges},
        {"№ заказа", PartsField::Order},        {"Zamówienie", PartsField::Order},
        {"Uwagi", PartsField::Note},            {"Примечание", PartsField::Note},
        {"Rodzaj", PartsField::Kind},           {"Тип", PartsField::Kind},
        {"Thickness", PartsField::None},        {"", PartsField::None},
        {"length width", PartsField::None},
    };
    for (const auto& [header, field] : cases)
        EXPECT_EQ(recogniseHeader(header), field) << header;
}

// The export writes the fields' titles: whatever the language, the import
// must know them again.
TEST(PartsColumns, EveryTitleOfEveryLanguageIsRecognised) {
    // Only the Polish terms are loaded from the resources; the test still sets all three languages
    // before reading titles. KALVEX_SOURCE_DIR must be defined by the build for the path to
    // resolve.
    MessageTable table;
    LoadPolishTerms(table, std::string(KALVEX_SOURCE_DIR) + "/resources/TermsP.txt");
    // Casts each int from Name up to kPartsFieldCount back to a field, which reaches every field
    // only while the enumeration is contiguous from Name.
    for (int f = int(PartsField::Name); f < kPartsFieldCount; ++f)
        for (int lang : {LangRussian, LangEnglish, LangPolish}) {
            table.setLanguage(lang);
            // Read right after setLanguage so the title is the current language's.
            const std::string& title = partsFieldTitle(PartsField(f), table);
            // An empty title would be recognised as None, so it is stopped here with the field and
            // language numbers.
            ASSERT_FALSE(title.empty()) << f << " " << lang;
            EXPECT_EQ(recogniseHeader(title), PartsField(f)) << title;
        }
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions compile only in functions
// returning void. A failed parse still returns its grid, and the test goes on.
PartsGrid grid(const std::string& csv) {
    PartsGridResult r = parseCsv(csv, {});
    EXPECT_TRUE(r.ok) << r.problem;
    return r.grid;
}

// headerLine 0 means no header row was taken; firstDataLine is in source-line numbering. In "no
// length and width" the recognised Name and Qty do not include length and width, so the header row
// is read as data in .tc3 order. "headerless" shows that order: length, width, material, quantity,
// rotation, three name columns, then None. In "given columns win" the given "l" matches header "L"
// regardless of case, and the recognisable "Length" in column 3 is ignored because length is
// already given.
TEST(PartsColumns, HeaderOrderOfTheTextLineOrTheUsersChoice) {
    using F = PartsField;
    struct Case {
        const char* name;
        std::string csv;
        ExplicitColumns given;
        std::vector<F> fields;
        int headerLine, firstDataLine;
        std::vector<std::string> ignored;
    };
    const Case cases[] = {
        {"recognised header, unknown column ignored", "\nName;Thickness;Length;Width;Qty\nA;18;1;2;3\n", {},
         {F::Name, F::None, F::Length, F::Width, F::Quantity}, 2, 3, {"Thickness"}},
        {"a title above the header", "Order 118;;\n\nName;Length;Width\nA;1;2\n", {},
         {F::Name, F::Length, F::Width}, 3, 4, {}},
        {"a second length column is left unused", "x;length;y\n1;2;3\n", {}, {F::Length, F::None, F::Width}, 1, 2,
         {"length"}},
        {"no length and width: the order of a .tc3 line", "Name;Qty\n500;300\n", {},
         {F::Length, F::Width}, 0, 1, {}},
        {"headerless", "500;300;1;2;1;a;b;c;d\n", {},
         {F::Length, F::Width, F::Material, F::Quantity, F::Rotation, F::Name, F::Name, F::Name, F::None}, 0, 1, {}},
        {"given columns win", "L;W;Length;Notes\n1;2;3;4\n", {{F::Length, "l"}, {F::Width, "W"}, {F::Name, "Notes"}},
         {F::Length, F::Width, F::None, F::Name}, 1, 2, {"Length"}},
        {"given columns below a title", "Cut list\nL;W\n1;2\n", {{F::Length, "l"}, {F::Width, "w"}},
         {F::Length, F::Width}, 2, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PartsColumnsResult r = recogniseColumns(grid(c.csv), c.given);
        ASSERT_TRUE(r.ok) << r.problem;
        std::vector<F> fields = r.columns.fields;
        // Compares only as many leading columns as the case lists, dropping any further ones.
        fields.resize(c.fields.size());
        EXPECT_EQ(fields, c.fields);
        EXPECT_EQ(r.columns.headerLine, c.headerLine);
        EXPECT_EQ(r.columns.firstDataLine, c.firstDataLine);
        EXPECT_EQ(r.columns.ignored, c.ignored);
    }
    // A given header that is absent from the file refuses recognition, and the message quotes the
    // name as given.
    const PartsColumnsResult missing = recogniseColumns(grid("a;b\n1;2\n"), {{F::Length, "Länge"}});
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.problem.find("Länge"), std::string::npos);
    // A list without a width column cannot give a single row.
    for (const auto& [csv, given] : std::vector<std::pair<std::string, ExplicitColumns>>{
             {"Order 118\n", {}}, {"a;b\n1;2\n", {{F::Length, "a"}}}, {"x;thickness\n1;2\n", {{F::Length, "x"}}}}) {
        // The three lists fail for different shapes: a title line with no recognisable fields, a
        // given length in a two-column list, and a given length beside an unknown "thickness"
        // header. None of them yields a width.
        const PartsColumnsResult r = recogniseColumns(grid(csv), given);
        EXPECT_FALSE(r.ok) << csv;
        EXPECT_NE(r.problem.find("no width column"), std::string::npos) << r.problem;
    }
}

TEST(PartsColumns, TheUsersChoicesInTheDialog) {
    using F = PartsField;
    // The header gives Name, Length and Width to the first three columns, and "Depth" starts with
    // no field.
    PartsColumns c = recogniseColumns(grid("Part;Length;Width;Depth;Note\n1;2;3;4;5\n")).columns;
    // A field moves to the column chosen for it; the name may span columns.
    EXPECT_EQ(chooseField(c, 3, F::Width), std::vector<std::size_t>{2});
    // Name may occupy several columns, so giving it to column 4 takes it from no other column and
    // nothing is reported.
    EXPECT_EQ(chooseField(c, 4, F::Name), std::vector<std::size_t>{});
    // Column 2 has had no field since the move, so clearing it reports no column.
    EXPECT_EQ(chooseField(c, 2, F::None), std::vector<std::size_t>{});
    EXPECT_EQ(c.fields, (std::vector<F>{F::Name, F::Length, F::None, F::Width, F::Name}));

    // Remembered as keys, and taken back only for as many columns.
    const std::string kept = fieldKeysText(c.fields);
    EXPECT_EQ(kept, "name,length,none,width,name");
    EXPECT_EQ(fieldsFromKeysText(kept, 5), c.fields);
    // A column count other than the number of keys is refused, so remembered choices are never
    // laid over a file of another width.
    EXPECT_FALSE(fieldsFromKeysText(kept, 4));
    // An unknown key refuses the whole text, not only that column.
    EXPECT_FALSE(fieldsFromKeysText("name,colour", 2));

    // A first data row at the header makes the header data.
    setFirstDataLine(c, 3);
    EXPECT_EQ(c.headerLine, 1);
    setFirstDataLine(c, 1);
    EXPECT_EQ(c.headerLine, 0);
    EXPECT_EQ(c.firstDataLine, 1);
}

// A small catalogue and two tapes; new rows take the second material.
class PartsConvert : public ::testing::Test {
protected:
    // Material indices used by the tests below (catalogue[1], numbers 3 and 5) refer to this
    // catalogue.
    Catalogue catalogue = sampleCatalogue();
    std::vector<std::string> tapes = {"ABS 2 mm white", "PVC 0.4 mm"};
    Options options = testOptions(1);
    PickerSelection pickers{1, 1, {}};
    // Carries the default rotation into the conversion; each conversion returns the updated state
    // in editState.
    JobEditState state;
    // English messages, so refusal and problem texts can be compared as literal strings.
    MessageTable table = englishMessages();

    // Parses, recognises and converts in that order. A recognition failure is only EXPECTed, so
    // conversion still runs on whatever columns came back.
    PartsConversion convert(const std::string& csv, PartsImportSettings settings = {},
                            const ExplicitColumns& given = {}) {
        const PartsGrid g = grid(csv);
        const PartsColumnsResult cols = recogniseColumns(g, given);
        EXPECT_TRUE(cols.ok) << cols.problem;
        return convertPartsList(g, cols.columns, settings, catalogue, tapes, options, pickers, state, table);
    }
};

TEST_F(PartsConvert, CellsBecomeDetailFields) {
    // Set to 2 so that the 1 expected on the third row and in the final state can only come from
    // the posted rows.
    state.defaultRotation = 2;
    PartsImportSettings s;
    // One decimal place, so 719,46 becomes 719.5.
    s.decimals = 1;
    const PartsConversion c = convert(
        "Part name;Material;Length;Width;Qty;Grain;Edges;Edge top;Order;Note\n"
        "Side  panel;mdf 19 MM ;719,46;560;2;yes;abs 2 mm WHITE;pvc 0.4 mm;K-17;left\n"
        "Door;3;716;396.5;;no;ABS 2 mm white|-||PVC 0.4 mm;;\n"
        ";;100;50;1;;;;;\n",
        s);
    ASSERT_FALSE(c.refused) << c.refusalText(table);
    ASSERT_EQ(c.details.size(), 3u);
    const DetailRow& a = c.details[0];
    // The lower-case material cell with a trailing space still finds the catalogue entry, and the
    // entry's own spelling is written back.
    EXPECT_EQ(a.Name, "MDF 19 mm");
    EXPECT_EQ(a.Num, 3);
    EXPECT_EQ(a.Ind, 5);
    EXPECT_EQ(*a.X, 719.5);  // rounded to one place, halves to even
    EXPECT_EQ(*a.Y, 560);
    EXPECT_EQ(a.Q, 2);
    EXPECT_EQ(a.Rotation, 0);  // the grain matters
    // The double space in the name collapses to one, and name and note are joined by a single
    // space.
    EXPECT_EQ(a.Note, "Side panel left");
    EXPECT_EQ(a.Zakaz, "K-17");
    EXPECT_EQ(a.NameEL, "ABS 2 mm white");
    EXPECT_EQ(a.NameET, "PVC 0.4 mm");  // the side's own column wins over "edges"
    // A single tape in the "edges" column applies to all four sides; the own column then replaces
    // the top one.
    EXPECT_TRUE(a.EL && a.ET && a.ER && a.EB);
    const DetailRow& b = c.details[1];
    EXPECT_EQ(b.Num, 3);  // a catalogue number
    EXPECT_EQ(*b.Y, 396.5);
    EXPECT_EQ(b.Q, 1);
    EXPECT_EQ(b.Rotation, 1);
    // The name "Door" is joined to an empty note, which leaves the joining space at the end.
    EXPECT_EQ(b.Note, "Door ");
    // The edges cell splits on '|' into left, top, right and bottom. An empty part between bars
    // ends up as "-" just like the explicit "-".
    EXPECT_EQ((std::vector<std::string>{b.NameEL, b.NameET, b.NameER, b.NameEB}),
              (std::vector<std::string>{"ABS 2 mm white", "-", "-", "PVC 0.4 mm"}));
    EXPECT_EQ((std::vector<bool>{b.EL, b.ET, b.ER, b.EB}), (std::vector<bool>{true, false, false, true}));
    const DetailRow& e = c.details[2];
    EXPECT_EQ(e.Num, catalogue[1].Num);  // the picker's material
    EXPECT_EQ(e.Rotation, 1);            // the last posted detail's rotation
    EXPECT_EQ(e.NameEL, "-");
    EXPECT_FALSE(e.EL);
    EXPECT_EQ(c.detailLines, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(c.editState.defaultRotation, 1);
}

TEST_F(PartsConvert, UnitsAndDecimalSigns) {
    struct Case {
        const char* name;
        std::string csv;
        LengthUnit unit;
        int decimals;
        char sign;
        double x, y;
    };
    // Traced numbers: 10 in × 25.4 = 254 and 2.5 in × 25.4 = 63.5. 71,9 cm × 10 = 719 with whole
    // millimetres. 0,7195 m × 1000 = 719.5 and 1 m gives 1000. The first three cases pass sign 0
    // and still read the decimal comma.
    const Case cases[] = {
        {"inches to millimetres", "length,width\n10,2.5\n", LengthUnit::Inch, 1, 0, 254, 63.5},
        {"centimetres", "length;width\n71,9;56\n", LengthUnit::Centimetre, 0, 0, 719, 560},
        {"metres, three places", "length;width\n0,7195;1\n", LengthUnit::Metre, 3, 0, 719.5, 1000},
        {"comma column takes points too", "length;width\n71,9;56.25\n", LengthUnit::Millimetre, 2, ',', 71.9, 56.25},
        {"a point column given", "length;width\n71.9;56\n", LengthUnit::Millimetre, 1, '.', 71.9, 56},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PartsImportSettings s;
        s.units = k.unit;
        s.decimals = k.decimals;
        s.decimalSign = k.sign;
        // Each case must give exactly one detail row; a refusal prints its text.
        const PartsConversion c = convert(k.csv, s);
        ASSERT_FALSE(c.refused) << c.refusalText(table);
        ASSERT_EQ(c.details.size(), 1u);
        EXPECT_DOUBLE_EQ(*c.details[0].X, k.x);
        EXPECT_DOUBLE_EQ(*c.details[0].Y, k.y);
    }
}

// In a rotation column yes, да and tak give 1 and no, НЕТ and nie give 0. The digits 0, 1 and 2
// stand for themselves.
TEST_F(PartsConvert, RotationWords) {
    const std::pair<const char*, int> rotation[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"Yes", 1}, {"да", 1},
                                                   {"tak", 1}, {"no", 0}, {"НЕТ", 0}, {"nie", 0}};
    for (const auto& [word, want] : rotation) {
        // The quantity column is absent, so it defaults and the row still converts.
        const PartsConversion c = convert(std::string("length;width;rotation\n1;1;") + word + "\n");
        ASSERT_EQ(c.details.size(), 1u) << word;
        EXPECT_EQ(c.details[0].Rotation, want) << word;
    }
    // A grain column has the opposite sense: "yes" fixes the grain and gives rotation 0. Even the
    // digits invert, so 1 gives 0 and 0 gives 1.
    const std::pair<const char*, int> grain[] = {{"yes", 0}, {"Да", 0}, {"1", 0}, {"no", 1}, {"nie", 1}, {"0", 1}};
    for (const auto& [word, want] : grain) {
        const PartsConversion c = convert(std::string("length;width;текстура\n1;1;") + word + "\n");
        ASSERT_EQ(c.details.size(), 1u) << word;
        EXPECT_EQ(c.details[0].Rotation, want) << word;
    }
}

TEST_F(PartsConvert, SheetRowsByKind) {
    // The saw width is cleared in the options; the expected kerf width of 3.2 must then come from
    // the rule noted below.
    options.SawWidth = 0;
    // Kinds appear in Russian, English and Polish, and the four trim headers in English, Russian,
    // Polish and key form, so each language's trim title is exercised once.
    const PartsConversion c = convert(
        "Kind;Material;Length;Width;Qty;Note;Rotation;Left trim;Обрез сверху;Okrawanie z prawej;trim_bottom\n"
        "Лист;Plywood 18 mm birch;2440;1220;3;stock A;;10;;0;12,5\n"
        "detail;;500;400;1;;1;-5;x;;\n"
        "ARKUSZ;;2800;2070;1;;;;;;\n");
    ASSERT_FALSE(c.refused) << c.refusalText(table);
    ASSERT_EQ(c.sheets.size(), 2u);
    EXPECT_EQ(c.sheets[0].Name, "Plywood 18 mm birch");
    EXPECT_EQ(c.sheets[0].KW, 3.2);  // the kerf width rule
    EXPECT_EQ(c.sheets[0].Q, 3);
    EXPECT_EQ(c.sheets[0].Note, "stock A");
    EXPECT_EQ(c.sheets[0].Pr, "L");
    EXPECT_EQ((std::vector<double>{c.sheets[0].TL, c.sheets[0].TT, c.sheets[0].TR, c.sheets[0].TB}),
              (std::vector<double>{10, 0, 0, 12}));  // rounded to whole millimetres, halves to even
    // Left 10 and bottom 12 are the nonzero trims and give bits 1 and 8. The top and right trims,
    // empty and 0, add no bit.
    EXPECT_EQ(c.sheets[0].PT, 1 | 8);
    EXPECT_EQ(c.sheets[1].PT, 0);
    // An empty material cell on a sheet row falls back to the picker's material, as on detail
    // rows.
    EXPECT_EQ(c.sheets[1].Num, catalogue[1].Num);
    EXPECT_EQ(c.sheetLines, (std::vector<int>{2, 4}));
    ASSERT_EQ(c.details.size(), 1u);
    EXPECT_EQ(c.detailLines, (std::vector<int>{3}));  // a detail's trim cells are not read

    // Both bad trims of one sheet row are reported in column order. Each report names the column
    // letter and its header text.
    const PartsConversion bad = convert("kind;length;width;left trim;top trim\nsheet;1;1;-5;x\n");
    ASSERT_EQ(bad.problems.size(), 2u);
    EXPECT_EQ(bad.problems[0].text, "line 2, column D (left trim): '-5' is out of range");
    EXPECT_EQ(bad.problems[1].text, "line 2, column E (top trim): 'x' is not a number");
}

TEST_F(PartsConvert, EveryBadCellIsNamedAndNothingIsTaken) {
    struct Case {
        const char* row;
        const char* text;
    };
    // Column letters follow the header order: A length, B width, C qty, D rotation, E edge left, F
    // edges, G kind. In "a|Felt" the first unknown tape, 'a', is the one reported.
    const Case cases[] = {
        {";300;1;;;;", "line 2, column A (length): '' is empty"},
        {"abc;300;1;;;;", "line 2, column A (length): 'abc' is not a number"},
        {"0;300;1;;;;", "line 2, column A (length): '0' is not a positive number"},
        {"-5;300;1;;;;", "line 2, column A (length): '-5' is not a positive number"},
        {"0.2;300;1;;;;", "line 2, column A (length): '0.2' is not a positive number"},  // rounds to 0
        {"1e300;300;1;;;;", "line 2, column A (length): '1e300' is out of range"},
        {"20000000;300;1;;;;", "line 2, column A (length): '20000000' is out of range"},
        {"inf;300;1;;;;", "line 2, column A (length): 'inf' is not a number"},
        {"500;nan;1;;;;", "line 2, column B (width): 'nan' is not a number"},
        {"500;300;0;;;;", "line 2, column C (quantity): '0' is not a whole number of at least 1"},
        {"500;300;2.5;;;;", "line 2, column C (quantity): '2.5' is not a whole number of at least 1"},
        {"500;300;x;;;;", "line 2, column C (quantity): 'x' is not a whole number of at least 1"},
        {"500;300;9999999999;;;;", "line 2, column C (quantity): '9999999999' is not a whole number of at least 1"},
        {"500;300;1;3;;;", "line 2, column D (rotation): '3' is no rotation rule (0, 1, 2, yes, no)"},
        {"500;300;1;maybe;;;", "line 2, column D (rotation): 'maybe' is no rotation rule (0, 1, 2, yes, no)"},
        {"500;300;1;;Felt;;", "line 2, column E (edge left): 'Felt' is no edge tape of the catalogue"},
        {"500;300;1;;;a|Felt;", "line 2, column F (edges): 'a' is no edge tape of the catalogue"},
        {"500;300;1;;;;plate", "line 2, column G (kind): 'plate' is neither a sheet nor a detail"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.row);
        const std::string csv = std::string("length;width;qty;rotation;edge left;edges;kind\n") + k.row +
                                "\n100;100;1;;;;\n";
        const PartsConversion c = convert(csv, {});
        EXPECT_TRUE(c.refused);
        ASSERT_FALSE(c.problems.empty());
        EXPECT_EQ(c.problems[0].text, k.text);
        EXPECT_EQ(c.problems[0].line, 2);
        EXPECT_NE(c.refusalText(table).find(k.text), std::string::npos);
        JobTables tables;
        // A refused conversion appends nothing, returns 0 and leaves the detail table empty.
        EXPECT_EQ(appendPartsList(tables, c, state), 0u);
        EXPECT_TRUE(tables.rxD.empty());

        PartsImportSettings skip;
        skip.skipBadRows = true;
        const PartsConversion s = convert(csv, skip);
        EXPECT_FALSE(s.refused);
        EXPECT_EQ(s.skippedLines, std::vector<int>{2});
        EXPECT_EQ(s.detailLines, std::vector<int>{3});
    }
}

TEST_F(PartsConvert, UnknownMaterialsAreListedWithTheirLines) {
    PartsImportSettings skip;
    skip.skipBadRows = true;  // does not take rows of unknown materials
    const PartsConversion c = convert(
        "material;length;width\nOak 22;1;1\nMDF 19 mm;1;1\noak 22 ;2;2\n99;3;3\n", skip);
    EXPECT_TRUE(c.refused);
    ASSERT_EQ(c.unknownMaterials.size(), 2u);
    EXPECT_EQ(c.unknownMaterials[0].name, "Oak 22");
    EXPECT_EQ(c.unknownMaterials[0].lines, (std::vector<int>{2, 4}));
    EXPECT_EQ(c.unknownMaterials[1].name, "99");
    // Each unknown name is quoted with its lines, and names are separated by "; ".
    EXPECT_EQ(c.refusalText(table), "Unknown materials: \"Oak 22\" (line 2, 4); \"99\" (line 5)");
    JobTables tables;
    EXPECT_EQ(appendPartsList(tables, c, state), 0u);
}

TEST_F(PartsConvert, RowsAreAppendedInFileOrderAndNumbered) {
    JobTables tables;
    // A detail already in the table, numbered 1, shows that numbering continues after existing
    // rows.
    tables.rxD.append(NewDetailRow(1, catalogue, 0, options, state));
    const PartsConversion c = convert("length;width;kind\n1;2;\n3;4;sheet\n5;6;\n");
    // Three rows in all: two details and one sheet.
    EXPECT_EQ(appendPartsList(tables, c, state), 3u);
    ASSERT_EQ(tables.rxD.size(), 3u);
    EXPECT_EQ(*tables.rxD.rows[1].X, 1);
    EXPECT_EQ(*tables.rxD.rows[2].X, 5);
    // New detail numbers follow the existing row: 2 and then 3.
    EXPECT_EQ(tables.rxD.rows[2].NC, 3);
    ASSERT_EQ(tables.rxM.size(), 1u);
    // Sheets are numbered separately and start at 1 in an empty sheet table.
    EXPECT_EQ(tables.rxM.rows[0].NC, 1);
}

// ru_maxrss is a peak, so the difference printed by the test shows only growth above the earlier
// peak. u is zero-initialised, so a failed call reads as 0.
long maxResidentKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The time and memory are printed for the notes; the test checks that
// nothing is lost or reordered on the way.
TEST_F(PartsConvert, HundredThousandRows) {
    std::string csv = "Name;Material;Length;Width;Qty;Rotation;Order;Note\n";
    // Each generated line is roughly fifty bytes, so 100000 lines fit the reservation and the
    // string does not regrow while it is built.
    csv.reserve(6'000'000);
    for (int i = 0; i < 100000; ++i)
        csv += "Part " + std::to_string(i) + ";MDF 19 mm;" + std::to_string(100 + i % 2000) + ",5;" +
               std::to_string(50 + i % 700) + ";" + std::to_string(1 + i % 5) + ";" + std::to_string(i % 3) +
               ";K" + std::to_string(i / 100) + ";note\n";
    // Timing covers parsing, recognition, conversion and appending together.
    const long before = maxResidentKiB();
    const auto t0 = std::chrono::steady_clock::now();
    const PartsGridResult g = parseCsv(csv, {});
    ASSERT_TRUE(g.ok);
    const PartsColumnsResult cols = recogniseColumns(g.grid);
    PartsImportSettings s;
    s.decimals = 1;
    const PartsConversion c =
        convertPartsList(g.grid, cols.columns, s, catalogue, tapes, options, pickers, state, table);
    JobTables tables;
    appendPartsList(tables, c, state);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("100000 rows (%zu bytes): %.0f ms, peak resident set grew by %ld KiB\n", csv.size(), ms,
                maxResidentKiB() - before);
    ASSERT_EQ(tables.rxD.size(), 100000u);
    const DetailRow& last = tables.rxD.rows.back();
    EXPECT_EQ(last.Note, "Part 99999 note");
    // The last row has i = 99999, and 99999 % 2000 = 1999, so the length cell is "2099,5" and X is
    // 2099.5.
    EXPECT_EQ(*last.X, 100 + 99999 % 2000 + 0.5);
    // The order is "K" followed by 99999 / 100 = 999 in integer division.
    EXPECT_EQ(last.Zakaz, "K999");
    EXPECT_EQ(last.NC, 100000);
}

}  // namespace
}  // namespace kalvex::testing

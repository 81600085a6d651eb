// Parts lists from XLSX workbooks written here by hand (zip entries of
// plain XML), damaged and hostile ones included, and the round trip of the
// tables through the export and back.

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include "core/common/cp1251.h"
#include "core/files/parts_columns.h"
#include "core/files/parts_export.h"
#include "core/files/parts_grid.h"
#include "core/files/parts_import.h"
#include "core/job/commands.h"
#include "files_fixture.h"

namespace kalvex::testing {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes each entry with minizip; method 0 stores the bytes unpacked. ASSERT failures here return
// only from writeZip, and the calling test continues.
void writeZip(const std::string& path, const Entries& entries, int method = Z_DEFLATED) {
    // Append mode 0 creates the archive afresh, so a path can be rewritten by each case.
    zipFile z = zipOpen64(path.c_str(), 0);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        ASSERT_EQ(zipOpenNewFileInZip(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, data.data(), unsigned(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
    }
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
}

// Two sheets: "Parts" comes first and is read when no name is given, and "Листы" is read by name.
// Both are reached through rId entries in the rels part.
const std::string kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Parts" sheetId="1" r:id="rId1"/><sheet name="Листы" sheetId="2" r:id="rId2"/></sheets></workbook>)";
// Sheet 1's target is relative to xl/ while sheet 2's is an absolute package path, so the reader
// has to resolve both forms.
const std::string kRels =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
</Relationships>)";
// Index 0 is plain text. Index 1 is split over two rich-text runs that must be joined. Index 2
// carries a phonetic run whose text must not appear. Index 3 keeps its outer spaces and an escaped
// ampersand.
const std::string kShared =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">
<si><t>Length</t></si><si><r><t>Wid</t></r><r><rPr><b/></rPr><t>th</t></r></si>
<si><t>Name</t><rPh sb="0" eb="1"><t>ignored</t></rPh></si><si><t xml:space="preserve"> Side &amp; top </t></si></sst>)";

std::string sheetXml(const std::string& rows) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           rows + "</sheetData></worksheet>";
}

// Row 2 is missing and column C is a gap; cells without references follow
// the previous one.
const std::string kSheet1 = sheetXml(
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="D1" t="s"><v>2</v></c><c r="E1" t="inlineStr"><is><t>Rotation</t></is></c></row>)"
    R"(<row r="3"><c r="A3"><v>500.5</v></c><c><v>300</v></c><c r="D3" t="s"><v>3</v></c><c t="b"><v>1</v></c></row>)"
    R"(<row r="4"><c r="A4" t="str"><f>A3*2</f><v>1001</v></c><c r="B4" s="1"><v>2.5E2</v></c><c r="E4" t="b"><v>0</v></c></row>)");
// Holds a single Cyrillic cell, so reading it by name is visible in the first cell's text.
const std::string kSheet2 = sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Лист</t></is></c></row>)");

// The shared strings can be replaced so that a case can supply its own table.
Entries workbook(const std::string& sheet1, const std::string& shared = kShared) {
    return {{"[Content_Types].xml", "<Types/>"},
            {"xl/workbook.xml", kWorkbook},
            {"xl/_rels/workbook.xml.rels", kRels},
            {"xl/sharedStrings.xml", shared},
            {"xl/worksheets/sheet1.xml", sheet1},
            {"xl/worksheets/sheet2.xml", kSheet2}};
}

class PartsXlsx : public ScratchDir {};

TEST_F(PartsXlsx, CellsOfTheFirstOrANamedSheet) {
    writeZip(path("a.xlsx"), workbook(kSheet1));
    const PartsGridResult r = readXlsxFile(path("a.xlsx"));
    ASSERT_TRUE(r.ok) << r.problem;
    ASSERT_EQ(r.grid.rows.size(), 3u);
    const auto cells = [&](std::size_t i) {
        std::vector<std::string> t;
        for (const PartsCell& c : r.grid.rows[i].cells) t.push_back(c.text);
        return t;
    };
    EXPECT_EQ(cells(0), (std::vector<std::string>{"Length", "Width", "", "Name", "Rotation"}));
    // Shared string 3 keeps its spaces with the entity decoded. The boolean cell, placed in E
    // after the unreferenced B3, reads "TRUE".
    EXPECT_EQ(cells(1), (std::vector<std::string>{"500.5", "300", "", " Side & top ", "TRUE"}));
    // The formula cell gives its cached value. "2.5E2" is kept as written, and the absent D4 is
    // empty.
    EXPECT_EQ(cells(2), (std::vector<std::string>{"1001", "2.5E2", "", "", "FALSE"}));
    // Line numbers come from the r attributes, so the missing row 2 leaves a gap.
    EXPECT_EQ(r.grid.rows[1].line, 3);
    EXPECT_EQ(r.grid.rows[2].line, 4);
    // A typeless <v> cell is flagged as a number; a shared string is not.
    EXPECT_TRUE(r.grid.rows[1].cells[0].number);
    EXPECT_FALSE(r.grid.rows[1].cells[3].number);
    // The width is that of the widest row, five cells including the empty column C.
    EXPECT_EQ(r.grid.columns, 5u);

    // The name is matched regardless of case: "листы" finds "Листы".
    const PartsGridResult named = readXlsxFile(path("a.xlsx"), "листы");
    ASSERT_TRUE(named.ok) << named.problem;
    EXPECT_EQ(named.grid.rows[0].cells[0].text, "Лист");

    // And on into rows: numbers in point notation whatever the decimal sign.
    const PartsColumnsResult cols = recogniseColumns(r.grid);
    PartsImportSettings s;
    s.decimals = 1;
    s.decimalSign = ',';
    JobEditState state;
    // No tapes and an empty picker selection; no edge or material cells need them here.
    const PartsConversion c = convertPartsList(r.grid, cols.columns, s, sampleCatalogue(), {}, testOptions(1),
                                               {}, state, englishMessages());
    ASSERT_FALSE(c.refused) << c.refusalText(englishMessages());
    ASSERT_EQ(c.details.size(), 2u);
    EXPECT_EQ(*c.details[0].X, 500.5);
    EXPECT_EQ(c.details[0].Rotation, 1);
    // The name cell " Side & top " loses its leading space and is joined to an empty note, which
    // leaves a trailing space.
    EXPECT_EQ(c.details[0].Note, "Side & top ");
    // "2.5E2" converts to 250.
    EXPECT_EQ(*c.details[1].Y, 250);
    EXPECT_EQ(c.details[1].Rotation, 0);
}

TEST_F(PartsXlsx, DamagedAndHostileWorkbooksAreRefused) {
    // Any document type declaration refuses the part, so the nested entities are never expanded.
    const std::string bomb = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lollollollollollollol">)"
                             R"(<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
                             R"(<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>)"
                             R"(<worksheet><sheetData><row r="1"><c t="inlineStr"><is><t>&lol3;</t></is></c></row></sheetData></worksheet>)";
    struct Case {
        const char* name;
        Entries entries;
        std::string sheet;
        const char* problem;
    };
    Entries noWorkbook = workbook(kSheet1);
    // The second entry is xl/workbook.xml, so erasing it leaves a package without a workbook part.
    noWorkbook.erase(noWorkbook.begin() + 1);
    const Case cases[] = {
        {"entity expansion", workbook(bomb), "", "declares a document type"},
        {"a shared string that is not there", workbook(sheetXml(R"(<row r="1"><c t="s"><v>7</v></c></row>)")), "",
         "shared string '7'"},
        {"rows out of order", workbook(sheetXml(R"(<row r="3"><c><v>1</v></c></row><row r="2"/>)")), "",
         "out of order"},
        {"a cell beyond the column limit", workbook(sheetXml(R"(<row r="1"><c r="XFD1"><v>1</v></c></row>)")), "",
         "at most 256 columns"},
        {"a cell of another row", workbook(sheetXml(R"(<row r="1"><c r="A2"><v>1</v></c></row>)")), "",
         "does not fit its row"},
        {"gaps that would take the memory", workbook(sheetXml([] {
             std::string rows;
             // Each row has one cell at column IV, the 256th, so the empty cells before it fill
             // the row to full width. One row more than kMaxPartsCells / kMaxPartsColumns then
             // passes the cell cap while the file stays small.
             for (int r = 1; r <= int(kMaxPartsCells / kMaxPartsColumns) + 1; ++r)
                 rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"IV" + std::to_string(r) + "\"><v>1</v></c></row>";
             return rows;
         }())),
         "", "more than 5000000 cells"},
        {"one long shared string in many cells",
         workbook(sheetXml([] {
                      std::string rows;
                      // Shifting by 20 counts the whole MiB in the text cap. Each row repeats the
                      // one-MiB shared string, so one row more than that count exceeds the cap
                      // although the string is stored once. Rows without r follow the previous
                      // one.
                      for (int r = 1; r <= int(kMaxPartsTextBytes >> 20) + 1; ++r)
                          rows += "<row><c t=\"s\"><v>0</v></c></row>";
                      return rows;
                  }()),
                  "<sst><si><t>" + std::string(1 << 20, 'x') + "</t></si></sst>"),
         "", "more than 128 MiB of text"},
        {"malformed XML", workbook(sheetXml("<row r=\"1\"><c>")), "", "sheet1.xml"},
        {"no workbook part", noWorkbook, "", "no part xl/workbook.xml"},
        {"a missing sheet", workbook(kSheet1), "Prices", "no sheet 'Prices' (it has 'Parts', 'Листы')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(path("b.xlsx"), c.entries);
        const PartsGridResult r = readXlsxFile(path("b.xlsx"), c.sheet);
        EXPECT_FALSE(r.ok);
        // A refused workbook leaves no partial rows in the grid.
        EXPECT_TRUE(r.grid.rows.empty());
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
    }
}

TEST_F(PartsXlsx, CutShortOrCorruptZipIsRefused) {
    writeZip(path("good.xlsx"), workbook(kSheet1), 0);  // stored: the XML bytes stand in the file as they are
    std::vector<std::uint8_t> bytes = read("good.xlsx");
    ASSERT_TRUE(readXlsxFile(path("good.xlsx")).ok);

    // A zip's central directory sits at its end, so keeping only the first half loses it.
    write("cut.xlsx", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(bytes.size() / 2)));
    EXPECT_NE(readXlsxFile(path("cut.xlsx")).problem.find("not an XLSX"), std::string::npos);

    std::string text(bytes.begin(), bytes.end());
    // Found in the raw bytes because the entries were stored unpacked.
    const auto at = text.find("500.5");
    ASSERT_NE(at, std::string::npos);
    text[at] = '9';  // the checksum no longer matches
    write("crc.xlsx", std::vector<std::uint8_t>(text.begin(), text.end()));
    const PartsGridResult crc = readXlsxFile(path("crc.xlsx"));
    EXPECT_FALSE(crc.ok);
    EXPECT_NE(crc.problem.find("checksum"), std::string::npos) << crc.problem;

    writeText("plain.xlsx", "Length;Width\n1;2\n");
    EXPECT_FALSE(readXlsxFile(path("plain.xlsx")).ok);
}

// A part that unpacks beyond the cap is refused before it is parsed.
TEST_F(PartsXlsx, PartLargerThanTheCapIsRefused) {
    // Built by hand because the sheet entry needs zip64 and fast compression level 1, which
    // writeZip does not offer.
    zipFile z = zipOpen64(path("big.xlsx").c_str(), 0);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : workbook(kSheet1)) {
        if (name == "xl/worksheets/sheet1.xml") continue;
        zipOpenNewFileInZip(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1);
        zipWriteInFileInZip(z, data.data(), unsigned(data.size()));
        zipCloseFileInZip(z);
    }
    // The trailing 1 asks for a zip64 entry, since the unpacked size may pass 4 GiB-style limits
    // of plain zip headers.
    zipOpenNewFileInZip64(z, "xl/worksheets/sheet1.xml", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
    const std::string blanks(1 << 20, ' ');
    // Writes one-MiB chunks while n has not passed the cap, so the total exceeds kMaxXlsxPartBytes
    // by up to one chunk. Blanks pack very small, so the file on disk stays small.
    for (std::uint64_t n = 0; n <= kMaxXlsxPartBytes; n += blanks.size())
        zipWriteInFileInZip(z, blanks.data(), unsigned(blanks.size()));
    zipCloseFileInZip(z);
    zipClose(z, nullptr);
    const PartsGridResult r = readXlsxFile(path("big.xlsx"));
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.problem.find("unpacks to more than"), std::string::npos) << r.problem;
}

// Rows as the import makes them, with every field the list carries set.
JobTables sampleTables(const Catalogue& catalogue, const Options& options) {
    JobTables t;
    JobEditState state;
    SheetRow s = NewSheetRow(1, catalogue, 7, options);
    s.X = 2440;
    s.Y = 1220.5;
    s.Q = 4;
    s.Note = "from stock; \"B\"";
    s.TL = 10;
    s.TR = 5.5;
    // The trim bits are recomputed from the trims so that they agree with what the import derives.
    s.PT = TrimBits(s.TL, s.TT, s.TR, s.TB);
    t.rxM.append(s);
    SheetRow s2 = NewSheetRow(2, catalogue, 0, options);
    s2.X = 2800;
    s2.Y = 2070;
    t.rxM.append(s2);
    const struct {
        int material;
        double x, y;
        int q, rotation;
        const char *left, *top, *right, *bottom, *order, *note;
    } details[] = {
        {5, 719.5, 560, 2, 0, "ABS 2 mm white", "-", "ABS 2 mm white", "-", "K-17", "Side panel "},
        {5, 716, 396.5, 1, 2, "-", "-", "-", "-", "", ""},
        {1, 100, 50.1, 12, 1, "PVC 0.4 mm", "PVC 0.4 mm", "PVC 0.4 mm", "PVC 0.4 mm", "7",
         "two\nlines; with a \"quote\""},
    };
    int nc = 1;
    for (const auto& d : details) {
        DetailRow r = NewDetailRow(nc++, catalogue, d.material, options, state);
        r.X = d.x;
        r.Y = d.y;
        r.Q = d.q;
        r.Rotation = d.rotation;
        r.NameEL = d.left;
        r.NameET = d.top;
        r.NameER = d.right;
        r.NameEB = d.bottom;
        // "-" marks a side without tape, so each flag follows its name as the import sets it.
        r.EL = r.NameEL != "-";
        r.ET = r.NameET != "-";
        r.ER = r.NameER != "-";
        r.EB = r.NameEB != "-";
        r.Zakaz = d.order;
        r.Note = d.note;
        // Posted as the import posts its rows, so fields that posting sets compare equal after the
        // round trip.
        PostDetail(r, options, state);
        t.rxD.append(r);
    }
    return t;
}

TEST_F(PartsXlsx, TablesComeBackFromTheirExport) {
    const Catalogue catalogue = sampleCatalogue();
    const Options options = testOptions(1, 0);
    const std::vector<std::string> tapes = {"ABS 2 mm white", "PVC 0.4 mm"};
    const JobTables original = sampleTables(catalogue, options);
    MessageTable table;
    LoadPolishTerms(table, std::string(KALVEX_SOURCE_DIR) + "/resources/TermsP.txt");
    // Every language's titles must be read back, and each through both CSV and XLSX.
    for (int lang : {LangRussian, LangEnglish, LangPolish})
        for (const char* file : {"list.csv", "list.xlsx"}) {
            SCOPED_TRACE(std::string(file) + " in language " + std::to_string(lang));
            table.setLanguage(lang);
            std::string error;
            ASSERT_TRUE(writePartsFile(path(file), original, table, &error)) << error;
            // The reader is chosen by the extension, as for a file picked by the user.
            const PartsGridResult g = partsFileKind(file) == PartsFileKind::Csv ? readCsvFile(path(file), {})
                                                                                : readXlsxFile(path(file));
            ASSERT_TRUE(g.ok) << g.problem;
            const PartsColumnsResult cols = recogniseColumns(g.grid);
            ASSERT_EQ(cols.columns.headerLine, 1);
            EXPECT_TRUE(cols.columns.ignored.empty());
            PartsImportSettings s;
            // One place is enough, because every value in the sample has at most one decimal
            // (1220.5, 5.5, 396.5, 50.1).
            s.decimals = 1;
            JobEditState state;
            const PartsConversion c =
                convertPartsList(g.grid, cols.columns, s, catalogue, tapes, options, {}, state, table);
            ASSERT_FALSE(c.refused) << c.refusalText(table);
            JobTables back;
            appendPartsList(back, c, state);
            EXPECT_EQ(back.rxM.rows, original.rxM.rows);
            EXPECT_EQ(back.rxD.rows, original.rxD.rows);
        }
}

TEST_F(PartsXlsx, CsvExportForSpreadsheets) {
    JobTables t;
    DetailRow r;
    r.Name = "MDF 19 mm";
    r.X = 12.5;
    r.Y = 300;
    r.NameEL = r.NameET = r.NameER = r.NameEB = "-";
    r.Note = " padded";
    t.rxD.append(r);
    MessageTable ru;
    ru.setLanguage(LangRussian);
    // The Russian decimal sign is a comma, hence "12,5". The note with a leading space is quoted,
    // "-" edges become empty cells, and the four sheet-trim columns stay empty for a detail.
    const std::string csv = partsCsvText(partsExportSheet(t, ru), localeDecimalSign(ru));
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "Тип;Материал;Длина;Ширина;Количество;Поворот;Кромка слева;Кромка сверху;Кромка справа;"
              "Кромка снизу;Заказ;Примечание;Слева от листа;Сверху от листа;Справа от листа;Снизу от листа\r\n"
              "Деталь;MDF 19 mm;12,5;300;1;0;;;;;;\" padded\";;;;\r\n");
    // An extension with no writer is refused with no error text asked for, and no file is left
    // behind.
    EXPECT_FALSE(writePartsFile(path("list.ods"), t, ru, nullptr));
    EXPECT_FALSE(fs::exists(path("list.ods")));
}

}  // namespace
}  // namespace kalvex::testing

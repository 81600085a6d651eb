/*
 * Tests buildExportText, WriteExportFile and exportLength on layouts assembled by hand. ExportTest
 * makes slot 3 the shown slot and sizes each of its per-material vectors to the catalogue. Each
 * test then adds sheets, details and rests to that slot alone. The expected text has one
 * tab-separated CRLF line per detail row number and per rest, with lengths divided and rounded by
 * the pair passed in.
 */
#include <gtest/gtest.h>

#include "core/files/export_file.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

class ExportTest : public testing::ScratchDir {
protected:
    Catalogue catalogue = testing::sampleCatalogue();
    LayoutStore store;

    void SetUp() override {
        testing::ScratchDir::SetUp();
        const std::size_t n = catalogue.size();
        store.ShownSlot = 3;
        auto& slot = store.slot(3);
        slot.Sheets.assign(n, {});
        slot.Details.assign(n, {});
        slot.Computed.assign(n, 0);
    }

    // Also raises the material's Computed flag. It returns a reference into that material's sheet
    // vector, which the caller uses before adding another sheet to the same material.
    List& addSheet(int m, std::uint16_t nc, int copies, std::uint16_t detailCount) {
        List s;
        s.NC = nc;
        s.MatIndex = m;
        s.Used = 1;
        s.Copies = copies;
        s.DetailCount = detailCount;
        store.slot(3).Computed[std::size_t(m)] = 1;
        return store.slot(3).Sheets[std::size_t(m)].emplace_back(s);
    }
    // A negative sheet index leaves the detail unplaced, with Placed 0.
    void addDetail(int m, std::uint16_t nc, int sheet, float x, float y, const std::string& note = "") {
        Detail d;
        d.MatIndex = m;
        d.NC = nc;
        d.SheetIndex = sheet;
        d.Placed = sheet >= 0 ? 1 : 0;
        d.X = x;
        d.Y = y;
        d.Note = note;
        store.slot(3).Details[std::size_t(m)].push_back(d);
    }
};

TEST_F(ExportTest, OneSheetGroupsDetailsByRowAndAddsItsRest) {
    const int mdf = 5;
    addSheet(mdf, 1, 1, 4);
    addDetail(mdf, 5, 0, 300.4f, 200, " side ");
    addDetail(mdf, 2, 0, 500, 400, "door");
    addDetail(mdf, 2, 0, 500, 400, "door");
    addDetail(mdf, 2, 0, 500, 400, "door");
    addDetail(mdf, 9, -1, 10, 10);  // not placed
    RestM r;
    r.SheetIndex = 0;
    r.MatIndex = mdf;
    r.Name = "R1";
    r.W = 300;
    r.H = 200;
    store.slot(3).Rests.push_back(r);
    RestM elsewhere = r;
    elsewhere.MatIndex = 0;  // another material's sheet 0
    store.slot(3).Rests.push_back(elsewhere);

    // Lines are ordered by detail row number, 2 before 5, and the three equal rows merge into one
    // count of 3. The unplaced detail and the rest on material 0 are dropped, the blanks around "
    // side " are trimmed, and 300.4 rounds to 300.
    EXPECT_EQ(buildExportText(store, catalogue, {1, 0}),
              "1\tMDF 19 mm\t2\tdoor\t3\tPart\t500\t400\r\n"
              "1\tMDF 19 mm\t5\tside\t1\tPart\t300\t200\r\n"
              "1\tMDF 19 mm\tR1\tR1\t1\tRest\t300\t200\r\n");
    // {10, 2} divides lengths by 10 and prints two decimals, so 500 becomes 50.00; 39 characters
    // is exactly the first line.
    EXPECT_EQ(buildExportText(store, catalogue, {10, 2}).substr(0, 39), "1\tMDF 19 mm\t2\tdoor\t3\tPart\t50.00\t40.00\r\n");
}

TEST_F(ExportTest, RepeatedAndEmptySheetsAreSkipped) {
    const int glass = 2;
    addSheet(glass, 1, 2, 1);  // carries the layout for two identical sheets
    List& repeat = addSheet(glass, 1, 0, 0);
    repeat.RepeatOf = 0;
    addSheet(glass, 2, 1, 0);  // no details
    addDetail(glass, 1, 0, 1000, 500);
    addDetail(glass, 1, 1, 1000, 500);  // on the repeated sheet
    // A material with sheets but no computed flag.
    addSheet(0, 3, 1, 1);
    store.slot(3).Computed[0] = 0;
    addDetail(0, 1, 0, 100, 100);

    // Only the first sheet yields a line. The repeat, the sheet with no details and the material
    // whose Computed flag was cleared give nothing, and the count stays 1 although the sheet has
    // two copies.
    EXPECT_EQ(buildExportText(store, catalogue, {1, 0}), "1\tFloat glass 4 mm\t1\t\t1\tPart\t1000\t500\r\n");
}

// The grouping is not bounded by a table: row numbers beyond 1001, up to the
// largest a detail row can have, are counted and written in order.
TEST_F(ExportTest, RowNumbersAbove1001AreGroupedLikeAnyOther) {
    const int hdf = 4;
    addSheet(hdf, 7, 1, 4);
    addDetail(hdf, 65535, 0, 10, 20);
    addDetail(hdf, 1002, 0, 30, 40);
    addDetail(hdf, 65535, 0, 10, 20);
    addDetail(hdf, 1001, 0, 50, 60);
    // Ordering is numeric, 1001, 1002, 65535, and the two 65535 details merge into a count of 2.
    EXPECT_EQ(buildExportText(store, catalogue, {1, 0}),
              "7\tHDF 3 mm\t1001\t\t1\tPart\t50\t60\r\n"
              "7\tHDF 3 mm\t1002\t\t1\tPart\t30\t40\r\n"
              "7\tHDF 3 mm\t65535\t\t2\tPart\t10\t20\r\n");
}

TEST_F(ExportTest, WritesCp1251AndReportsSuccess) {
    const int oak = 0;
    addSheet(oak, 1, 1, 1);
    addDetail(oak, 1, 0, 716.5f, 396, "Дверь");
    // The last argument picks the box text: 2 gives this English text, and 1 gives the other one
    // checked below.
    const ExportResult r = WriteExportFile(path("out.cex"), store, catalogue, {1, 0}, 2);
    ASSERT_TRUE(r.written);
    EXPECT_EQ(r.boxText, "Export File\n" + path("out.cex") + "\nis successfully create");
    // The half rounds up, so 716.5 is written as 717; the note goes out as one byte per character.
    const std::string expected = "1\tChipboard 16 mm oak\t1\t\xC4\xE2\xE5\xF0\xFC\t1\tPart\t717\t396\r\n";
    EXPECT_EQ(read("out.cex"), std::vector<std::uint8_t>(expected.begin(), expected.end()));

    // Nothing computed: an empty file, and still the success box.
    LayoutStore empty;
    const ExportResult e = WriteExportFile(path("empty.cex"), empty, catalogue, {1, 0}, 1);
    ASSERT_TRUE(e.written);
    EXPECT_TRUE(read("empty.cex").empty());
    EXPECT_EQ(e.boxText, "Файл экспорта\n" + path("empty.cex") + "\nуспешно сформирован");
}

TEST(ExportLength, ScaleDigitsAndHalves) {
    EXPECT_EQ(exportLength(716.5f, 1, 0), "717");
    // A negative value that rounds to zero prints without a sign.
    EXPECT_EQ(exportLength(-0.4f, 1, 0), "0");
    EXPECT_EQ(exportLength(1234.5f, 1000, 3), "1.235");  // 1.2345 is not exact; it lies above the half
    // 2.25 is exact in float, so it sits on the half and rounds up to 2.3.
    EXPECT_EQ(exportLength(2.25f, 1, 1), "2.3");
    EXPECT_EQ(exportLength(300, 1, 2), "300.00");
}

}  // namespace
}  // namespace kalvex

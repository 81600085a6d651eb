// The sample jobs in examples/ are produced here. Run with
// KALVEX_WRITE_EXAMPLES=1 to (re)write them; otherwise the committed files
// are checked against what the generator gives and opened like a user would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "core/common/file_io.h"
#include "core/files/batch.h"
#include "core/files/imports.h"
#include "core/files/spec_file.h"
#include "core/files/spec_records.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

// Builds the sample jobs in code, turns them into the four files under examples/, and checks those
// files in two tests. kitchenJob and glassJob fill sheet and detail tables through sheet() and
// detail(), which look every material up in databaseSampleCatalogue. kitchenShapes gives the
// outline that the kitchen's corner shelf points at through a shared id, and kitchenText renders
// the kitchen as plain text. exampleFiles encodes all of it; the first test writes or compares
// those bytes, and the second opens the files with readJobFile and compares the result with the
// generators.
const std::string kExamples = std::string(KALVEX_SOURCE_DIR) + "/examples/";

// The catalogue a new database starts with: the samples are for it, so their
// catalogue numbers must be its numbers.
Catalogue databaseSampleCatalogue() {
    return {
        {2, "Chipboard 16 mm oak", 4.4}, {1, "Chipboard 16 mm white", 4.4}, {6, "Float glass 4 mm", 0},
        {7, "Float glass 6 mm", 0},      {5, "HDF 3 mm", 3},                {3, "MDF 19 mm", 4},
        {8, "Mirror 4 mm", 0},           {4, "Plywood 18 mm birch", 3.2},
    };
}

// Returns the material's position in databaseSampleCatalogue, e.g. 4 for "HDF 3 mm", or -1 for a
// name not listed; every caller here passes a listed name.
int pickerIndex(const std::string& name) {
    const Catalogue c = databaseSampleCatalogue();
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i].Mat == name) return int(i);
    return -1;
}

// Catalogue number of the named material: "HDF 3 mm" sits at index 4, whose number is 5. The name
// must be in the catalogue, because the index is used as it comes.
int numberOf(const std::string& name) { return databaseSampleCatalogue()[std::size_t(pickerIndex(name))].Num; }

// Sheet row with one trim on all four edges. PT becomes 15 for any positive trim and 0 otherwise,
// and KW comes from the catalogue entry, so sheet(white, ..., 10, ...) gets KW 4.4 and PT 15.
SheetRow sheet(const std::string& mat, double x, double y, int q, double trim, const std::string& note) {
    SheetRow s;
    s.Name = mat;
    s.Num = numberOf(mat);
    s.Ind = pickerIndex(mat);
    s.KW = databaseSampleCatalogue()[std::size_t(s.Ind)].KW;
    s.X = x;
    s.Y = y;
    s.Q = q;
    s.TL = s.TT = s.TR = s.TB = trim;
    s.PT = trim > 0 ? 15 : 0;
    s.Note = note;
    return s;
}

// Tapes as "left top right bottom" names, "-" for none.
DetailRow detail(const std::string& mat, double x, double y, int q, int rotation, const std::string& note,
                 const std::string& tape = "", const char* sides = "----") {
    DetailRow d;
    d.Name = mat;
    d.Num = numberOf(mat);
    d.Ind = pickerIndex(mat);
    d.X = x;
    d.Y = y;
    d.Q = q;
    d.Rotation = rotation;
    d.Note = note;
    d.Zakaz = "K-2026-014";
    // The pointers follow the order of sides, so "-T--" sets only ET and NameET to the tape, while
    // the other three get false and "-". With the default arguments no edge is taped.
    std::string* names[4] = {&d.NameEL, &d.NameET, &d.NameER, &d.NameEB};
    bool* flags[4] = {&d.EL, &d.ET, &d.ER, &d.EB};
    for (int i = 0; i < 4; ++i) {
        *flags[i] = sides[i] == 'T';
        *names[i] = sides[i] == 'T' ? tape : "-";
    }
    return d;
}

// The corner shelf's Fold and every record of kitchenShapes carry this value, which is what ties
// that row to its outline records.
constexpr std::int32_t kCornerShelfId = 5550001;

// Three sheet rows and 30 detail rows: the 29 listed plus the corner shelf appended last, which
// the read test counts on.
JobTables kitchenJob() {
    JobTables t;
    const std::string white = "Chipboard 16 mm white", oak = "Chipboard 16 mm oak", hdf = "HDF 3 mm";
    const std::string pvc2 = "PVC 2 mm white", pvc04 = "PVC 0.4 mm white", oak2 = "PVC 2 mm oak";
    t.rxM.append(sheet(white, 2800, 2070, 5, 10, "carcass"));
    t.rxM.append(sheet(oak, 2800, 2070, 2, 10, "fronts"));
    t.rxM.append(sheet(hdf, 2440, 1220, 3, 0, "backs"));
    const std::vector<DetailRow> rows = {
        detail(white, 720, 560, 2, 1, "Base 600 side", pvc2, "-T--"),
        detail(white, 568, 560, 1, 1, "Base 600 bottom", pvc2, "-T--"),
        detail(white, 568, 100, 2, 1, "Base 600 rail", pvc04, "-T--"),
        detail(white, 566, 520, 1, 1, "Base 600 shelf", pvc04, "-T--"),
        detail(white, 720, 560, 2, 1, "Base 400 side", pvc2, "-T--"),
        detail(white, 368, 560, 1, 1, "Base 400 bottom", pvc2, "-T--"),
        detail(white, 368, 100, 2, 1, "Base 400 rail", pvc04, "-T--"),
        detail(white, 720, 560, 2, 1, "Sink 800 side", pvc2, "-T--"),
        detail(white, 768, 560, 1, 1, "Sink 800 bottom", pvc2, "-T--"),
        detail(white, 768, 100, 3, 1, "Sink 800 rail", pvc04, "-T--"),
        detail(white, 720, 560, 2, 1, "Drawers 600 side", pvc2, "-T--"),
        detail(white, 568, 560, 1, 1, "Drawers 600 bottom", pvc2, "-T--"),
        detail(white, 500, 150, 6, 1, "Drawer box side", pvc04, "-T--"),
        detail(white, 468, 150, 6, 1, "Drawer box end", pvc04, "-T--"),
        detail(white, 720, 300, 6, 1, "Wall unit side", pvc2, "TTTT"),
        detail(white, 568, 284, 6, 1, "Wall unit top/bottom", pvc04, "-T--"),
        detail(white, 566, 260, 3, 1, "Wall unit shelf", pvc04, "-T--"),
        detail(white, 2000, 100, 2, 1, "Plinth", pvc04, "-T-T"),
        detail(oak, 716, 596, 3, 0, "Door base 600", oak2, "TTTT"),
        detail(oak, 716, 396, 1, 0, "Door base 400", oak2, "TTTT"),
        detail(oak, 716, 396, 2, 0, "Door sink 800", oak2, "TTTT"),
        detail(oak, 176, 596, 1, 0, "Drawer front top", oak2, "TTTT"),
        detail(oak, 266, 596, 2, 0, "Drawer front", oak2, "TTTT"),
        detail(oak, 716, 596, 3, 0, "Door wall unit", oak2, "TTTT"),
        detail(oak, 720, 580, 1, 0, "End panel", oak2, "TT-T"),
        detail(hdf, 716, 596, 5, 1, "Back 600"),
        detail(hdf, 716, 396, 1, 1, "Back 400"),
        detail(hdf, 716, 796, 1, 1, "Back sink 800"),
        detail(hdf, 496, 464, 6, 1, "Drawer bottom"),
    };
    for (const DetailRow& d : rows) t.rxD.append(d);
    DetailRow corner = detail(white, 300, 300, 2, 1, "Corner shelf", pvc2, "----");
    // Only this row has PD "A", which kitchenText uses to leave it out of the text file; NF names
    // its outline file.
    corner.PD = "A";
    corner.Fold = kCornerShelfId;
    corner.NF = "corner_shelf.dxf";
    t.rxD.append(corner);
    RenumberRows(t.rxM);
    RenumberRows(t.rxD);
    return t;
}

// A five-sided corner shelf 300 x 300 and its copy turned by 90 degrees.
ShapeStore kitchenShapes() {
    // Closed outline: the last point repeats the first, so the loop below yields five segments,
    // from 0,0 to 300,0 and on round to 0,300 and back to 0,0.
    const std::vector<std::pair<float, float>> pts = {{0, 0}, {300, 0}, {300, 100}, {100, 300}, {0, 300}, {0, 0}};
    ShapeStore s;
    // Records go in this order: one 'b' record carrying the 300 x 300 size, five '1' segments, an
    // 'R' record, the five turned segments and a closing 'E', 13 in all. Fields follow
    // outlineBytes in the fixture: size, two ends, centre, radius, kind and id, with -1 where a
    // field is unused.
    s.push_back({300, 300, -1, -1, -1, -1, -1, -1, -1, 'b', kCornerShelfId});
    auto lines = [&](bool turned) {
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            auto [x1, y1] = pts[i];
            auto [x2, y2] = pts[i + 1];
            if (turned) {
                // Turning maps (x, y) to (y, 300 - x), which keeps the shape inside the 300
                // square: (300, 0) goes to (0, 0) and (100, 300) goes to (300, 200).
                std::tie(x1, y1) = std::make_pair(y1, 300 - x1);
                std::tie(x2, y2) = std::make_pair(y2, 300 - x2);
            }
            s.push_back({-1, -1, x1, y1, x2, y2, -1, -1, -1, '1', kCornerShelfId});
        }
    };
    lines(false);
    s.push_back({-1, -1, -1, -1, -1, -1, -1, -1, -1, 'R', kCornerShelfId});
    lines(true);
    s.push_back({-1, -1, -1, -1, -1, -1, -1, -1, -1, 'E', kCornerShelfId});
    return s;
}

// Glass job: the sheets are untrimmed, so PT stays 0, and no detail is taped. It has no shaped
// row, so exampleFiles writes no outline file for it.
JobTables glassJob() {
    JobTables t;
    const std::string g4 = "Float glass 4 mm", g6 = "Float glass 6 mm", mirror = "Mirror 4 mm";
    t.rxM.append(sheet(g4, 3210, 2250, 2, 0, "stock sheet"));
    t.rxM.append(sheet(g6, 3210, 2250, 1, 0, "stock sheet"));
    t.rxM.append(sheet(mirror, 2250, 1605, 2, 0, "jumbo cut"));
    const std::vector<DetailRow> rows = {
        detail(g4, 1196, 396, 4, 1, "Cabinet door glass"),
        detail(g4, 562, 246, 6, 1, "Wall unit shelf"),
        detail(g4, 800, 600, 3, 1, "Picture frame"),
        detail(g4, 400, 300, 8, 1, "Picture frame small"),
        detail(g6, 1400, 800, 1, 1, "Table top"),
        detail(g6, 900, 500, 2, 1, "Coffee table top"),
        detail(g6, 1000, 300, 4, 1, "Shower shelf"),
        detail(mirror, 1500, 600, 1, 1, "Hall mirror"),
        detail(mirror, 800, 600, 3, 1, "Bathroom mirror"),
        detail(mirror, 1800, 400, 2, 0, "Wardrobe door mirror"),
    };
    for (const DetailRow& d : rows) t.rxD.append(d);
    RenumberRows(t.rxM);
    RenumberRows(t.rxD);
    return t;
}

// Default stream formatting uses six significant digits and drops trailing zeros, so 2800 prints
// as 2800 and 4.4 as 4.4.
std::string number(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The kitchen job as a text specification; notes lose their blanks there.
std::string kitchenText() {
    const JobTables t = kitchenJob();
    std::string out = "Kitchen K-2026-014, text specification\r\n[Material]\r\n";
    // Sheet lines are separated by single blanks: X, Y, the 1-based picker index, quantity, a
    // literal 0, the four trims, then the note. The white carcass sheet becomes "2800 2070 2 5 0
    // 10 10 10 10 carcass".
    for (const SheetRow& s : t.rxM.rows)
        out += number(*s.X) + " " + number(*s.Y) + " " + std::to_string(s.Ind + 1) + " " + std::to_string(s.Q) +
               " 0 " + number(s.TL) + " " + number(s.TT) + " " + number(s.TR) + " " + number(s.TB) + " " + s.Note +
               "\r\n";
    out += "[Detail]\r\n";
    for (const DetailRow& d : t.rxD.rows) {
        // The corner shelf is the only PD "A" row, so the text carries 29 details, as the read
        // test expects.
        if (d.PD == "A") continue;
        std::string note = d.Note;
        for (char& c : note)
            if (c == ' ') c = '_';
        // Detail lines put two blanks between fields: X, Y, the 1-based picker index, quantity,
        // rotation and the note with underscores for blanks, e.g. "720  560  2  2  1
        // Base_600_side". Sheet notes are single words and are left as they are.
        out += number(*d.X) + "  " + number(*d.Y) + "  " + std::to_string(d.Ind + 1) + "  " + std::to_string(d.Q) +
               "  " + std::to_string(d.Rotation) + "  " + note + "\r\n";
    }
    return out;
}

struct ExampleFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The four committed files: kitchen.spc and glass.spc from encodeJobRecords, kitchen.spca from the
// outline records, and kitchen.tc3 as the raw bytes of the CRLF text.
std::vector<ExampleFile> exampleFiles() {
    const std::string text = kitchenText();
    return {
        {"kitchen.spc", encodeJobRecords(kitchenJob(), 1)},
        {"kitchen.spca", encodeShapeRecords(kitchenShapes())},
        {"glass.spc", encodeJobRecords(glassJob(), 1)},
        {"kitchen.tc3", std::vector<std::uint8_t>(text.begin(), text.end())},
    };
}

TEST(Examples, CommittedFilesAreTheGeneratedOnes) {
    // Only the variable's presence counts, not its value. In writing mode each file is written and
    // then still read back and compared, so that mode also checks the write-read round trip.
    const bool writing = std::getenv("KALVEX_WRITE_EXAMPLES") != nullptr;
    for (const ExampleFile& f : exampleFiles()) {
        const std::string path = kExamples + f.name;
        if (writing) {
            ASSERT_TRUE(writeFileAtomically(path, f.bytes)) << path;
        }
        const auto onDisk = readWholeFile(path, 1 << 20);
        ASSERT_TRUE(onDisk.has_value()) << path;
        EXPECT_EQ(*onDisk, f.bytes) << path << " differs; rerun with KALVEX_WRITE_EXAMPLES=1";
    }
}

TEST(Examples, OpenCleanlyWithTheSampleCatalogue) {
    MessageTable msgs = testing::englishMessages();
    JobReadSetup setup;
    setup.catalogue = databaseSampleCatalogue();
    setup.options = testing::testOptions(1);
    // New outline ids count up from 77 through a reference capture, so the shaped row read back is
    // expected to carry Fold 77, not kCornerShelfId.
    std::int32_t next = 77;
    setup.newShapeId = [&] { return next++; };

    const LoadedJob kitchen = readJobFile(kExamples + "kitchen.spc", setup, msgs);
    ASSERT_TRUE(kitchen.ok) << kitchen.status.text;
    EXPECT_EQ(kitchen.tables.rxM.rows, kitchenJob().rxM.rows);
    EXPECT_EQ(kitchen.tables.rxD.size(), 30u);
    EXPECT_EQ(kitchen.tables.rxD.rows.back().Fold, 77);
    EXPECT_EQ(kitchen.shapes.size(), kitchenShapes().size());
    // Row 0 is the white carcass sheet, whose catalogue KW is 4.4.
    EXPECT_DOUBLE_EQ(kitchen.tables.rxM.rows[0].KW, 4.4);

    const LoadedJob glass = readJobFile(kExamples + "glass.spc", setup, msgs);
    ASSERT_TRUE(glass.ok);
    EXPECT_EQ(glass.tables.rxD.rows, glassJob().rxD.rows);

    const LoadedJob text = readJobFile(kExamples + "kitchen.tc3", setup, msgs);
    ASSERT_TRUE(text.ok) << text.status.text;
    auto sheets = kitchenJob().rxM.rows;
    for (SheetRow& s : sheets) s.Note += ' ';  // every note word is followed by a blank
    EXPECT_EQ(text.tables.rxM.rows, sheets);
    // 29 rather than 30, because the corner shelf is not in the text. Notes keep their underscores
    // and gain the trailing blank.
    ASSERT_EQ(text.tables.rxD.size(), 29u);
    EXPECT_EQ(text.tables.rxD.rows[0].Note, "Base_600_side ");
}

}  // namespace
}  // namespace kalvex

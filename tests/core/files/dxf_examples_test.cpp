// The shaped sample parts in examples/ (three DXF drawings) and the job that
// uses them are produced here. Run with KALVEX_WRITE_EXAMPLES=1 to (re)write
// them; otherwise the committed files are checked against the generator and
// read back like a user would.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

#include "core/common/file_io.h"
#include "core/files/batch.h"
#include "core/files/dxf_import.h"
#include "core/files/spec_file.h"
#include "core/files/spec_records.h"
#include "files_fixture.h"

namespace kalvex {
namespace {

// KALVEX_SOURCE_DIR comes from the build; the tests read, and when asked write, files in the
// source tree's examples folder.
const std::string kExamples = std::string(KALVEX_SOURCE_DIR) + "/examples/";

// The sample database's catalogue in picker order.
Catalogue databaseSampleCatalogue() {
    // Entries are sorted by name, not by their first field, so pickerIndex("MDF 19 mm") is 5.
    return {
        {2, "Chipboard 16 mm oak", 4.4}, {1, "Chipboard 16 mm white", 4.4}, {6, "Float glass 4 mm", 0},
        {7, "Float glass 6 mm", 0},      {5, "HDF 3 mm", 3},                {3, "MDF 19 mm", 4},
        {8, "Mirror 4 mm", 0},           {4, "Plywood 18 mm birch", 3.2},
    };
}

// The position in picker order, or -1 when the name is absent.
int pickerIndex(const std::string& name) {
    const Catalogue c = databaseSampleCatalogue();
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i].Mat == name) return int(i);
    return -1;
}

struct Vertex {
    double x, y;
    double bulge = 0;  // 0: no group 42
};

// The bulge of an arc turning by `degrees` counter-clockwise.
double bulgeFor(double degrees) { return std::tan(degrees * std::numbers::pi / 180 / 4); }

// Fixed-point with a set number of places, so 550 is written as "550.0000" at four places and the
// text is the same on every run.
std::string fixed(double v, int places) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(places);
    out << v;
    return out.str();
}

// A drawing laid out as CAD programs write release 2000 files: a header,
// then one closed lightweight polyline on layer "0".
std::string drawingText(const std::vector<Vertex>& vertices, bool constantWidth) {
    // Group codes are padded to three characters, as in " 10" and "  0". Group 90 holds the vertex
    // count, and group 70 holds 1 for a closed polyline.
    std::vector<std::string> l = {"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1015", "  9",
                                  "$INSUNITS", " 70", "     4", "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES",
                                  "  0", "LWPOLYLINE", "  5", "2F", "330", "1F", "100", "AcDbEntity", "  8", "0",
                                  "100", "AcDbPolyline", " 90", "     " + std::to_string(vertices.size()), " 70",
                                  "     1"};
    // The optional constant width, group 43.
    if (constantWidth) l.insert(l.end(), {" 43", "0.0"});
    for (const Vertex& v : vertices) {
        l.insert(l.end(), {" 10", fixed(v.x, 4), " 20", fixed(v.y, 4)});
        // Group 42 is written only when the vertex has a bulge, with ten decimals.
        if (v.bulge != 0) l.insert(l.end(), {" 42", fixed(v.bulge, 10)});
    }
    l.insert(l.end(), {"  0", "ENDSEC", "  0", "EOF"});
    std::string out;
    // Every line ends in CR LF.
    for (const std::string& s : l) out += s + "\r\n";
    return out;
}

// One sample drawing: its file name; the note, material and quantity its job row gets; its fixed
// outline identifier; and the expected box.
struct ShapedPart {
    std::string file;
    std::string note;
    std::string material;
    int quantity;
    std::int32_t id;
    double width, height;  // the box the outline should give
    std::string text;
};

std::vector<ShapedPart> shapedParts() {
    // tan(90/4 degrees) is about 0.4142, for a quarter turn; tan(45 degrees) is exactly 1, for a
    // half circle.
    const double quarter = bulgeFor(90), half = bulgeFor(180);
    return {
        // Open-ended shelf: the two front corners rounded with radius 50.
        {"rounded_shelf.dxf", "Rounded shelf", "Chipboard 16 mm oak", 4, 6610001, 600, 250,
         drawingText({{0, 0}, {550, 0, quarter}, {600, 50}, {600, 200, quarter}, {550, 250}, {0, 250}}, true)},
        // Half-round tabletop 1200 x 600; written without the optional width group.
        {"half_round_tabletop.dxf", "Half-round tabletop", "Chipboard 16 mm oak", 1, 6610002, 1200, 600,
         drawingText({{0, 0}, {1200, 0, half}}, false)},
        // Quarter-round corner shelf of radius 400.
        {"corner_shelf_round.dxf", "Round corner shelf", "MDF 19 mm", 3, 6610003, 400, 400,
         drawingText({{0, 0}, {400, 0, quarter}, {0, 400}}, true)},
    };
}

SheetRow sheet(const std::string& mat, double x, double y, int q) {
    const Catalogue c = databaseSampleCatalogue();
    SheetRow s;
    s.Ind = pickerIndex(mat);
    s.Name = mat;
    s.Num = c[std::size_t(s.Ind)].Num;
    s.KW = c[std::size_t(s.Ind)].KW;
    s.X = x, s.Y = y, s.Q = q;
    s.TL = s.TT = s.TR = s.TB = 10;
    s.PT = 15;
    s.Note = "shaped parts";
    return s;
}

// The job: the shaped parts as "Добавить" adds them, with a few plain
// details beside them.
struct ShapedJob {
    JobTables tables;
    ShapeStore shapes;
};

// Two sheets come first. Each drawing is then imported and added as a shaped row with
// AddDxfDetail, followed by two plain rows, and the rows are renumbered at the end.
ShapedJob shapedJob(const std::string& folder) {
    ShapedJob job;
    job.tables.rxM.append(sheet("Chipboard 16 mm oak", 2800, 2070, 2));
    job.tables.rxM.append(sheet("MDF 19 mm", 2800, 2070, 1));
    const Options options = testing::testOptions(1);
    JobEditState state;
    state.defaultRotation = 1;
    for (const ShapedPart& p : shapedParts()) {
        // Each part's import gets its own fixed identifier, so the encoded job is the same bytes
        // on every run and can match the committed files.
        const DxfImportResult r = ImportDxfDetail(folder + p.file, [&] { return p.id; });
        EXPECT_FALSE(r.preview.failed) << p.file;
        // A failed import is already reported above, and the part is skipped rather than added.
        if (r.preview.failed) continue;
        AddDxfDetail(r.preview, job.tables, job.shapes, databaseSampleCatalogue(), pickerIndex(p.material), options,
                     state);
        DetailRow& row = job.tables.rxD.rows.back();
        row.NF = p.file;  // the drawing beside the job, wherever it lies
        row.Note = p.note;
        row.Q = p.quantity;
    }
    for (auto [x, y, q, note] : {std::tuple{720.0, 300.0, 4, "Side panel"}, std::tuple{568.0, 300.0, 2, "Top"}}) {
        // Plain rows are appended with the oak material and finished by PostDetail once their
        // sizes, quantity and note are set.
        DetailRow& d = AppendNewDetailRow(job.tables.rxD, databaseSampleCatalogue(),
                                          pickerIndex("Chipboard 16 mm oak"), options, state);
        d.X = x, d.Y = y, d.Q = q, d.Note = note;
        PostDetail(d, options, state);
    }
    // Numbering runs once, after every row of both tables is in place.
    RenumberRows(job.tables.rxM);
    RenumberRows(job.tables.rxD);
    return job;
}

TEST(ShapedExamples, CommittedFilesAreTheGeneratedOnes) {
    // Only whether the variable is set counts, not its value.
    const bool writing = std::getenv("KALVEX_WRITE_EXAMPLES") != nullptr;
    for (const ShapedPart& p : shapedParts()) {
        if (writing) {
            // When writing, the file is replaced first, so the check below confirms that what was
            // written reads back.
            ASSERT_TRUE(writeFileAtomically(kExamples + p.file, p.text));
        }
        const auto onDisk = readWholeFile(kExamples + p.file, 1 << 20);
        ASSERT_TRUE(onDisk.has_value()) << p.file;
        EXPECT_EQ(std::string(onDisk->begin(), onDisk->end()), p.text)
            << p.file << " differs; rerun with KALVEX_WRITE_EXAMPLES=1";
    }
    const ShapedJob job = shapedJob(kExamples);
    // The job tables become the .spc bytes and the outline store the .spca bytes.
    const std::vector<std::uint8_t> main = encodeJobRecords(job.tables, 1), companion = encodeShapeRecords(job.shapes);
    if (writing) {
        ASSERT_TRUE(writeFileAtomically(kExamples + "shaped_parts.spc", main));
        ASSERT_TRUE(writeFileAtomically(kExamples + "shaped_parts.spca", companion));
    }
    // A missing file gives an empty optional, which never equals the encoded bytes.
    EXPECT_EQ(readWholeFile(kExamples + "shaped_parts.spc", 1 << 20), main);
    EXPECT_EQ(readWholeFile(kExamples + "shaped_parts.spca", 1 << 20), companion);
}

TEST(ShapedExamples, DrawingsGiveTheirBoxesAndTheJobOpens) {
    for (const ShapedPart& p : shapedParts()) {
        SCOPED_TRACE(p.file);
        // Every import here may use identifier 1, as only the box is checked.
        const DxfImportResult r = ImportDxfDetail(kExamples + p.file, [] { return 1; });
        ASSERT_FALSE(r.preview.failed);
        EXPECT_NEAR(r.preview.records.front().width, p.width, 0.01);
        EXPECT_NEAR(r.preview.records.front().height, p.height, 0.01);
    }

    JobReadSetup setup;
    setup.catalogue = databaseSampleCatalogue();
    setup.options = testing::testOptions(1);
    std::int32_t next = 500;
    // Counts up from 500, so each shaped row read from the job gets a new identifier of its own.
    setup.newShapeId = [&] { return next++; };
    const LoadedJob job = readJobFile(kExamples + "shaped_parts.spc", setup, testing::englishMessages());
    ASSERT_TRUE(job.ok) << job.status.text;
    ASSERT_EQ(job.tables.rxD.size(), 5u);
    int shaped = 0;
    for (const DetailRow& d : job.tables.rxD.rows) {
        // Only rows marked "A" are shaped; the two plain rows are skipped.
        if (d.PD != "A") continue;
        ++shaped;
        // Each outline came along under the row's new identifier.
        const DxfPreview outline = ShowDxfDetail(DetailTable{{d}, 0, {}}, job.shapes);
        ASSERT_FALSE(outline.records.empty()) << d.Note;
        EXPECT_EQ(outline.records.front().kind, 'b');
        // The row's sizes match the outline's box to within 0.05.
        EXPECT_NEAR(outline.records.front().width, *d.X, 0.05);
        EXPECT_NEAR(outline.records.front().height, *d.Y, 0.05);
    }
    // Three shaped rows out of five.
    EXPECT_EQ(shaped, 3);
}

}  // namespace
}  // namespace kalvex

/*
 * Checks that a session written to a scratch directory through takeSessionSnapshot and
 * writeSessionSnapshot reads back through loadSession, including when the files are damaged, cut
 * short, replaced or hold names the code page loses. The fixture's save and load helpers run each
 * round trip: save fails the test on any error, and load empties the tables and shapes first. The
 * tests also cover the session note's text form, the layout files written beside the job, the copy
 * a background save encodes from, and a job whose values the files cannot hold.
 */
#include <gtest/gtest.h>

#include "core/diagrams/layout_file.h"
#include "core/files/spec_records.h"
#include "core/state/session_state.h"
#include "core/files/files_fixture.h"

namespace kalvex {
namespace {

// A catalogue with a material whose name code page 1251 cannot hold ("ł").
Catalogue polishCatalogue() {
    Catalogue c = testing::sampleCatalogue();
    c.push_back({9, "Szkło float 4 mm", 0});
    return c;
}

// Builds one sheet row and `details` detail rows, all with the same material name and number, so a
// job holds details + 1 records: 29 details give the 30 records the first test expects. Each
// detail gets X = 400 + i so no two detail rows are equal.
JobTables sampleJob(const std::string& material, std::int32_t num, int details) {
    JobTables t;
    SheetRow s;
    s.NC = 1;
    s.Num = num;
    s.Name = material;
    s.X = 3210;
    s.Y = 2250;
    s.Q = 2;
    t.rxM.append(s);
    for (int i = 0; i < details; ++i) {
        DetailRow d;
        d.NC = i + 1;
        d.Num = num;
        d.Name = material;
        d.X = 400 + i;
        d.Y = 300;
        d.Q = 1;
        d.NameEL = d.NameET = d.NameER = d.NameEB = "-";
        t.rxD.append(d);
    }
    return t;
}

// ScratchDir supplies dir_ and the read, write and path helpers used below, so each test works on
// its own files.
class SessionStateTest : public testing::ScratchDir {
protected:
    Catalogue catalogue = polishCatalogue();
    MessageTable msgs = testing::englishMessages();
    JobTables tables;
    ShapeStore shapes;

    // Clearing tables and shapes first means a check sees only rows this load brought, not rows
    // left by an earlier load in the same test.
    SessionLoadResult load() {
        tables = {};
        shapes = {};
        return loadSession(dir_.string(), tables, shapes, catalogue, testing::testOptions(0), msgs);
    }
    // A failed ASSERT here returns only from this helper, so a caller that must stop on a failed
    // save relies on gtest ending the test after the helper returns.
    void save(const JobTables& job, const std::optional<ShownLayout>& layout = std::nullopt) {
        SessionSnapshot snapshot;
        std::string error;
        ASSERT_TRUE(takeSessionSnapshot(job, {}, 0, layout, catalogue, snapshot, &error)) << error;
        ASSERT_TRUE(writeSessionSnapshot(sessionFilesIn(dir_.string()), snapshot, &error)) << error;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
};

// A cut inside a record loads no rows at all, while a cut at a record boundary keeps the 8 whole
// records; both report the file as destroyed and keep a copy.
TEST_F(SessionStateTest, DamagedStateKeptAndMessageShown) {
    const JobTables job = sampleJob("MDF 19 mm", 3, 29);  // 30 records
    struct Case {
        const char* what;
        std::size_t keepBytes;  // of "Kalvex3.dat" as written
        std::size_t rowsLoaded;
    };
    const Case cases[] = {
        {"cut inside a record", 9684, 0},
        {"cut at a record boundary", 8 * kSpecRecordSize, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saving at the top of each pass restores a full 30-record file, so the second case cuts a
        // sound file, not the first case's remains.
        save(job);
        std::vector<std::uint8_t> bytes = read("Kalvex3.dat");
        ASSERT_EQ(bytes.size(), 30 * kSpecRecordSize);
        bytes.resize(c.keepBytes);
        write("Kalvex3.dat", bytes);

        const SessionLoadResult r = load();
        EXPECT_EQ(tables.rxM.size() + tables.rxD.size(), c.rowsLoaded);
        EXPECT_EQ(r.problem.icon, IconError);
        EXPECT_NE(r.problem.text.find("File is Destroyed \"Kalvex3.dat\". Input Data Error"), std::string::npos)
            << r.problem.text;
        EXPECT_NE(r.problem.text.find("A copy of the file is kept as \"Kalvex3.dat.damaged\""), std::string::npos)
            << r.problem.text;
        // The copy holds the bytes as found after the cut, and the second pass's copy replaces the
        // first one's.
        EXPECT_EQ(read("Kalvex3.dat.damaged"), bytes);  // the newest damaged file
        EXPECT_FALSE(r.keepFailed);
    }

    // A damaged outline file is kept as well.
    save(job);
    // Three bytes are too few for a sound outline file; the tables file is untouched, so all 29
    // details still load.
    write("Kalvex3.dac", {1, 2, 3});
    const SessionLoadResult r = load();
    EXPECT_EQ(tables.rxD.size(), 29u);
    EXPECT_NE(r.problem.text.find("\"Kalvex3.dac.damaged\""), std::string::npos) << r.problem.text;
    EXPECT_EQ(read("Kalvex3.dac.damaged"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(SessionStateTest, SoundOrEmptyStateKeepsNoCopy) {
    save(sampleJob("MDF 19 mm", 3, 2));
    SessionLoadResult r = load();
    EXPECT_TRUE(r.problem.empty()) << r.problem.text;
    EXPECT_EQ(tables.rxD.size(), 2u);

    // Empty tables write an empty file: the welcome's "File is Destroyed"
    // follows, but nothing was lost and nothing is copied.
    save(JobTables{});
    // An empty save writes a file with no records; load still gives the tables status text but
    // reports no problem and makes no copy.
    r = load();
    EXPECT_TRUE(r.problem.empty()) << r.problem.text;
    EXPECT_EQ(r.job.tablesStatus.text, "File is Destroyed \"Kalvex3.dat\". Input Data Error");
    EXPECT_FALSE(exists("Kalvex3.dat.damaged"));

    // A bigger job copied in by hand is not taken for a cut-short one.
    save(sampleJob("MDF 19 mm", 3, 1));
    // Only the tables file is replaced, with six records from a five-detail job, and all five
    // details load without a problem.
    write("Kalvex3.dat", encodeJobRecords(sampleJob("MDF 19 mm", 3, 5), 0));
    r = load();
    EXPECT_TRUE(r.problem.empty()) << r.problem.text;
    EXPECT_EQ(tables.rxD.size(), 5u);
}

// The name's "ł" cannot be stored, so the file holds "?" in its place; load finds material number
// 9 in the catalogue and puts its spelling back in the sheet row and in both detail rows.
TEST_F(SessionStateTest, CodePageLosingMaterialNameRestoredByNumber) {
    save(sampleJob("Szkło float 4 mm", 9, 2));
    // The file holds the name as the code page can: "Szk?o float 4 mm".
    const std::vector<std::uint8_t> stored = read("Kalvex3.dat");
    EXPECT_EQ(decodeSpecRecord(std::span(stored).first(kSpecRecordSize)).Name, "Szk?o float 4 mm");

    const SessionLoadResult r = load();
    EXPECT_TRUE(r.problem.empty()) << r.problem.text;
    ASSERT_EQ(tables.rxM.size(), 1u);
    ASSERT_EQ(tables.rxD.size(), 2u);
    for (const DetailRow& d : tables.rxD.rows) {
        EXPECT_EQ(d.Name, "Szkło float 4 mm");
        EXPECT_EQ(d.Num, 9);
    }
    EXPECT_EQ(tables.rxM.rows[0].Name, "Szkło float 4 mm");
    EXPECT_EQ(r.job.lastMaterial, 8);
}

// Records count from 1 with the sheet row first, so the second detail row is record 3; that row is
// dropped and named, and the first detail still loads.
TEST_F(SessionStateTest, RowsThatCannotBeRestoredAreNamedAndTheFileKept) {
    JobTables job = sampleJob("MDF 19 mm", 3, 2);
    job.rxD.rows[1].Num = 77;  // neither number nor name in the catalogue
    job.rxD.rows[1].Name = "Retired material";
    save(job);
    const std::vector<std::uint8_t> written = read("Kalvex3.dat");

    const SessionLoadResult r = load();
    EXPECT_EQ(tables.rxD.size(), 1u);
    EXPECT_EQ(r.job.rowsNotRestored, (std::vector<std::uint64_t>{3}));
    EXPECT_NE(r.problem.text.find("Rows not restored (their material is not in the catalogue), records of the file: 3"),
              std::string::npos)
        << r.problem.text;
    // The copy kept beside the job is the whole file as saved, not only the rows that failed.
    EXPECT_EQ(read("Kalvex3.dat.damaged"), written);
}

// The note must survive a round trip unchanged, and a line break in the history entry must not let
// "layout 1" inside it read as the layout flag.
TEST_F(SessionStateTest, SessionNoteReadsBackAndRefusesForeignText) {
    const SessionNote note{8440, true, "12:30:05"};
    EXPECT_EQ(decodeSessionNote(encodeSessionNote(note)), note);
    // A line break in the entry cannot split the note.
    EXPECT_EQ(decodeSessionNote(encodeSessionNote({1, false, "a\nlayout 1"}))->hasLayout, false);
    // Each text is refused: it is empty, lacks the tables and layout lines, has a count that is
    // not a number or does not fit, has a layout flag other than 0 or 1, or has the wrong first
    // line.
    const char* foreign[] = {
        "", "Kalvex3 session 1\n", "Kalvex3 session 1\ntables x\nlayout 0\n",
        "Kalvex3 session 1\ntables 99999999999999999999\nlayout 0\n", "Kalvex3 session 1\ntables 5\nlayout 2\n",
        "something else\ntables 5\nlayout 0\n",
    };
    for (const char* text : foreign) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeSessionNote(text).has_value());
    }
}

// One sheet for catalogue index 5 in slot 0 is enough to make the layout files differ from an
// empty layout.
TEST_F(SessionStateTest, LayoutStateWrittenWithTheJobAndNamedForRestoring) {
    LayoutStore store;
    const std::size_t materials = catalogue.size();
    store.SheetCount.assign(materials, 0);
    store.DetailCount.assign(materials, 0);
    LayoutStore::Slot& slot = store.slot(0);
    slot.Sheets.assign(materials, {});
    slot.Details.assign(materials, {});
    slot.Computed.assign(materials, 0);
    List sheet;
    sheet.X = 2800;
    sheet.Y = 2070;
    sheet.Used = 1;
    sheet.Copies = 1;
    sheet.RepeatOf = -1;
    sheet.MatIndex = 5;
    sheet.Num = 3;
    slot.Sheets[5].push_back(sheet);
    store.SheetCount[5] = 1;

    save(sampleJob("MDF 19 mm", 3, 1), ShownLayout{&store, 0, "Kitchen", "10:11:12"});
    const SessionFiles files = sessionFilesIn(dir_.string());
    // The files on disk must equal what the encoders give for the same store, slot, catalogue and
    // name.
    EXPECT_EQ(read(kLayoutStateFile), EncodeLayoutRecords(store, 0, catalogue, "Kitchen"));
    EXPECT_EQ(read(kLayoutStateKerfFile), EncodeKerfFile(catalogue, &store, 0));

    SessionLoadResult r = load();
    ASSERT_TRUE(r.note);
    EXPECT_EQ(r.note->historyEntry, "10:11:12");
    EXPECT_EQ(layoutStateToRestore(files, r.note), files.layout);

    // A later save without a layout leaves the old layout file unused.
    save(sampleJob("MDF 19 mm", 3, 1));
    r = load();
    EXPECT_TRUE(exists(kLayoutStateFile));
    EXPECT_FALSE(layoutStateToRestore(files, r.note).has_value());

    // Nothing is taken from a slot a calculation fills.
    store.BusySlot = 0;
    save(sampleJob("MDF 19 mm", 3, 1), ShownLayout{&store, 0, "", "x"});
    EXPECT_FALSE(load().note->hasLayout);
}

// The background save encodes a copy while the window goes on changing the
// tables and the layout: the copy must give the bytes of the moment it was taken.
TEST_F(SessionStateTest, CopyForTheWorkerEncodesAsTheMomentItWasTaken) {
    LayoutStore store;
    store.SheetCount.assign(catalogue.size(), 0);
    store.DetailCount.assign(catalogue.size(), 0);
    store.slot(3).Sheets.assign(catalogue.size(), {});
    store.slot(3).Details.assign(catalogue.size(), {});
    Detail d;
    d.X = 500;
    d.Y = 400;
    d.PosX = 10;
    store.slot(3).Details[5].push_back(d);
    store.DetailCount[5] = 1;
    JobTables job = sampleJob("MDF 19 mm", 3, 3);
    const ShownLayout shown{&store, 3, "H", "E"};

    SessionSnapshot direct;
    ASSERT_TRUE(takeSessionSnapshot(job, {}, 1, shown, catalogue, direct));
    // The copy is taken before the job and the store change; a snapshot made from it afterwards
    // must equal the one taken directly before the changes, field by field.
    const auto copy = copySession(job, {}, 1, shown, catalogue);
    job.rxD.rows[0].X = 999;
    store.slot(3).Details[5][0].PosX = 77;
    SessionSnapshot fromCopy;
    ASSERT_TRUE(takeSessionSnapshot(*copy, fromCopy));
    EXPECT_EQ(fromCopy.tables, direct.tables);
    EXPECT_EQ(fromCopy.layout, direct.layout);
    EXPECT_EQ(fromCopy.layoutKerf, direct.layoutKerf);
    EXPECT_EQ(fromCopy.note, direct.note);

    // A slot being calculated is not copied.
    store.BusySlot = 3;
    // Once the shown slot is busy, the copy holds no layout at all.
    EXPECT_FALSE(copySession(job, {}, 1, shown, catalogue)->layout.has_value());
}

// X = 1e9 is above the 10000000 limit, so the snapshot fails with a message naming the row, and
// because nothing is written the earlier file stays byte for byte.
TEST_F(SessionStateTest, AJobTheFilesCannotHoldIsNotWritten) {
    save(sampleJob("MDF 19 mm", 3, 1));
    const std::vector<std::uint8_t> before = read("Kalvex3.dat");
    JobTables job = sampleJob("MDF 19 mm", 3, 1);
    job.rxM.rows[0].X = 1e9;
    SessionSnapshot snapshot;
    std::string error;
    EXPECT_FALSE(takeSessionSnapshot(job, {}, 0, std::nullopt, catalogue, snapshot, &error));
    EXPECT_EQ(error, "cannot save sheet row 1: X is 1e+09 (sizes and trims must be finite and at most 10000000)");
    EXPECT_EQ(read("Kalvex3.dat"), before);
}

}  // namespace
}  // namespace kalvex

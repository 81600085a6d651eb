/*
 * Checks the catalogue edits that reach into a job's two tables: renaming a material and setting
 * its kerf, removing every row of a material, renaming an edge tape across detail rows, and
 * refusing a duplicate material name. Each test builds its own job with sampleJob, so no state
 * carries from one test to the next.
 */
#include <gtest/gtest.h>

#include "core/job/catalogue_edits.h"

namespace kalvex {
namespace {

// Builds three sheet rows and three detail rows with materials 1, 2 and 1, so material 1 owns rows
// 0 and 2 of each table. Every tape field except NameET holds "PVC". Both tables are then
// renumbered.
JobTables sampleJob() {
    JobTables t;
    for (int num : {1, 2, 1}) {
        SheetRow s;
        s.Num = num;
        s.Name = "old";
        s.KW = 9;
        t.rxM.append(s);
        DetailRow d;
        d.Num = num;
        d.Name = "old";
        d.NameE = d.NameEL = "PVC";
        d.NameET = "-";
        t.rxD.append(d);
    }
    RenumberRows(t.rxM);
    RenumberRows(t.rxD);
    return t;
}

TEST(CatalogueEdits, EditRenamesRowsOfThatMaterialAndAppliesTheKerfRule) {
    struct Case { float sawWidth; double expectedKW; };
    // A saw width of 0 or 0.0004 keeps the kerf given in the edit (4.4), while 3.5 replaces it, so
    // a near-zero saw width counts as none. Only rows of material 1 change, and sheet row 1 keeps
    // its name and KW 9.
    for (const Case c : {Case{0.f, 4.4}, Case{0.0004f, 4.4}, Case{3.5f, 3.5}}) {
        JobTables t = sampleJob();
        Options o = processStartOptions();
        o.SawWidth = c.sawWidth;
        ApplyMaterialEdit(t, 1, "Oak", 4.4, o);
        EXPECT_EQ(t.rxM.rows[0].Name, "Oak");
        EXPECT_DOUBLE_EQ(t.rxM.rows[0].KW, c.expectedKW) << c.sawWidth;
        EXPECT_EQ(t.rxM.rows[1].Name, "old");
        EXPECT_DOUBLE_EQ(t.rxM.rows[1].KW, 9);
        EXPECT_EQ(t.rxD.rows[2].Name, "Oak");
        EXPECT_EQ(t.rxD.rows[1].Name, "old");
    }
}

TEST(CatalogueEdits, DeletingAMaterialRemovesItsRowsAndRenumbers) {
    JobTables t = sampleJob();
    t.rxM.marked = {0, 2};
    t.rxD.current = 2;
    // The count covers both tables: two sheet rows and two detail rows of material 1 make 4. The
    // detail cursor sat on removed row 2, so it moves to the single row left at index 0. Removing
    // that row as well leaves no current row.
    EXPECT_EQ(RemoveMaterialRows(t, 1), 4u);
    ASSERT_EQ(t.rxM.size(), 1u);
    EXPECT_EQ(t.rxM.rows[0].Num, 2);
    EXPECT_EQ(t.rxM.rows[0].NC, 1);
    EXPECT_TRUE(t.rxM.marked.empty());
    EXPECT_EQ(t.rxD.current, 0);
    EXPECT_EQ(RemoveMaterialRows(t, 2), 2u);
    EXPECT_EQ(t.rxD.current, -1);
}

TEST(CatalogueEdits, TapeRenameTouchesEveryFieldButNeverNoTape) {
    JobTables t = sampleJob();
    // Only fields that hold "PVC" change. NameET holds "-", the no-tape marker, and a rename from
    // "-" also leaves it as it is.
    RenameTapeInRows(t.rxD, "PVC", "ABS");
    EXPECT_EQ(t.rxD.rows[0].NameE, "ABS");
    EXPECT_EQ(t.rxD.rows[0].NameEL, "ABS");
    EXPECT_EQ(t.rxD.rows[0].NameET, "-");
    RenameTapeInRows(t.rxD, "-", "X");
    EXPECT_EQ(t.rxD.rows[0].NameET, "-");
}

TEST(CatalogueEdits, ASecondMaterialOfTheSameNameIsRefused) {
    const std::vector<NamedMaterial> names = {{1, "Szkło float 4 mm"}, {2, "ДСП 16 мм белая"}, {3, " MDF 19 mm "}};
    struct Case {
        const char* name;
        std::string typed;
        std::int32_t editedNum;  // 0: adding
        bool taken;
    };
    // Names are compared without letter case, including Polish and Cyrillic letters, and with
    // outer blanks trimmed on both the typed and the stored side. Inner blanks must match. A
    // nonzero editedNum leaves that material out of the check, so an edit may keep its own name in
    // another case.
    const Case cases[] = {
        {"the same name again", "Szkło float 4 mm", 0, true},
        {"Polish capitals and blanks around", "  SZKŁO FLOAT 4 MM ", 0, true},
        {"Cyrillic in another case", "дсп 16 ММ БЕЛАЯ", 0, true},
        {"stored with blanks around", "mdf 19 mm", 0, true},
        {"a blank inside counts", "Szkło float  4 mm", 0, false},
        {"a new name", "Szkło float 6 mm", 0, false},
        {"editing keeps its own name in another case", "SZKŁO float 4 mm", 1, false},
        {"editing into another material's name", "mdf 19 MM", 1, true},
    };
    for (const Case& c : cases) EXPECT_EQ(MaterialNameTaken(names, c.typed, c.editedNum), c.taken) << c.name;
    // An empty name list never reports a clash.
    EXPECT_FALSE(MaterialNameTaken({}, "Szkło float 4 mm", 0));
}

}  // namespace
}  // namespace kalvex

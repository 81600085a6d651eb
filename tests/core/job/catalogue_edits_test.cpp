#include <gtest/gtest.h>

#include "core/job/catalogue_edits.h"

namespace kalvex {
namespace {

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
    RenameTapeInRows(t.rxD, "PVC", "ABS");
    EXPECT_EQ(t.rxD.rows[0].NameE, "ABS");
    EXPECT_EQ(t.rxD.rows[0].NameEL, "ABS");
    EXPECT_EQ(t.rxD.rows[0].NameET, "-");
    RenameTapeInRows(t.rxD, "-", "X");
    EXPECT_EQ(t.rxD.rows[0].NameET, "-");
}

}  // namespace
}  // namespace kalvex

#include <gtest/gtest.h>

#include "core/app/messages.h"
#include "core/job/first_run.h"

namespace kalvex {
namespace {

TEST(FirstRunSamples, SidesFromTheFirstFivePickerEntriesAndNumberedNotes) {
    DetailTable t;
    for (int i = 0; i < 3; ++i) t.append(DetailRow{});
    const std::vector<std::string> entries = {"-", "Band Type 1", "Band Type 2", "Band Type 3", "Band Type 4",
                                              "Band Type 5"};
    // A scripted source: each call gives the next value, reduced below n.
    std::vector<int> draws = {0, 4, 1, 9, 5, /* row 2 */ 2, 2, 2, 2, 0, /* row 3 */ 4, 0, 0, 0, 6};
    std::size_t at = 0;
    std::vector<int> bounds;
    ApplyFirstRunSamples(t, entries, LangEnglish, [&](int n) {
        bounds.push_back(n);
        return draws[at++] % n;
    });
    const DetailRow& a = t.rows[0];
    EXPECT_EQ(a.NameEL, "-");
    EXPECT_FALSE(a.EL);
    EXPECT_EQ(a.NameET, "Band Type 4");
    EXPECT_TRUE(a.ET);
    EXPECT_EQ(a.NameEB, "Band Type 4");  // 9 % 5: never the fifth tape
    EXPECT_EQ(a.Note, "Note 6");
    EXPECT_EQ(t.rows[1].Note, "Note 1");
    EXPECT_EQ(t.rows[2].Note, "Note 1");
    EXPECT_EQ(bounds, (std::vector<int>{5, 5, 5, 5, 6, 5, 5, 5, 5, 6, 5, 5, 5, 5, 6}));
}

TEST(FirstRunSamples, WithoutTapesOnlyTheNotesChange) {
    DetailTable t;
    DetailRow r;
    r.NameEL = "keep";
    t.append(r);
    ApplyFirstRunSamples(t, {}, LangRussian, [](int) { return 6; });
    EXPECT_EQ(t.rows[0].NameEL, "keep");
    EXPECT_EQ(t.rows[0].Note, "Примечание 7");
}

}  // namespace
}  // namespace kalvex

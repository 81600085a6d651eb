/*
 * Checks how ApplyFirstRunSamples fills new detail rows with sample edge tapes and numbered notes.
 * Each choice comes from a caller-supplied source that is given an upper bound. The tests script
 * or fix that source so the chosen entries can be predicted, and they show that rows already
 * holding the user's note or tape are left alone.
 */
#include <gtest/gtest.h>

#include "core/app/messages.h"
#include "core/job/first_run.h"

namespace kalvex {
namespace {

TEST(FirstRunSamples, SidesFromTheFirstFivePickerEntriesAndNumberedNotes) {
    DetailTable t;
    for (int i = 0; i < 3; ++i) t.append(DetailRow{});
    // There are six entries, but the side draws below have a bound of 5, so only the first five
    // can be picked and "Band Type 5" never appears.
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
    // The fifth draw gives 5 % 6 = 5. Notes are numbered from one, so index 5 becomes "Note 6".
    EXPECT_EQ(a.Note, "Note 6");
    EXPECT_EQ(t.rows[1].Note, "Note 1");
    EXPECT_EQ(t.rows[2].Note, "Note 1");
    // Each row asks for four side draws with a bound of 5, then one note draw with a bound of 6.
    EXPECT_EQ(bounds, (std::vector<int>{5, 5, 5, 5, 6, 5, 5, 5, 5, 6, 5, 5, 5, 5, 6}));
}

TEST(FirstRunSamples, WithoutTapesOnlyTheNotesChange) {
    DetailTable t;
    DetailRow r;
    r.NameEL = "-";
    t.append(r);
    // This source ignores its bound and always returns 6, which becomes note number 7 in the
    // current language's wording.
    ApplyFirstRunSamples(t, {}, LangRussian, [](int) { return 6; });
    EXPECT_EQ(t.rows[0].NameEL, "-");
    EXPECT_EQ(t.rows[0].Note, "Примечание 7");
}

TEST(FirstRunSamples, TheUsersRowsAreNeverOverwritten) {
    DetailTable t;
    auto row = [&](const std::string& note, const std::string& left, bool leftFlag) {
        DetailRow r;
        r.Note = note;
        r.NameEL = left;
        r.EL = leftFlag;
        r.NameET = r.NameER = r.NameEB = "-";
        t.append(r);
    };
    row("Door base 600", "-", false);  // a note
    row("", "PVC 2 mm white", true);   // a tape
    row("", "PVC 2 mm white", false);  // a tape named, its flag not yet set
    row("   ", "-", false);            // nothing of the user's
    // The last row's note is only spaces, so it counts as empty and is the only row filled.
    const DetailTable before = t;
    // Every draw takes its largest value. With two entries, a side gets entry 1, and the note draw
    // of 5 gives "Note 6".
    ApplyFirstRunSamples(t, {"-", "Band Type 1"}, LangEnglish, [](int n) { return n - 1; });
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(t.rows[i], before.rows[i]) << i;
    EXPECT_EQ(t.rows[3].Note, "Note 6");
    EXPECT_EQ(t.rows[3].NameEL, "Band Type 1");
}

}  // namespace
}  // namespace kalvex

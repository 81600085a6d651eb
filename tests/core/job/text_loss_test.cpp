// Texts the cp1251 files cannot keep are found and named, never lost unseen.
#include <gtest/gtest.h>

#include "core/common/cp1251.h"
#include "core/job/grid_support.h"
#include "core/job/text_loss.h"

namespace kalvex {
namespace {

TEST(TextLossTest, CharactersOutsideTheCodePage) {
    struct Case {
        const char* text;
        const char* lost;
    };
    const Case cases[] = {
        {"Zürich", "ü"},  // cp1251 has no ü either
        {"Дуб светлый", ""},
        {"plain", ""},
        {"€ and №", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(charactersLostInCp1251(c.text), c.lost) << c.text;
    // Code page 1251 has none of the Polish letters; each is named once.
    EXPECT_EQ(charactersLostInCp1251("Łódź żółć"), "Łóźżłć");
    EXPECT_EQ(utf8ToCp1251("Łódź"), "??d?");
    EXPECT_EQ(charactersLostInCp1251("\xFF"), "\xEF\xBF\xBD");  // malformed UTF-8
}

TEST(TextLossTest, FirstLossInTableOrderWithItsPlace) {
    JobTables t;
    SheetRow s;
    s.NC = 1;
    s.Name = "Chipboard";
    s.Note = "Riga";
    t.rxM.append(s);
    DetailRow a;
    a.NC = 1;
    a.Note = "door";
    t.rxD.append(a);
    EXPECT_FALSE(FirstTextLoss(t).has_value());

    DetailRow b;
    b.NC = 2;
    b.NameEB = "PVC ł";
    b.Note = "Łódź";
    t.rxD.append(b);
    auto loss = FirstTextLoss(t);
    ASSERT_TRUE(loss.has_value());
    EXPECT_FALSE(loss->sheet);
    EXPECT_EQ(loss->row, 2);
    EXPECT_EQ(loss->column, DC_NameE);  // side tapes come before the note
    EXPECT_EQ(loss->characters, "ł");

    MessageTable english;
    english.setLanguage(LangEnglish);
    t.rxD.rows[1].NameEB = "-";
    loss = FirstTextLoss(t);
    ASSERT_TRUE(loss.has_value());
    EXPECT_EQ(SavedTextLossNote(*loss, english), "Characters lost in the file: Łóź (2, Notes)");
    EXPECT_EQ(TypedTextLossMessage("ł", english).icon, IconError);
}

// A job of many Polish rows: every place is named up to the limit, the rest
// counted, so the status line stays readable.
TEST(TextLossTest, EveryLossNamedUpToTheLimit) {
    MessageTable english;
    english.setLanguage(LangEnglish);
    JobTables t;
    const std::size_t rows = kListedTextLosses + 5;
    for (std::size_t i = 0; i < rows; ++i) {
        DetailRow d;
        d.NC = std::int32_t(i + 1);
        d.Note = "ł";
        t.rxD.append(d);
    }
    const std::vector<TextLoss> losses = TextLosses(t);
    ASSERT_EQ(losses.size(), rows);
    const std::string note = SavedTextLossesNote(losses, english);
    const std::string detail = english.text(69);
    EXPECT_EQ(note.rfind("Characters lost in the file: ł (" + detail + " 1, Notes), ł (" + detail + " 2, Notes)", 0), 0u)
        << note;
    EXPECT_NE(note.find("(" + detail + " 20, Notes), ... (5)"), std::string::npos) << note;
    EXPECT_EQ(note.find(detail + " 21,"), std::string::npos) << note;
}

}  // namespace
}  // namespace kalvex

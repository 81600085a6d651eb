/*
 * Checks the built-in message table and the loading of Polish texts into it. A MessageTable holds
 * one text per row for each language. text(row, lang) reads a single cell, and text(row) reads the
 * column chosen by setLanguage. The Polish column starts empty and is filled by setPolish or by
 * LoadPolishTerms from a bullet-separated file. messages() and Text() reach a process-wide table
 * whose language outlives each test, and the PolishTerms fixture writes every terms file into a
 * temporary folder of its own.
 */
#include "core/app/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kalvex {
namespace {

namespace fs = std::filesystem;

// These rows hold embedded double quotes, a CRLF or a lone CR, and both built-in columns are
// compared byte for byte; the Polish cell must be empty because this fresh table has had no terms
// file loaded.
TEST(MessageTable, RowsWithQuotesAndLineBreaks) {
    const MessageTable t;
    struct Case {
        int row;
        const char* russian;
        const char* english;
    };
    const Case cases[] = {
        {131, "\u0412\u0434\u043e\u043b\u044c \u0441\u0442\u043e\u0440\u043e\u043d\u044b \"X\"", "Along X-axis"},
        {132, "\u0412\u0434\u043e\u043b\u044c \u0441\u0442\u043e\u0440\u043e\u043d\u044b \"Y\"", "Along Y-axis"},
        {235, "\u0421\u0442\u0438\u043b\u044c \"Kalvex 1\"", "\"Kalvex 1\" Style"},
        {249, "\u0421\u043f\u0438\u0441\u043e\u043a \u0434\u043b\u044f \u043f\u043e\u043b\u044f "
              "\"\u0417\u0430\u043c\u0435\u0442\u043a\u0438\" \u0434\u0435\u0442\u0430\u043b\u0435\u0439",
         "List of frequently used notes for parts"},
        {234,
         "\u0412\u0432\u0435\u0434\u0438\u0442\u0435 \u043d\u043e\u043c\u0435\u0440\u0430 \u0438/\u0438\u043b\u0438 "
         "\u0434\u0438\u0430\u043f\u0430\u0437\u043e\u043d\u044b \u0441\u0442\u0440\u0430\u043d\u0438\u0446,\r\n"
         "\u0440\u0430\u0437\u0434\u0435\u043b\u0435\u043d\u043d\u044b\u0435 \u0437\u0430\u043f\u044f\u0442\u044b\u043c\u0438. "
         "\u041d\u0430\u043f\u0440\u0438\u043c\u0435\u0440, 1,3,5-12",
         "Enter page numbers and/or page ranges,\r\nseparated by commas. For example, 1,3,5-12"},
        {250, "S \u043e\u0441\u0442\u0430\u0442\u043a\u043e\u0432 /\rS \u0440\u0430\u0437\u043c\u0435\u0449. "
              "\u0434\u0435\u0442\u0430\u043b\u0435\u0439",
         "S rest /\rS placed parts"},
        {251, "S \u0440\u0430\u0437\u043c\u0435\u0449. \u0434\u0435\u0442\u0430\u043b\u0435\u0439 /\r"
              "S \u0440\u0430\u0437\u043c\u0435\u0449. \u043b\u0438\u0441\u0442\u043e\u0432",
         "S placed parts /\rS placed sheets"},
        // Plain rows at both ends, the file messages, and texts whose blanks matter.
        {0, "\u041e\u0431\u0449\u0438\u0435", "Main"},
        {78, "\u041d\u0435 \u043d\u0430\u0439\u0434\u0435\u043d \u0444\u0430\u0439\u043b", "File not Found"},
        {79, "\u041e\u0448\u0438\u0431\u043a\u0430 \u0432 \u0438\u0441\u0445\u043e\u0434\u043d\u044b\u0445 "
             "\u0434\u0430\u043d\u043d\u044b\u0445",
         "Input Data Error"},
        {80, "\u0420\u0430\u0437\u0440\u0443\u0448\u0435\u043d \u0444\u0430\u0439\u043b", "File is Destroyed"},
        {87, "\u0441\u043e\u0445\u0440\u0430\u043d\u0435\u043d\u0430", " is saved"},
        {104, "\u041f\u0440\u0435\u0434\u044b\u0434\u0443\u0449\u0438\u0435 \u0440\u0430\u0441\u043a\u0440\u043e\u0438  ",
         "Previous Layout  "},
        {228, "\u2116 ", "No "},
        {336, "\u0421\u043e\u0435\u0434\u0438\u043d\u0438\u0442\u044c\u0441\u044f", "Connect"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.text(c.row, LangRussian), c.russian) << "row " << c.row;
        EXPECT_EQ(t.text(c.row, LangEnglish), c.english) << "row " << c.row;
        EXPECT_EQ(t.text(c.row, LangPolish), "") << "row " << c.row;
    }
}

// Row 28 lies among filled rows but has no text, 337 follows the last filled row, and -1 and
// 100000 are far outside; every one reads as an empty text rather than failing.
TEST(MessageTable, UnlistedAndOutOfRangeRowsAreEmpty) {
    const MessageTable t;
    for (int row : {-1, 28, 337, 349, 350, 100000}) {
        EXPECT_EQ(t.text(row, LangRussian), "") << row;
        EXPECT_EQ(t.text(row, LangEnglish), "") << row;
    }
}

// A new table reads English, the one-argument text() follows setLanguage, and a cell written by
// setPolish shows once Polish is chosen; the values 0, 4 and -2 are not kept as languages, each
// making language() report English and text(30) give the English cell.
TEST(MessageTable, LanguagePicksTheColumn) {
    MessageTable t;
    EXPECT_EQ(t.language(), LangEnglish);
    EXPECT_EQ(t.text(30), "Welcome");
    t.setLanguage(LangRussian);
    EXPECT_EQ(t.text(30), "\u0414\u043e\u0431\u0440\u043e \u043f\u043e\u0436\u0430\u043b\u043e\u0432\u0430\u0442\u044c");
    t.setPolish(30, "Witamy");
    t.setLanguage(LangPolish);
    EXPECT_EQ(t.text(30), "Witamy");
    for (int odd : {0, 4, -2}) {
        t.setLanguage(odd);
        EXPECT_EQ(t.language(), LangEnglish) << odd;
        EXPECT_EQ(t.text(30), "Welcome");
    }
}

// Text() reads the shared table from messages(), so after Russian is set it must equal that
// table's Russian cell; English is set again at the end because the shared language stays in force
// for whatever runs next.
TEST(MessageTable, ProcessWideTextFollowsItsLanguage) {
    messages().setLanguage(LangEnglish);
    EXPECT_EQ(Text(80), "File is Destroyed");
    messages().setLanguage(LangRussian);
    EXPECT_EQ(Text(80), messages().text(80, LangRussian));
    messages().setLanguage(LangEnglish);
}

// Each test gets a folder under the system temporary directory named after the test, so terms
// files of different tests never meet; TearDown deletes the folder with its contents.
class PolishTerms : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kalvex_terms_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
        path_ = (dir_ / "TermsP.txt").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Binary mode keeps CR and LF bytes exactly as each test writes them, so the loader's own
    // line-ending handling is what gets exercised.
    void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }

    fs::path dir_;
    std::string path_;
    MessageTable table_;
};

// UTF-8 bytes of U+2022, the separator between the Russian and Polish halves of a terms line.
#define BULLET "\xE2\x80\xA2"

// Seven lines with the fifth lacking a bullet: that line is counted in linesWithoutSeparator and
// sets reportError but takes no row, so the sixth and seventh lines land in rows 4 and 5, six rows
// are filled and row 6 stays empty.
TEST_F(PolishTerms, LineWithoutBulletIsReportedAndLaterLinesMoveUp) {
    write("a" BULLET "P0\n"
          "b" BULLET "P1\n"
          "c" BULLET "P2\n"
          "d" BULLET "P3\n"
          "no separator here\n"
          "f" BULLET "P5\n"
          "g" BULLET "P6\n");
    const PolishTermsResult r = LoadPolishTerms(table_, path_);
    EXPECT_TRUE(r.reportError);
    EXPECT_EQ(r.linesWithoutSeparator, 1);
    EXPECT_EQ(r.rowsFilled, 6);
    const char* expected[] = {"P0", "P1", "P2", "P3", "P5", "P6", ""};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(table_.text(row, LangPolish), expected[row]) << row;
}

// The leading UTF-8 byte-order mark and CRLF endings are dropped, '#' turns into CRLF, only the
// first bullet splits so later ones stay in the text, an empty Polish half still counts as a
// filled row (five rows, row 3 empty), and a last line without a break is read.
TEST_F(PolishTerms, TextAfterFirstBulletWithHashAsLineBreak) {
    write("\xEF\xBB\xBF"
          "\u041e\u0431\u0449\u0438\u0435" BULLET "Og\u00f3lne\r\n"
          "x" BULLET "Linia 1#Linia 2\r\n"
          "y" BULLET "a" BULLET "b\r\n"
          "z" BULLET "\r\n"
          "w" BULLET "ostatnia");
    const PolishTermsResult r = LoadPolishTerms(table_, path_);
    EXPECT_FALSE(r.reportError);
    EXPECT_EQ(r.rowsFilled, 5);
    EXPECT_EQ(table_.text(0, LangPolish), "Og\u00f3lne");
    EXPECT_EQ(table_.text(1, LangPolish), "Linia 1\r\nLinia 2");
    EXPECT_EQ(table_.text(2, LangPolish), "a" BULLET "b");
    EXPECT_EQ(table_.text(3, LangPolish), "");
    EXPECT_EQ(table_.text(4, LangPolish), "ostatnia");
    // The built-in columns are untouched.
    EXPECT_EQ(table_.text(1, LangEnglish), "Material");
}

// An absent file sets reportError, fills no row and leaves the Polish column empty.
TEST_F(PolishTerms, MissingFileIsReportedOnce) {
    const PolishTermsResult r = LoadPolishTerms(table_, (dir_ / "absent.txt").string());
    EXPECT_TRUE(r.reportError);
    EXPECT_EQ(r.rowsFilled, 0);
    EXPECT_EQ(table_.text(0, LangPolish), "");
}

// With kRows + 20 well-formed lines, loading stops at the last row without an error, and that row
// holds the text of line kRows - 1 counting from 0.
TEST_F(PolishTerms, MoreLinesThanRowsStopAtTheLastRow) {
    std::string text;
    for (int i = 0; i < MessageTable::kRows + 20; ++i) text += "r" BULLET "p" + std::to_string(i) + "\n";
    write(text);
    const PolishTermsResult r = LoadPolishTerms(table_, path_);
    EXPECT_FALSE(r.reportError);
    EXPECT_EQ(r.rowsFilled, MessageTable::kRows);
    EXPECT_EQ(table_.text(MessageTable::kRows - 1, LangPolish), "p" + std::to_string(MessageTable::kRows - 1));
}

}  // namespace
}  // namespace kalvex

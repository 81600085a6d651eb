/*
 * Holds the 600-row table of Russian, English and Polish texts. The constructor fills the Russian
 * and English columns from the built-in pairs, LoadPolishTerms fills the Polish column from a text
 * file, and text() picks a column by the current or a given language. messages() owns one
 * process-wide table that Text() reads, so setLanguage on that table changes what every later
 * Text() call returns.
 */
#include "core/app/messages.h"

#include <string_view>

#include "core/app/messages_table.h"
#include "core/common/file_io.h"

namespace kalvex {
namespace {

// Returned by reference for rows out of range, so it has to outlive every caller; a static object
// does.
const std::string kEmpty;

constexpr std::string_view kBullet = "\xE2\x80\xA2";  // U+2022 in UTF-8
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The real file is a few kilobytes; the cap keeps a wrong file from making us
// hold gigabytes.
constexpr std::uint64_t kMaxTermsFileBytes = 16 * 1024 * 1024;

// Maps a language to its column: Russian 1 gives 0, Polish 3 gives 2, and anything else gives
// English's column 1, so 7 reads the English text.
int columnOf(int language) {
    return (language == LangRussian || language == LangPolish) ? language - 1 : LangEnglish - 1;
}

}  // namespace

// Starts with 600 rows of three empty texts. Built-in entries with a row outside 0..599 are
// skipped, and a later entry for the same row overwrites an earlier one.
MessageTable::MessageTable() : rows_(kRows) {
    for (std::size_t i = 0; i < kBuiltInMessageCount; ++i) {
        const BuiltInMessage& m = kBuiltInMessages[i];
        if (m.row < 0 || m.row >= kRows) continue;
        rows_[std::size_t(m.row)][0] = m.russian;
        rows_[std::size_t(m.row)][1] = m.english;
    }
}

const std::string& MessageTable::text(int row) const { return text(row, language_); }

const std::string& MessageTable::text(int row, int language) const {
    if (row < 0 || row >= kRows) return kEmpty;
    // A Polish row that was never loaded reads as an empty string, not as the English text.
    return rows_[std::size_t(row)][std::size_t(columnOf(language))];
}

void MessageTable::setLanguage(int language) {
    language_ = (language == LangRussian || language == LangPolish) ? language : LangEnglish;
}

void MessageTable::setPolish(int row, std::string text) {
    if (row < 0 || row >= kRows) return;
    rows_[std::size_t(row)][LangPolish - 1] = std::move(text);
}

// Built on first use and shared by the whole process.
MessageTable& messages() {
    static MessageTable table;
    return table;
}

const std::string& Text(int n) { return messages().text(n); }

PolishTermsResult LoadPolishTerms(MessageTable& table, const std::string& termsPath) {
    PolishTermsResult result;
    const auto data = readWholeFile(termsPath, kMaxTermsFileBytes);
    // A read that gives nothing sets reportError and leaves every row as it was.
    if (!data) {
        result.reportError = true;
        return result;
    }
    std::string_view rest(reinterpret_cast<const char*>(data->data()), data->size());
    // The byte-order mark is removed once, and only at the very start.
    if (rest.starts_with(kBom)) rest.remove_prefix(kBom.size());
    int row = 0;
    while (!rest.empty()) {
        const auto eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        // The last line may have no newline. Otherwise eol + 1 skips the newline itself.
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        const auto bullet = line.find(kBullet);
        if (bullet == std::string_view::npos) {
            result.reportError = true;  // the line gives no row: later lines move up
            ++result.linesWithoutSeparator;
            continue;
        }
        // Rows past 599 are dropped, but a line without a bullet after them still counts as an
        // error.
        if (row >= MessageTable::kRows) continue;
        std::string polish;
        // Only the text after the first bullet is kept, including any space that follows it. For
        // example, a line "x", bullet, "A#B" sets its row to "A", CR LF, "B".
        for (char c : line.substr(bullet + kBullet.size())) {
            if (c == '#') polish += "\r\n";
            else polish += c;
        }
        table.setPolish(row++, std::move(polish));
        ++result.rowsFilled;
    }
    return result;
}

}  // namespace kalvex

/*
 * Gives untouched detail rows sample edge tapes and notes. A row counts as untouched when its note
 * is blank and all four sides have no tape. Each side of such a row then draws one of the first
 * picker entries, and its note becomes a numbered sample.
 */
#include "core/job/first_run.h"

#include <algorithm>

#include "core/app/messages.h"

namespace kalvex {

void ApplyFirstRunSamples(DetailTable& rxD, const std::vector<std::string>& sideTapeEntries, int language,
                          const RandomInt& random) {
    const bool russian = language == LangRussian;
    const std::string notePrefix = russian ? "Примечание " : "Note ";
    const int noteCount = russian ? 7 : 6;
    // Only the first five entries are drawn from, or fewer when the list is shorter. With no
    // entries the sides are left as they are and only the note is set.
    const int choices = int(std::min<std::size_t>(5, sideTapeEntries.size()));
    auto noTape = [](const std::string& name, bool flag) { return !flag && (name.empty() || name == "-"); };
    for (DetailRow& row : rxD.rows) {
        // An empty note or one of only spaces counts as no note, since find_first_not_of then
        // finds nothing.
        const bool untouched = row.Note.find_first_not_of(' ') == std::string::npos && noTape(row.NameEL, row.EL) &&
                               noTape(row.NameET, row.ET) && noTape(row.NameER, row.ER) && noTape(row.NameEB, row.EB);
        if (!untouched) continue;
        if (choices > 0) {
            struct Side { std::string* name; bool* flag; };
            for (Side side : {Side{&row.NameEL, &row.EL}, Side{&row.NameET, &row.ET}, Side{&row.NameER, &row.ER},
                              Side{&row.NameEB, &row.EB}}) {
                *side.name = sideTapeEntries[std::size_t(random(choices))];
                *side.flag = *side.name != "-";
            }
        }
        // random(noteCount) gives 0 to noteCount - 1, so the English notes run from "Note 1" to
        // "Note 6".
        row.Note = notePrefix + std::to_string(random(noteCount) + 1);
    }
}

}  // namespace kalvex

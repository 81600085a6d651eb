/*
 * Finds the texts in the job tables that code page 1251 cannot hold, and words the messages about
 * them. eachTextLoss walks the sheet rows and then the detail rows. For each text field it asks
 * charactersLostInCp1251 what is lost and hands each loss to a callback, which ends the walk by
 * returning false. FirstTextLoss and TextLosses are two such callbacks. The note builders name
 * each place through columnTitle, which picks the sheet or the detail grid's columns by the loss's
 * sheet flag.
 */
#include "core/job/text_loss.h"

#include "core/common/cp1251.h"
#include "core/job/grid_support.h"

namespace kalvex {

namespace {

// Calls `found` for each loss in table order until it returns false.
template <class Found>
void eachTextLoss(const JobTables& tables, Found found) {
    // A text that loses nothing gives no loss. The row recorded is the row's NC, not its position
    // in the table.
    auto check = [](bool sheet, std::int32_t nc, int column, const std::string& text) -> std::optional<TextLoss> {
        std::string lost = charactersLostInCp1251(text);
        if (lost.empty()) return std::nullopt;
        return TextLoss{sheet, nc, column, std::move(lost)};
    };
    // Sheet rows are checked in Name, then Note, so a row's first loss is its first field that
    // loses.
    for (const SheetRow& r : tables.rxM.rows)
        for (const auto& [column, text] : {std::pair<int, const std::string*>{SC_Name, &r.Name}, {SC_Note, &r.Note}})
            if (auto loss = check(true, r.NC, column, *text))
                if (!found(std::move(*loss))) return;
    // All five edge-name fields report the DC_NameE column, so losses in different edges of one
    // row carry the same column title.
    for (const DetailRow& r : tables.rxD.rows) {
        const std::pair<int, const std::string*> texts[] = {
            {DC_Name, &r.Name},   {DC_NameE, &r.NameE},  {DC_NameE, &r.NameEL}, {DC_NameE, &r.NameET},
            {DC_NameE, &r.NameER}, {DC_NameE, &r.NameEB}, {DC_Zakaz, &r.Zakaz},  {DC_Note, &r.Note},
            {DC_NoteG, &r.NoteG}, {DC_Dist1, &r.Dist1},
        };
        for (const auto& [column, text] : texts)
            if (auto loss = check(false, r.NC, column, *text))
                if (!found(std::move(*loss))) return;
    }
}

// A column index outside the grid's columns gives an empty title rather than a failure. A column
// with a titleRow takes its title from the message table; the others use their fixed title.
std::string columnTitle(const TextLoss& loss, const MessageTable& table) {
    const auto& columns = loss.sheet ? SheetGridColumns() : DetailGridColumns();
    if (loss.column < 0 || std::size_t(loss.column) >= columns.size()) return {};
    const GridColumn& c = columns[std::size_t(loss.column)];
    return c.titleRow ? table.text(c.titleRow) : std::string(c.fixedTitle);
}

constexpr int kMsgSheet = 106;   // "Лист"
constexpr int kMsgDetail = 69;   // "Деталь"

}  // namespace

std::optional<TextLoss> FirstTextLoss(const JobTables& tables) {
    std::optional<TextLoss> first;
    // Returning false after the first loss ends the walk, so later rows are never checked.
    eachTextLoss(tables, [&](TextLoss loss) {
        first = std::move(loss);
        return false;
    });
    return first;
}

std::vector<TextLoss> TextLosses(const JobTables& tables) {
    std::vector<TextLoss> all;
    // Returning true keeps the walk going to the last field of the last detail row.
    eachTextLoss(tables, [&](TextLoss loss) {
        all.push_back(std::move(loss));
        return true;
    });
    return all;
}

StatusMessage TypedTextLossMessage(const std::string& characters, const MessageTable& table) {
    return {table.text(345) + characters, IconError, 20};
}

std::string SavedTextLossNote(const TextLoss& loss, const MessageTable& table) {
    // Unlike the list note, this note gives only the row number and column, not which table the
    // row is in.
    return table.text(346) + loss.characters + " (" + std::to_string(loss.row) + ", " + columnTitle(loss, table) + ")";
}

std::string SavedTextLossesNote(const std::vector<TextLoss>& losses, const MessageTable& table) {
    std::string note = table.text(346);
    // With 23 losses and a limit of 20, places 0 to 19 are listed and ", ... (3)" follows them.
    for (std::size_t i = 0; i < losses.size() && i < kListedTextLosses; ++i) {
        const TextLoss& loss = losses[i];
        if (i) note += ", ";
        note += loss.characters + " (" + table.text(loss.sheet ? kMsgSheet : kMsgDetail) + " " +
                std::to_string(loss.row) + ", " + columnTitle(loss, table) + ")";
    }
    if (losses.size() > kListedTextLosses)
        note += ", ... (" + std::to_string(losses.size() - kListedTextLosses) + ")";
    return note;
}

}  // namespace kalvex

#include "core/job/text_loss.h"

#include "core/common/cp1251.h"
#include "core/job/grid_support.h"

namespace kalvex {

std::optional<TextLoss> FirstTextLoss(const JobTables& tables) {
    auto check = [](bool sheet, std::int32_t nc, int column, const std::string& text) -> std::optional<TextLoss> {
        std::string lost = charactersLostInCp1251(text);
        if (lost.empty()) return std::nullopt;
        return TextLoss{sheet, nc, column, std::move(lost)};
    };
    for (const SheetRow& r : tables.rxM.rows)
        for (const auto& [column, text] : {std::pair<int, const std::string*>{SC_Name, &r.Name}, {SC_Note, &r.Note}})
            if (auto loss = check(true, r.NC, column, *text)) return loss;
    for (const DetailRow& r : tables.rxD.rows) {
        const std::pair<int, const std::string*> texts[] = {
            {DC_Name, &r.Name},   {DC_NameE, &r.NameE},  {DC_NameE, &r.NameEL}, {DC_NameE, &r.NameET},
            {DC_NameE, &r.NameER}, {DC_NameE, &r.NameEB}, {DC_Zakaz, &r.Zakaz},  {DC_Note, &r.Note},
            {DC_NoteG, &r.NoteG}, {DC_Dist1, &r.Dist1},
        };
        for (const auto& [column, text] : texts)
            if (auto loss = check(false, r.NC, column, *text)) return loss;
    }
    return std::nullopt;
}

StatusMessage TypedTextLossMessage(const std::string& characters, const MessageTable& table) {
    return {table.text(345) + characters, IconError, 20};
}

std::string SavedTextLossNote(const TextLoss& loss, const MessageTable& table) {
    const auto& columns = loss.sheet ? SheetGridColumns() : DetailGridColumns();
    std::string title;
    if (loss.column >= 0 && std::size_t(loss.column) < columns.size()) {
        const GridColumn& c = columns[std::size_t(loss.column)];
        title = c.titleRow ? table.text(c.titleRow) : std::string(c.fixedTitle);
    }
    return table.text(346) + loss.characters + " (" + std::to_string(loss.row) + ", " + title + ")";
}

}  // namespace kalvex

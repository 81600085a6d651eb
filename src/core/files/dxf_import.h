#pragma once
// Shaped details from DXF drawings: reading one closed lightweight polyline
// into outline records, the preview list, and the detail row "Добавить"
// appends.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "core/app/messages.h"
#include "core/app/options.h"
#include "core/common/shape_record.h"
#include "core/common/status.h"
#include "core/files/read_support.h"
#include "core/job/catalogue.h"
#include "core/job/rows.h"
#include "core/job/tables.h"

namespace kalvex {

// The working table's size; the outline as read, the marker and the turned
// copy share it, so an outline holds at most 49 entries as read.
inline constexpr int kDxfTableEntries = 100;
inline constexpr int kDxfMaxOutlineEntries = 49;
// Longer lines are never a keyword, a group code or a readable number, so
// only this much of a line is kept.
inline constexpr std::size_t kDxfMaxLineChars = 1024;

// The records of one outline: 'b', the segments as read, 'R', the turned
// segments, 'E', all with the identifier drawn from `newShapeId`. Nothing
// when the drawing holds no usable polyline or anything in it cannot be
// read (the caller then gives the damaged-file message).
std::optional<ShapeStore> ReadDxfOutline(std::istream& in, const ShapeIdSource& newShapeId);

// What the preview window shows and "Добавить" adds.
struct DxfPreview {
    ShapeStore records;    // the preview list
    std::string fileName;  // the file's full name, or the row's NF when shown
    bool failed = false;   // the last import failed: the window closes at once
    bool canAdd = false;   // the window offers "Добавить"
};

struct DxfImportResult {
    DxfPreview preview;
    StatusMessage status;  // "Загружена деталь из AutoCAD..." or "Разрушен файл ..."
};

// ImportDxfDetail: reads the chosen file into a fresh preview.
DxfImportResult ImportDxfDetail(const std::string& fileName, const ShapeIdSource& newShapeId,
                                const MessageTable& table = messages());

// "Разрушен файл", a blank and the name in double quotes.
StatusMessage dxfDamagedMessage(const std::string& fileName, const MessageTable& table = messages());

// ShowDxfDetail: the current detail's outline records and its NF, without
// "Добавить". An empty preview when there is no current row.
DxfPreview ShowDxfDetail(const DetailTable& rxD, const ShapeStore& shapes);

// "Показать деталь AutoCad" is enabled when the table has rows and the
// current detail is an "A" detail.
bool ShowDxfDetailEnabled(const DetailTable& rxD);

// "Добавить": appends the detail row (new-row values, the material of
// `picker`) with PD "A", Fold, NF, X and Y of the box rounded to Decimals,
// posts it, and copies the preview records to the end of the shape store.
// Nothing happens (false) without a file name, after a failed import or
// with an empty preview. An identifier the store already holds would tie
// two rows to one outline, so the copies then take a fresh one from
// `newShapeId` (when given).
bool AddDxfDetail(const DxfPreview& preview, JobTables& tables, ShapeStore& shapes, const Catalogue& catalogue,
                  int picker, const Options& options, JobEditState& state, const ShapeIdSource& newShapeId = {});

// The preview window's title: "Деталь AutoCad", a blank and the file's name
// without its folder (either separator) in double quotes.
std::string dxfPreviewTitle(const std::string& fileName, const MessageTable& table = messages());

// The preview box `IA`: fitted to the outline's proportions within a square
// of side clientWidth - 20, centred horizontally.
struct DxfPreviewBox {
    int left = 0, width = 0, height = 0;
    int clientHeight = 0;  // box height + 55
    int buttonsTop = 0;    // 10 pixels below the box
};
DxfPreviewBox FitDxfPreviewBox(int clientWidth, const ShapeStore& preview);

}  // namespace kalvex

/*
 * Lets the user check how a parts file will be imported and adjust it. The file is read into a
 * grid, its columns are matched to fields, and the rows are converted into sheets and details;
 * every choice in the dialog reruns the step it affects. The chain is start → reread → recognise →
 * buildPreview and convert → showConversion. Combo boxes and the first-row box feed the settings,
 * and a field picker above each preview column feeds the column map. The building_ flag is set
 * while the code itself fills these controls, so their change signals do not start the chain again
 * partway through.
 */
#include "ui/job/parts_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

#include "ui/ui_text.h"

namespace kalvex {
namespace {

// Row numbers of the dialog's texts, looked up through partsText by the helper below.
constexpr int kMsgDialogTitle = 501;
constexpr int kMsgSeparator = 502;
constexpr int kMsgDecimalSign = 503;
constexpr int kMsgEncoding = 504;
constexpr int kMsgUnits = 505;
constexpr int kMsgFirstDataRow = 506;
constexpr int kMsgSkipBadRows = 507;
constexpr int kMsgComma = 542;
constexpr int kMsgSemicolon = 543;
constexpr int kMsgTab = 544;
constexpr int kMsgAutomatic = 545;
constexpr int kMsgWorksheet = 546;
constexpr int kMsgCannotRead = 541;

QString text(int row) { return QString::fromStdString(partsText(row)); }

// A cell named by a conversion problem is painted kBadCell; a row that is not data (before the
// first data line, or the header line) is painted kNotData.
const QColor kBadCell(255, 176, 176);
const QColor kNotData(232, 232, 232);

}  // namespace

// The dialog is empty until start() is called; the constructor only builds the controls.
PartsImportDialog::PartsImportDialog(Inputs inputs, QWidget* parent) : QDialog(parent), in_(std::move(inputs)) {
    setObjectName("frmPartsImport");
    setWindowTitle(text(kMsgDialogTitle) + " - " + QFileInfo(in_.fileName).fileName());
    buildControls();
    resize(1000, 620);
}

void PartsImportDialog::buildControls() {
    auto* top = new QHBoxLayout;
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    auto combo = [this](const char* name, QStringList items) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        return c;
    };
    // The combo items are listed in the same order as the lookup arrays in reread and convert, so
    // a combo's index picks its value; reorder both together.
    sheet_ = combo("CBWorksheet", {});
    separator_ = combo("CBSeparator", {text(kMsgAutomatic), text(kMsgComma), text(kMsgSemicolon), text(kMsgTab)});
    encoding_ = combo("CBEncoding", {text(kMsgAutomatic), "UTF-8", "cp1251"});
    decimal_ = combo("CBDecimal", {text(kMsgAutomatic), ".", ","});
    units_ = combo("CBUnits", {"mm", "cm", "m", "in"});
    firstRow_ = new QSpinBox(this);
    firstRow_->setObjectName("SEFirstRow");
    // A placeholder range; recognise widens it to the file's last line once the file has been
    // read.
    firstRow_->setRange(1, 1);
    skipBad_ = new QCheckBox(text(kMsgSkipBadRows), this);
    skipBad_->setObjectName("CBSkipBad");

    // Only a workbook offers the worksheet choice. Separator and encoding stay visible but are
    // disabled for it.
    const bool xlsx = partsFileKind(in_.fileName.toStdString()) == PartsFileKind::Xlsx;
    if (xlsx) left->addRow(text(kMsgWorksheet), sheet_);
    else sheet_->hide();
    left->addRow(text(kMsgSeparator), separator_);
    left->addRow(text(kMsgEncoding), encoding_);
    separator_->setEnabled(!xlsx);
    encoding_->setEnabled(!xlsx);
    right->addRow(text(kMsgDecimalSign), decimal_);
    right->addRow(text(kMsgUnits), units_);
    right->addRow(text(kMsgFirstDataRow), firstRow_);
    top->addLayout(left);
    top->addLayout(right);
    top->addWidget(skipBad_, 0, Qt::AlignBottom);
    top->addStretch(1);

    preview_ = new QTableWidget(this);
    preview_->setObjectName("GPartsPreview");
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary_ = new QLabel(this);
    summary_->setObjectName("LPartsSummary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setObjectName("bOk");
    buttons_->button(QDialogButtonBox::Cancel)->setObjectName("bCancel");
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(preview_, 1);
    layout->addWidget(summary_);
    layout->addWidget(buttons_);

    // Worksheet, separator and encoding change how the file is read, so they reread it. Decimal
    // sign, units and skipping only change the conversion of the grid already read.
    auto reread = [this] {
        if (!building_) this->reread();
    };
    auto convert = [this] {
        if (!building_) this->convert();
    };
    connect(sheet_, &QComboBox::currentIndexChanged, this, reread);
    connect(separator_, &QComboBox::currentIndexChanged, this, reread);
    connect(encoding_, &QComboBox::currentIndexChanged, this, reread);
    connect(decimal_, &QComboBox::currentIndexChanged, this, convert);
    connect(units_, &QComboBox::currentIndexChanged, this, convert);
    connect(skipBad_, &QCheckBox::toggled, this, convert);
    // The first data line also changes which preview rows are shaded, so the preview is rebuilt
    // before converting.
    connect(firstRow_, &QSpinBox::valueChanged, this, [this](int line) {
        if (building_) return;
        setFirstDataLine(columns_, line);
        buildPreview();
        this->convert();
    });
}

// For a workbook with no sheet names, the grid is reset to an empty result that carries the
// problem text, and showConversion is shown without reading anything.
void PartsImportDialog::start() {
    if (partsFileKind(in_.fileName.toStdString()) == PartsFileKind::Xlsx) {
        std::string problem;
        const std::vector<std::string> names = xlsxSheetNames(in_.fileName.toStdString(), problem);
        if (names.empty()) {
            grid_ = PartsGridResult{};
            grid_.problem = problem;
            showConversion();
            return;
        }
        // Adding the first name would fire currentIndexChanged and reread. The flag holds that
        // back, so the file is read once, below, with the first sheet selected.
        building_ = true;
        for (const std::string& n : names) sheet_->addItem(QString::fromStdString(n));
        building_ = false;
    }
    reread();
}

void PartsImportDialog::reread() {
    CsvReadSettings csv;
    // Index 0 ("automatic") maps to delimiter 0. std::max guards index -1 from an empty combo. For
    // example, index 2 (semicolon) gives ';'.
    const char separators[] = {0, ',', ';', '\t'};
    csv.delimiter = separators[std::max(0, separator_->currentIndex())];
    const TextEncoding encodings[] = {TextEncoding::Auto, TextEncoding::Utf8, TextEncoding::Cp1251};
    csv.encoding = encodings[std::max(0, encoding_->currentIndex())];
    grid_ = readPartsFile(in_.fileName.toStdString(), csv, sheet_->currentText().toStdString());
    recognise();
}

// Remembered fields replace the recognised ones only when a header line was found, a lookup is
// set, and the stored keys convert for exactly this many columns; otherwise the recognised map
// stays.
void PartsImportDialog::recognise() {
    const PartsColumnsResult r = recogniseColumns(grid_.grid);
    columns_ = r.columns;
    if (columns_.headerLine > 0 && rememberedFields) {
        const std::string kept = rememberedFields(headerSignatureText());
        if (auto fields = fieldsFromKeysText(kept, columns_.fields.size())) columns_.fields = *fields;
    }
    building_ = true;
    // The spin box runs from 1 to the highest source line number, never below 1 even for an empty
    // grid. Setting it under the flag keeps its valueChanged from converting early.
    int lastLine = 1;
    for (const PartsRow& row : grid_.grid.rows) lastLine = std::max(lastLine, row.line);
    firstRow_->setRange(1, lastLine);
    firstRow_->setValue(columns_.firstDataLine);
    building_ = false;
    buildPreview();
    convert();
}

void PartsImportDialog::buildPreview() {
    building_ = true;
    const PartsGrid& g = grid_.grid;
    // Preview row 0 holds the field pickers, so the table has one more row than the shown data
    // rows, which are capped at kPreviewRows. The vertical header gives that row an empty label
    // and each other row its source line number.
    const int rows = std::min<int>(int(g.rows.size()), kPreviewRows);
    preview_->clear();
    preview_->setColumnCount(int(g.columns));
    preview_->setRowCount(rows + 1);
    QStringList letters;
    for (std::size_t c = 0; c < g.columns; ++c) letters << QString::fromStdString(columnLetters(c));
    preview_->setHorizontalHeaderLabels(letters);
    QStringList lines{QString()};
    for (int r = 0; r < rows; ++r) lines << QString::number(g.rows[std::size_t(r)].line);
    preview_->setVerticalHeaderLabels(lines);

    for (std::size_t c = 0; c < g.columns; ++c) {
        auto* field = new QComboBox(preview_);
        field->setObjectName(QString("CBField_") + letters[int(c)]);
        // The picker's first item is None, then every field from Name on. Each item's data is the
        // field number, so findData selects the column's current field.
        field->addItem(text(508), int(PartsField::None));
        for (int f = int(PartsField::Name); f < kPartsFieldCount; ++f)
            field->addItem(QString::fromStdString(partsFieldTitle(PartsField(f))), f);
        field->setCurrentIndex(field->findData(int(columns_.fields[c])));
        connect(field, &QComboBox::currentIndexChanged, this,
                [this, c](int index) { fieldChosen(int(c), index); });
        preview_->setCellWidget(0, int(c), field);
    }
    for (int r = 0; r < rows; ++r) {
        const PartsRow& row = g.rows[std::size_t(r)];
        const bool data = row.line >= columns_.firstDataLine && row.line != columns_.headerLine;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(row.cells[c].text));
            if (!data) item->setBackground(kNotData);
            preview_->setItem(r + 1, int(c), item);
        }
    }
    preview_->resizeColumnsToContents();
    building_ = false;
}

// chooseField returns the other columns whose pickers must go back to None, for example a column
// that already held the newly chosen field. Resetting them under the flag keeps those resets from
// re-entering this method.
void PartsImportDialog::fieldChosen(int column, int index) {
    if (building_ || column < 0) return;
    auto* combo = qobject_cast<QComboBox*>(preview_->cellWidget(0, column));
    building_ = true;
    for (std::size_t c : chooseField(columns_, std::size_t(column), PartsField(combo->itemData(index).toInt())))
        if (auto* other = qobject_cast<QComboBox*>(preview_->cellWidget(0, int(c)))) other->setCurrentIndex(0);
    building_ = false;
    convert();
}

void PartsImportDialog::convert() {
    PartsImportSettings s;
    const LengthUnit units[] = {LengthUnit::Millimetre, LengthUnit::Centimetre, LengthUnit::Metre, LengthUnit::Inch};
    // As in reread, the index maps to its unit or sign; decimal sign 0 means automatic.
    s.units = units[std::max(0, units_->currentIndex())];
    const char signs[] = {0, '.', ','};
    s.decimalSign = signs[std::max(0, decimal_->currentIndex())];
    s.decimals = in_.options.Decimals;
    s.skipBadRows = skipBad_->isChecked();
    conversion_ = convertPartsList(grid_.grid, columns_, s, in_.catalogue, in_.tapes, in_.options, in_.pickers,
                                   in_.editState);
    showConversion();
}

void PartsImportDialog::showConversion() {
    // An unreadable file shows only the problem in red, and OK stays disabled.
    if (!grid_.ok) {
        summary_->setText(text(kMsgCannotRead) + QString::fromStdString(grid_.problem));
        summary_->setStyleSheet("color: #b00000");
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(false);
        return;
    }
    // Bad cells by their place; the material cells of unknown materials too.
    std::map<std::pair<int, std::size_t>, QString> bad;
    for (const PartsCellProblem& p : conversion_.problems) {
        // Several problems on one cell are joined with line breaks into one hover text.
        QString& tip = bad[{p.line, p.column}];
        tip += (tip.isEmpty() ? "" : "\n") + QString::fromStdString(p.text);
    }
    // The last column mapped to Material is used. With none, the index equals the column count and
    // matches no preview cell, so unknown-material marks are not shown.
    std::size_t materialColumn = columns_.fields.size();
    for (std::size_t c = 0; c < columns_.fields.size(); ++c)
        if (columns_.fields[c] == PartsField::Material) materialColumn = c;
    // An unknown-material note replaces any other problem text on that cell.
    for (const UnknownMaterialLines& u : conversion_.unknownMaterials)
        for (int line : u.lines)
            bad[{line, materialColumn}] = text(kMsgUnknownMaterials) + "\"" + QString::fromStdString(u.name) + "\"";

    const PartsGrid& g = grid_.grid;
    // Preview row r shows grid row r-1 because of the picker row. An empty cell gets an item only
    // when it must be marked; every other cell has its mark and hover text cleared from an earlier
    // run.
    for (int r = 1; r < preview_->rowCount(); ++r) {
        const PartsRow& row = g.rows[std::size_t(r - 1)];
        const bool data = row.line >= columns_.firstDataLine && row.line != columns_.headerLine;
        for (int c = 0; c < preview_->columnCount(); ++c) {
            QTableWidgetItem* item = preview_->item(r, c);
            const auto it = bad.find({row.line, std::size_t(c)});
            if (!item && it != bad.end()) {
                item = new QTableWidgetItem;
                preview_->setItem(r, c, item);
            }
            if (!item) continue;
            if (it != bad.end()) {
                item->setBackground(kBadCell);
                item->setToolTip(it->second);
            } else {
                item->setBackground(data ? QBrush() : QBrush(kNotData));
                item->setToolTip(QString());
            }
        }
    }
    const std::size_t rows = conversion_.sheets.size() + conversion_.details.size();
    QString summary;
    if (conversion_.refused) {
        summary = text(kMsgPartsRefused) + QString::fromStdString(conversion_.refusalText());
        summary_->setStyleSheet("color: #b00000");
    } else {
        summary = text(kMsgRowsAdded) + QString::number(rows) + ", " + text(kMsgRowsSkipped) +
                  QString::number(conversion_.skippedLines.size());
        summary_->setStyleSheet(QString());
    }
    // A long list of reasons stays readable: the hover text has each one.
    const int kMaxSummaryLines = 8;
    QStringList lines = summary.split('\n');
    // For example, 11 lines are cut to 8, followed by "… (+3)".
    if (lines.size() > kMaxSummaryLines) {
        const int more = int(lines.size()) - kMaxSummaryLines;
        lines = lines.mid(0, kMaxSummaryLines);
        lines << QString("… (+%1)").arg(more);
    }
    summary_->setText(lines.join('\n'));
    // OK needs a conversion that was not refused and at least one sheet or detail row.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!conversion_.refused && rows > 0);
}

// The signature of the current header texts; recognise uses it as the key for the remembered
// fields.
std::string PartsImportDialog::headerSignatureText() const {
    return headerSignature(headerTexts(grid_.grid, columns_));
}

// The current column map as key text, the form that fieldsFromKeysText reads back.
std::string PartsImportDialog::fieldsText() const { return fieldKeysText(columns_.fields); }

}  // namespace kalvex

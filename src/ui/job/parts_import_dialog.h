#pragma once
// "Parts list (CSV, Excel)…": the preview of a parts list with one field
// combo per column and the reading controls; bad cells are red with their
// reason as the hover text. The reading, the column rules and the
// conversion are the core's (core/files/parts_*.h).

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "core/app/options.h"
#include "core/files/parts_columns.h"
#include "core/files/parts_grid.h"
#include "core/files/parts_import.h"
#include "core/job/catalogue.h"
#include "core/job/rows.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace kalvex {

class PartsImportDialog : public QDialog {
    Q_OBJECT
public:
    struct Inputs {
        QString fileName;
        Catalogue catalogue;
        std::vector<std::string> tapes;
        Options options;
        PickerSelection pickers;
        JobEditState editState;
    };
    // Rows of the file shown in the preview (all of them are converted).
    static constexpr int kPreviewRows = 200;

    explicit PartsImportDialog(Inputs inputs, QWidget* parent = nullptr);

    // Remembered mappings: the fields text kept for a header signature, empty
    // when none. Set before start().
    std::function<std::string(const std::string& signature)> rememberedFields;
    // Reads the file with the controls' values and fills the preview.
    void start();

    // False when the file could not be read at all (problem() says why).
    bool fileRead() const { return grid_.ok; }
    QString problem() const { return QString::fromStdString(grid_.problem); }
    // The rows Ok would add; refused() while the list may not be taken.
    const PartsConversion& conversion() const { return conversion_; }
    // The header texts and fields, for remembering the mapping.
    std::string headerSignatureText() const;
    std::string fieldsText() const;

private:
    void buildControls();
    void buildPreview();
    void reread();
    void recognise();
    void convert();
    void showConversion();
    void fieldChosen(int column, int comboIndex);

    Inputs in_;
    PartsGridResult grid_;
    PartsColumns columns_;
    PartsConversion conversion_;
    bool building_ = false;

    QComboBox* sheet_ = nullptr;
    QComboBox* separator_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QComboBox* decimal_ = nullptr;
    QComboBox* units_ = nullptr;
    QSpinBox* firstRow_ = nullptr;
    QCheckBox* skipBad_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QLabel* summary_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;

};

}  // namespace kalvex

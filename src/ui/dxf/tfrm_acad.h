#pragma once
// `TfrmAcad`: the preview of a DXF detail's outline in the picture box `IA`,
// with "Добавить" (`bAAdd`) after an import and "Закрыть" (`bAC`).

#include <QDialog>

#include "core/files/dxf_import.h"

class QLabel;
class QPushButton;

namespace kalvex {

class TfrmAcad : public QDialog {
    Q_OBJECT
public:
    // The client width the picture box is fitted in.
    static constexpr int kClientWidth = 440;

    explicit TfrmAcad(QWidget* parent = nullptr);

    QLabel* IA() const { return ia_; }
    QPushButton* bAAdd() const { return add_; }
    QPushButton* bAC() const { return close_; }

    // Shows the preview: closes at once after a failed import; otherwise
    // draws the outline fitted to the box, titled with the file's name.
    void showPreview(const DxfPreview& preview);
    void applyTexts();

signals:
    // "Добавить" was pressed; the window closes after it in every case.
    void addRequested();

private:
    QLabel* ia_;
    QPushButton* add_;
    QPushButton* close_;
    bool titledWithFile_ = false;
};

}  // namespace kalvex

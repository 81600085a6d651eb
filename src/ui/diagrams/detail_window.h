#pragma once
// `TfrmDetail`: every detail number with its size, quantity and how many of
// its pieces are placed (the list `LID`).

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <vector>

#include "core/diagrams/diagram_view.h"
#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/store.h"

class QPushButton;
class QTreeWidget;

namespace kalvex {

class TfrmDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetail(QWidget* parent = nullptr);

    QTreeWidget* LID() const { return list_; }
    // Texts of the current language.
    void retranslate();
    // Clears `LID` and adds one row per run; `images` is ImLM by material index.
    void fill(const std::vector<DetailPlacementRow>& rows, const QList<QPixmap>& images);

private:
    QTreeWidget* list_;
    QPushButton* ok_;
};

}  // namespace kalvex

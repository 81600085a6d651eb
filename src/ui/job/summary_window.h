#pragma once
// The window `TfrmSum` "Суммарные площади материала и деталей": the list
// `LIS` of sheet and detail areas per material, and "Ok".

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <vector>

#include "core/job/summary.h"

class QPushButton;
class QTreeWidget;

namespace kalvex {

class TfrmSum : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSum(QWidget* parent = nullptr);

    QTreeWidget* list() const { return lis_; }
    QPushButton* okButton() const { return ok_; }

    // Rebuilds the columns and items; `pictures` by material position.
    void showItems(const std::vector<SummaryItem>& items, const QList<QPixmap>& pictures);
    void applyTexts();

private:
    QTreeWidget* lis_;
    QPushButton* ok_;
};

}  // namespace kalvex

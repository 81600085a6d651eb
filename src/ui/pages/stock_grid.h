#pragma once
// The stock grid `Gmat`: a job grid over the shown stock rows, with Enter
// appending a row and the chosen material's picture at the right end of
// the notes column.

#include <QPixmap>
#include <functional>

#include "core/stock/stock.h"
#include "ui/job/job_grid.h"

namespace kalvex {

class StockGridModel : public JobGridModel {
    Q_OBJECT
public:
    explicit StockGridModel(StockTable& table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool keyAccepted(int row, int column, char32_t ch) const override;

    // The picture painted in the notes column; null when no material is chosen.
    void setPicture(const QPixmap& picture) { picture_ = picture; }
    const QPixmap& picture() const { return picture_; }
    // One row's values changed under the model.
    void rowChanged(int row);

protected:
    CellStore storeText(int row, int column, const std::string& text) override;

private:
    StockTable& table_;
    QPixmap picture_;
};

class StockGrid : public JobGrid {
    Q_OBJECT
public:
    explicit StockGrid(StockGridModel* model, QWidget* parent = nullptr);

signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kalvex

#pragma once
// The page "Склад материалов": the material box `bsSkinGroupBox3` "Материал"
// at the left and the stock of the chosen material beside it.

#include <QWidget>

class QGroupBox;
class QSplitter;

namespace kalvex {

struct Options;
class BoxWidth;

class StockPage : public QWidget {
    Q_OBJECT
public:
    explicit StockPage(QWidget* parent = nullptr);

    QGroupBox* materialBox() const { return materialBox_; }
    // Holds the stock table of the chosen material.
    QWidget* stockArea() const { return stockArea_; }

    // Width of `bsSkinGroupBox3` (option StockBoxWidth).
    int materialBoxWidth() const;

    void showOptions(const Options& options);
    void applyTexts();

private:
    QSplitter* splitter_;
    QGroupBox* materialBox_;
    QWidget* stockArea_;
    BoxWidth* materialBoxWidth_;
};

}  // namespace kalvex

#pragma once
// The width of a box at the left of a splitter, as the options keep it: set
// from the options, followed while the user drags the splitter or the window
// is resized, and readable even while its page has never been shown.

#include <QObject>

class QSplitter;
class QWidget;

namespace kalvex {

class BoxWidth : public QObject {
    Q_OBJECT
public:
    // `box` is the first widget of `splitter`.
    BoxWidth(QSplitter* splitter, QWidget* box);

    int width() const { return width_; }
    void setWidth(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSplitter* splitter_;
    QWidget* box_;
    int width_;
};

}  // namespace kalvex

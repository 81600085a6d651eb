#pragma once
// The status panel `bsSP` "Информационная панель": a picture and one line of
// text at the bottom of the main window.

#include <QFrame>
#include <QString>

class QLabel;

namespace kalvex {

class StatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QString text() const;
    // The ImLM picture shown: kInfoPicture, kErrorPicture or 0 for none.
    int picture() const { return picture_; }

    void setMessage(const QString& text, int picture);
    void clear() { setMessage(QString(), 0); }

private:
    QLabel* glyph_;
    QLabel* text_;
    int picture_ = 0;
};

}  // namespace kalvex

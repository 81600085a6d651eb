#pragma once
// The floating panels of the data-preparation page: the trim panel
// `GBEdge1`, the edge tape panel `bsGBE` and the quantity multiplier `GBPQ`.
// They only hold their controls; the job tables view runs their commands.

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kalvex {

// A panel floating over the page: framed, opaque, with a shadow.
class FloatingPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit FloatingPanel(QWidget* parent);
    // Shows the panel with its top-left corner at `topLeft` of the parent.
    void showAt(const QPoint& topLeft);
};

class TrimPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit TrimPanel(QWidget* parent);
    QLineEdit* field(int side) const { return fields_[side]; }  // 0 TL, 1 TT, 2 TR, 3 TB
    QCheckBox* allSides() const { return cAll_; }
    QLineEdit* allField() const { return tAll_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    void setTrims(double tl, double tt, double tr, double tb);
    void applyTexts();

private:
    void followAllSides();

    QLineEdit* fields_[4];
    QLabel* labels_[4];
    QCheckBox* cAll_;
    QLabel* allLabel_;
    QLineEdit* tAll_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

class TapePanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit TapePanel(QWidget* parent);
    QComboBox* picker(int side) const { return pickers_[side]; }  // cE1 left ... cE4 bottom
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    void applyTexts();

private:
    QComboBox* pickers_[4];
    QLabel* labels_[4];
    QPushButton* ok_;
    QPushButton* cancel_;
};

class MultiplyPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit MultiplyPanel(QWidget* parent);
    QLineEdit* factor() const { return pqv_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    void applyTexts();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QLineEdit* pqv_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace kalvex

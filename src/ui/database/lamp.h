#pragma once
// The small round lamp that shows the database state: lime when connected,
// red when not (`Shape1` in the connection dialog, `cShape` on the
// data-preparation toolbar).

#include <QWidget>

namespace kalvex {

class Lamp : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);

    // Lime when `on`, red otherwise; `hint` becomes the tool tip.
    void setConnected(bool on, const QString& hint = QString());
    bool connected() const { return on_; }
    QColor color() const;

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
};

}  // namespace kalvex

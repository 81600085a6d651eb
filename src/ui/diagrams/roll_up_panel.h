#pragma once
// A panel with a caption bar that rolls its contents up and down.

#include <QFrame>
#include <QString>

class QToolButton;
class QVBoxLayout;

namespace kalvex {

class RollUpPanel : public QFrame {
    Q_OBJECT
public:
    explicit RollUpPanel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const;
    // The contents; the panel owns it.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }

    bool rolledUp() const { return rolledUp_; }
    void setRolledUp(bool up);

signals:
    void rollStateChanged(bool rolledUp);

private:
    QToolButton* bar_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    bool rolledUp_ = false;
};

}  // namespace kalvex

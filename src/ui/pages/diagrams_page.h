#pragma once
// The page "Диаграммы раскроя": the diagram box `SBR` that holds one
// diagram per sheet layout.

#include <QWidget>

class QScrollArea;

namespace kalvex {

class DiagramsPage : public QWidget {
    Q_OBJECT
public:
    explicit DiagramsPage(QWidget* parent = nullptr);

    QScrollArea* diagramBox() const { return diagramBox_; }  // SBR

private:
    QScrollArea* diagramBox_;
};

}  // namespace kalvex

#include "ui/pages/diagrams_page.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kalvex {

DiagramsPage::DiagramsPage(QWidget* parent) : QWidget(parent) {
    diagramBox_ = new QScrollArea(this);
    diagramBox_->setObjectName("SBR");
    diagramBox_->setWidgetResizable(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(diagramBox_);
}

}  // namespace kalvex

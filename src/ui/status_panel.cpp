/*
 * Builds the panel's row: a fixed 16 by 16 picture label followed by a text label that takes the
 * remaining width. setMessage sets both labels together and records which picture is shown.
 */
#include "ui/status_panel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/status_pictures.h"

namespace kalvex {

StatusPanel::StatusPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("bsSP");
    setFrameShape(QFrame::StyledPanel);
    setMinimumHeight(20);

    glyph_ = new QLabel(this);
    glyph_->setObjectName("bsSPGlyph");
    glyph_->setFixedSize(16, 16);
    text_ = new QLabel(this);
    text_->setObjectName("bsSPText");
    // Plain text makes any markup in a message show literally.
    text_->setTextFormat(Qt::PlainText);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->setSpacing(6);
    layout->addWidget(glyph_);
    layout->addWidget(text_, 1);
}

QString StatusPanel::text() const { return text_->text(); }

void StatusPanel::setMessage(const QString& text, int picture) {
    text_->setText(text);
    const QPixmap pm = statusPicture(picture);
    // An index with no picture, such as 42, is recorded as 0, so picture() reports only what is
    // actually drawn.
    picture_ = pm.isNull() ? 0 : picture;
    glyph_->setPixmap(pm);
}

}  // namespace kalvex

/*
 * A tool dialog that draws a DXF outline into the picture label `IA`. The window's size comes from
 * the box fitted to the records. "Добавить" emits `addRequested` and then closes the window; after
 * a failed preview, `showPreview` only closes it.
 */
#include "ui/dxf/tfrm_acad.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "core/diagrams/shape_drawing.h"
#include "platform/outline_painter.h"
#include "ui/language_support.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {
constexpr int kBoxTop = 5;
constexpr int kButtonWidth = 90, kButtonHeight = 26;
}  // namespace

TfrmAcad::TfrmAcad(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName("TfrmAcad");
    registerForLanguage(this, [this] { applyTexts(); });
    ia_ = new QLabel(this);
    ia_->setObjectName("IA");
    add_ = new QPushButton(this);
    add_->setObjectName("bAAdd");
    close_ = new QPushButton(this);
    close_->setObjectName("bAC");
    connect(add_, &QPushButton::clicked, this, [this] {
        emit addRequested();
        close();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    applyTexts();
    // Until the first preview, the window is 440 by (420 + 55 + 5) = 480.
    const int side = kClientWidth - 20;
    setFixedSize(kClientWidth, side + 55 + kBoxTop);
}

void TfrmAcad::applyTexts() {
    add_->setText(uiText(97));
    close_->setText(uiText(98));
    // Once a file name is in the title, a language change keeps it.
    if (!titledWithFile_) setWindowTitle(uiText(138));
}

void TfrmAcad::showPreview(const DxfPreview& preview) {
    if (preview.failed) {
        close();
        return;
    }
    applyTexts();
    add_->setVisible(preview.canAdd);

    // The box is fitted from the client width and the records; the first record's width and height
    // set the drawing's mapping into the box.
    const DxfPreviewBox box = FitDxfPreviewBox(kClientWidth, preview.records);
    QPixmap picture(box.width, box.height);
    picture.fill(Qt::white);
    if (!preview.records.empty()) {
        setWindowTitle(QString::fromStdString(dxfPreviewTitle(preview.fileName)));
        titledWithFile_ = true;
        const ShapeRecord& b = preview.records.front();
        QPainter p(&picture);
        p.setPen(QPen(Qt::black, 1));
        paintOutline(p, OutlineStrokes(preview.records, b.id, false,
                                       PreviewOutlineMapping(box.width, box.height, b.width, b.height)));
    }
    ia_->setGeometry(box.left, kBoxTop, box.width, box.height);
    ia_->setPixmap(picture);

    // Buttons 10 pixels below the box, side by side in the middle.
    const int top = kBoxTop + box.buttonsTop;
    // With a width of 440, "Добавить" spans 125–215 and "Закрыть" 225–315; "Закрыть" alone is
    // centred at 175–265.
    if (preview.canAdd) {
        add_->setGeometry(kClientWidth / 2 - kButtonWidth - 5, top, kButtonWidth, kButtonHeight);
        close_->setGeometry(kClientWidth / 2 + 5, top, kButtonWidth, kButtonHeight);
    } else {
        close_->setGeometry((kClientWidth - kButtonWidth) / 2, top, kButtonWidth, kButtonHeight);
    }
    // The height follows the fitted box, so each preview resizes the window.
    setFixedSize(kClientWidth, box.clientHeight + kBoxTop);
    show();
    raise();
    activateWindow();
}

}  // namespace kalvex

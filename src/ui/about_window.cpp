/*
 * Builds the modal About dialog: a drawn banner picture, a version line, two maker lines, a web
 * link, a mail link and an OK button stacked in a fixed-size column. The banner is painted in code
 * at twice the logical size. The maker lines are Russian or English, chosen by applyTexts.
 * applyTexts runs once at construction and again on each language change through
 * registerForLanguage, so it must only set texts on labels that already exist.
 */
#include "ui/about_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app/messages.h"
#include "ui/language_support.h"

namespace kalvex {

QPixmap TfrmAbout::picture() {
    const QSize size(286, 105);
    const qreal ratio = 2.0;
    // The picture is painted at twice its logical 286 × 105 size with a matching device pixel
    // ratio, so it stays sharp on high-dpi screens. All drawing coordinates below are logical.
    QPixmap pm(size * ratio);
    pm.setDevicePixelRatio(ratio);

    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    sky.setColorAt(1, QColor(0x3a, 0x7c, 0xbd));
    p.fillRect(QRect(QPoint(0, 0), size), sky);

    // A small cut sheet: a board with details separated by guillotine cuts.
    const QRectF sheet(16, 18, 96, 70);
    p.setPen(QPen(QColor(0x5a, 0x3e, 0x1b), 1.5));
    p.setBrush(QColor(0xe8, 0xc9, 0x8e));
    p.drawRect(sheet);
    p.setBrush(QColor(0xf6, 0xe7, 0xc8));
    p.setPen(QPen(QColor(0x5a, 0x3e, 0x1b), 1));
    p.drawRect(QRectF(sheet.left() + 3, sheet.top() + 3, 52, 36));
    p.drawRect(QRectF(sheet.left() + 3, sheet.top() + 42, 52, 25));
    p.drawRect(QRectF(sheet.left() + 58, sheet.top() + 3, 35, 46));
    p.setPen(QPen(QColor(0xc0, 0x1c, 0x1c), 1.2, Qt::DashLine));
    // The dashed cuts run in the gaps between the parts. The vertical line at 56.5 lies between
    // the left parts, which end at 3 + 52 = 55, and the right part, which starts at 58. The
    // horizontal line at 40.5 lies between 3 + 36 = 39 and 42.
    p.drawLine(QPointF(sheet.left() + 56.5, sheet.top()), QPointF(sheet.left() + 56.5, sheet.bottom()));
    p.drawLine(QPointF(sheet.left(), sheet.top() + 40.5), QPointF(sheet.left() + 56.5, sheet.top() + 40.5));

    p.setPen(Qt::white);
    // The title font starts from the painter's default font, so it follows the application's
    // family.
    QFont title = p.font();
    title.setBold(true);
    title.setPixelSize(26);
    p.setFont(title);
    p.drawText(QRectF(124, 20, 156, 34), Qt::AlignLeft | Qt::AlignVCenter, "Kalvex 3");
    title.setPixelSize(22);
    p.setFont(title);
    p.setPen(QColor(0xff, 0xd4, 0x5c));
    p.drawText(QRectF(124, 50, 156, 30), Qt::AlignLeft | Qt::AlignVCenter, "Net");
    // Copied from the title font, so only the weight and size change.
    QFont small = p.font();
    small.setBold(false);
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(QColor(0xdd, 0xe8, 0xf4));
    p.drawText(QRectF(124, 78, 156, 14), Qt::AlignLeft | Qt::AlignVCenter, "guillotine cutting optimiser");
    return pm;
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmAbout");
    // The callback runs applyTexts again whenever the program's language changes.
    registerForLanguage(this, [this] { applyTexts(); });
    setWindowTitle("Kalvex 3 Net");
    setModal(true);

    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setPixmap(picture());
    // The label's fixed size matches the picture's logical size.
    image->setFixedSize(286, 105);

    version_ = new QLabel(this);
    version_->setObjectName("LVersion");
    maker1_ = new QLabel(this);
    maker1_->setObjectName("LMaker1");
    maker2_ = new QLabel(this);
    maker2_->setObjectName("LMaker2");

    auto* web = new QLabel(QString("<a href=\"%1\">%1</a>").arg(kMakerSite), this);
    web->setObjectName("LWeb");
    web->setOpenExternalLinks(true);
    // Clicking either link opens it through the desktop, with no handler in the dialog.
    auto* mail = new QLabel(QString("<a href=\"mailto:%1\">%1</a>").arg(kMakerMail), this);
    mail->setObjectName("LMail");
    mail->setOpenExternalLinks(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName("bOK");
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // SetFixedSize sizes the dialog to its contents and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    for (QLabel* l : {version_, maker1_, maker2_, web, mail}) layout->addWidget(l, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(buttons);

    applyTexts();
}

void TfrmAbout::applyTexts() {
    version_->setText("Kalvex 3 Net, " + QString::fromStdString(Text(158)));
    // Russian gets the Russian maker lines, and every other language gets the English ones.
    if (messages().language() == LangRussian) {
        maker1_->setText("Оптимизация раскроя листовых материалов");
        maker2_->setText("Разработчик: команда Kalvex");
    } else {
        maker1_->setText("Optimisation of sheet material cutting");
        maker2_->setText("Developed by the Kalvex team");
    }
}

}  // namespace kalvex

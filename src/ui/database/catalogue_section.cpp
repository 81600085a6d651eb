/*
 * Runs the material catalogue page: a grid over MaterialTableModel, a menu button whose actions
 * add, edit or delete, and a panel floating over the grid for entering a material's picture, name
 * and kerf. Adding and editing go through storeMaterial, which checks the entries and the name
 * against the current catalogue before writing through TDM; deleting asks the user first.
 * reportNotStored sorts each failed write into a restored connection, a material deleted elsewhere
 * or a plain connection error. After changes the grid is reread, catalogueChanged is emitted, and
 * the materialEdited and materialDeleted hooks, when set, pass edits and deletions on.
 */
#include "ui/database/catalogue_section.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/job/catalogue_edits.h"
#include "platform/database/sample_data.h"
#include "platform/database/tdm.h"
#include "ui/database/catalogue_models.h"

namespace kalvex {

namespace {
constexpr int kMsgMaterial = 1;
constexpr int kMsgAdd = 97;
constexpr int kMsgClose = 98;
constexpr int kMsgKerfWidth = 237;
constexpr int kMsgMainActions = 240;
constexpr int kMsgDelete = 308;
constexpr int kMsgEdit = 318;
constexpr int kMsgNewMaterial = 319;
constexpr int kMsgEditMaterial = 320;
constexpr int kMsgLoadImage = 321;
constexpr int kMsgConnectError = 322;
constexpr int kMsgImageNeeded = 323;
constexpr int kMsgNameNeeded = 324;
constexpr int kMsgAdded = 325;
constexpr int kMsgChanged = 326;
constexpr int kMsgReallyDelete = 327;
constexpr int kMsgDeleteWarning = 328;
constexpr int kMsgDeleted = 329;
constexpr int kMsgDeleteAffectsOthers = 376;
constexpr int kMsgDeletedElsewhere = 340;
constexpr int kMsgReconnected = 439;

// The panel's fixed distance, in pixels, from the section's top edge.
constexpr int kPanelTop = 100;
}  // namespace

CatalogueSection::CatalogueSection(TDM& tdm, Prompts prompts, QWidget* parent)
    : QWidget(parent), tdm_(tdm), prompts_(std::move(prompts)) {
    setObjectName(QStringLiteral("CatalogueSection"));
    model_ = new MaterialTableModel(tdm_, this);
    // Queued: the grid's editor has closed before the catalogue is read again.
    connect(model_, &MaterialTableModel::materialNotStored, this, &CatalogueSection::reportNotStored,
            Qt::QueuedConnection);
    // A refused kerf cell only warns; the model has already kept the old value.
    connect(model_, &MaterialTableModel::kerfRefused, this,
            [this] { prompts_.warning(this, QString::fromStdString(KerfRefusedMessage().text)); });

    bpDB_ = new QToolButton(this);
    bpDB_->setObjectName(QStringLiteral("bpDB"));
    // InstantPopup opens the menu on any click, so the button has no action of its own.
    bpDB_->setPopupMode(QToolButton::InstantPopup);
    bpDB_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(bpDB_);
    actAdd_ = menu->addAction(QString());
    actEdit_ = menu->addAction(QString());
    actDelete_ = menu->addAction(QString());
    bpDB_->setMenu(menu);
    connect(actAdd_, &QAction::triggered, this, &CatalogueSection::openAdd);
    connect(actEdit_, &QAction::triggered, this, &CatalogueSection::openEdit);
    connect(actDelete_, &QAction::triggered, this, &CatalogueSection::deleteCurrent);

    gmn_ = new DbGrid(this);
    gmn_->setObjectName(QStringLiteral("GMN"));
    gmn_->setModel(model_);
    gmn_->setItemDelegate(new MaterialDelegate(gmn_));
    gmn_->setColumnWidth(0, 150);
    gmn_->setColumnWidth(1, 90);
    // One row at a time, because edit and delete act on the current material.
    gmn_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A name or kerf typed into the grid changes the catalogue as well.
    connect(model_, &QAbstractItemModel::dataChanged, this, &CatalogueSection::catalogueChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addWidget(bpDB_);
    bar->addStretch(1);
    layout->addLayout(bar);
    layout->addWidget(gmn_, 1);

    // The panel floats over the grid.
    bAEM_ = new QGroupBox(this);
    bAEM_->setObjectName(QStringLiteral("bAEM"));
    bAEM_->setAutoFillBackground(true);
    lMat_ = new QLabel(bAEM_);
    lMat_->setObjectName(QStringLiteral("LMat"));
    pMat_ = new QLabel(bAEM_);
    pMat_->setObjectName(QStringLiteral("PMat"));
    pMat_->setScaledContents(true);
    pMat_->setFixedSize(64, 64);
    pMat_->setFrameShape(QFrame::Box);
    emat_ = new QLineEdit(bAEM_);
    emat_->setObjectName(QStringLiteral("Emat"));
    emat_->setMaxLength(kDbNameLength);
    lMKW_ = new QLabel(bAEM_);
    lMKW_->setObjectName(QStringLiteral("lMKW"));
    eKW_ = new QDoubleSpinBox(bAEM_);
    eKW_->setObjectName(QStringLiteral("EKW"));
    eKW_->setLocale(QLocale::c());  // the point is the decimal separator
    eKW_->setRange(0, kMaxKerf);    // a minimum of 0 also keeps '-' out
    eKW_->setDecimals(3);
    bLPic_ = new QPushButton(bAEM_);
    bLPic_->setObjectName(QStringLiteral("bLPic"));
    bMAE_ = new QPushButton(bAEM_);
    bMAE_->setObjectName(QStringLiteral("bMAE"));
    bCloseM_ = new QPushButton(bAEM_);
    bCloseM_->setObjectName(QStringLiteral("bCloseM"));

    auto* grid = new QGridLayout(bAEM_);
    grid->addWidget(lMat_, 0, 0, 1, 3);
    grid->addWidget(pMat_, 1, 0, 2, 1);
    grid->addWidget(emat_, 1, 1, 1, 2);
    grid->addWidget(lMKW_, 2, 1);
    grid->addWidget(eKW_, 2, 2);
    grid->addWidget(bLPic_, 3, 0);
    grid->addWidget(bMAE_, 3, 1);
    grid->addWidget(bCloseM_, 3, 2);
    // The panel stays hidden until openAdd or openEdit; it is not in the layout, so placePanel
    // positions it by hand.
    bAEM_->hide();

    connect(bLPic_, &QPushButton::clicked, this, [this] {
        // The button goes through the choosePictureFile hook: an empty hook or an empty choice
        // loads nothing.
        const QString file = choosePictureFile ? choosePictureFile() : QString();
        if (!file.isEmpty()) loadPicture(file);
    });
    connect(bMAE_, &QPushButton::clicked, this, &CatalogueSection::storeMaterial);
    connect(bCloseM_, &QPushButton::clicked, this, &CatalogueSection::closePanel);

    // The default chooser accepts one existing BMP or JPEG file and returns an empty string when
    // cancelled.
    choosePictureFile = [this] {
        QFileDialog dialog(this, uiText(kMsgLoadImage));
        dialog.setObjectName(QStringLiteral("OD"));
        dialog.setNameFilter(QStringLiteral("Image files (*.bmp *.jpg)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };

    retranslate();
}

void CatalogueSection::retranslate() {
    bpDB_->setText(uiText(kMsgMainActions));
    actAdd_->setText(uiText(kMsgAdd));
    actEdit_->setText(uiText(kMsgEdit));
    actDelete_->setText(uiText(kMsgDelete));
    bAEM_->setTitle(uiText(kMsgMaterial));
    lMKW_->setText(uiText(kMsgKerfWidth));
    bLPic_->setText(uiText(kMsgLoadImage));
    bCloseM_->setText(uiText(kMsgClose));
    // Reapplies the mode-dependent title and button text for whichever mode the panel is in.
    setPanelMode(adding_);
    model_->retranslate();
}

void CatalogueSection::reload() {
    // The current material is remembered by Num so that it stays selected after the reread. If it
    // is gone, the first row is chosen; an empty grid gets no current row.
    const int num = currentNum();
    model_->reload();
    const int row = model_->rowOfNum(num);
    if (model_->rowCount() > 0) gmn_->setCurrentIndex(model_->index(row >= 0 ? row : 0, 0));
}

void CatalogueSection::activate() {
    closePanel();
    model_->reload();
    const int width = gmn_->viewport()->width();
    // The columns take 63% and 30% of the visible width: for example, 400 pixels give 252 and 120.
    gmn_->setColumnWidth(0, width * 63 / 100);
    gmn_->setColumnWidth(1, width * 30 / 100);
    if (model_->rowCount() > 0) gmn_->setCurrentIndex(model_->index(0, 0));
}

int CatalogueSection::currentNum() const {
    const QModelIndex index = gmn_->currentIndex();
    // 0 stands for no current row; deleteCurrent stops on it.
    return index.isValid() ? model_->rowAt(index.row()).Num : 0;
}

void CatalogueSection::setPanelMode(bool adding) {
    adding_ = adding;
    lMat_->setText(uiText(adding ? kMsgNewMaterial : kMsgEditMaterial));
    bMAE_->setText(uiText(adding ? kMsgAdd : kMsgEdit));
}

void CatalogueSection::showPicture() {
    pMat_->setPixmap(picture_.isNull() ? QPixmap() : QPixmap::fromImage(picture_));
}

void CatalogueSection::placePanel() {
    bAEM_->adjustSize();
    // Centres the panel across the section at kPanelTop, and pins it to the left edge when the
    // section is narrower than the panel. With a width of 600 and a 300-pixel panel it lands at x
    // 150; raise keeps it above the grid.
    bAEM_->move(qMax(0, (width() - bAEM_->width()) / 2), kPanelTop);
    bAEM_->raise();
}

void CatalogueSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the open panel centred as the section changes size.
    if (bAEM_->isVisible()) placePanel();
}

void CatalogueSection::openAdd() {
    setPanelMode(true);
    // An editNum_ of 0 marks the panel as adding, and an edit stored with 0 is refused.
    editNum_ = 0;
    picture_ = QImage();
    emat_->clear();
    showPicture();
    bAEM_->show();
    placePanel();
    emat_->setFocus();
}

void CatalogueSection::openEdit() {
    const QModelIndex index = gmn_->currentIndex();
    if (!index.isValid()) return;
    const MaterialRow& row = model_->rowAt(index.row());
    setPanelMode(false);
    // The row being edited is fixed here, so clicking another grid row while
    // the panel is open cannot send the change to the wrong material.
    editNum_ = row.Num;
    picture_ = model_->pictureAt(index.row()).toImage();
    emat_->setText(row.Mat);
    // A material with no kerf shows as 0 in the spin box.
    eKW_->setValue(row.KW.value_or(0.0));
    showPicture();
    bAEM_->show();
    placePanel();
    emat_->setFocus();
}

void CatalogueSection::closePanel() {
    bAEM_->hide();
}

bool CatalogueSection::loadPicture(const QString& fileName) {
    // Files ending in "bmp" are bitmaps; everything else is taken as JPEG.
    const char* format = fileName.endsWith(QStringLiteral("bmp"), Qt::CaseSensitive) ? "BMP" : "JPEG";
    QImage image;
    // A file that fails to load returns false and leaves the picture and the name as they were.
    if (!image.load(fileName, format) || image.isNull()) return false;
    picture_ = image;
    showPicture();
    const QString base = QFileInfo(fileName).fileName();
    // The name field is filled from the file name up to its first dot: "oak.panel.bmp" gives
    // "oak", and a name without a dot is taken whole.
    emat_->setText(base.left(base.indexOf(QLatin1Char('.')) < 0 ? base.size() : base.indexOf(QLatin1Char('.'))));
    return true;
}

// The checks run in order: a picture, a non-empty trimmed name, a readable catalogue and a free
// name. The first check that fails prompts the user and stops.
void CatalogueSection::storeMaterial() {
    if (picture_.isNull()) {
        prompts_.information(this, uiText(kMsgImageNeeded));
        return;
    }
    const QString name = emat_->text().trimmed();
    if (name.isEmpty()) {
        prompts_.information(this, uiText(kMsgNameNeeded));
        return;
    }
    // Rows are found by name in several places: a second material of the
    // same name is refused, checked against the catalogue as it is now.
    const auto catalogue = tdm_.materials();
    if (!catalogue) {
        prompts_.warning(this, uiText(kMsgConnectError));
        return;
    }
    std::vector<NamedMaterial> names;
    for (const MaterialRow& m : *catalogue) names.push_back({m.Num, m.Mat.toStdString()});
    if (MaterialNameTaken(names, name.toStdString(), adding_ ? 0 : editNum_)) {
        prompts_.warning(this, uiText(kMsgMaterialNameTaken) + name);
        return;
    }
    // The picture is stored as the bytes toBmpBytes makes from it, and the kerf is always stored
    // as the spin box's number, 0 included.
    const QByteArray bytes = toBmpBytes(picture_);
    const double kw = eKW_->value();
    if (adding_) {
        const auto num = tdm_.addMaterial(name, kw, bytes);
        if (!num) {
            reportNotStored(0);
            return;
        }
        editNum_ = 0;
        // reload() would reselect the previous current row, so the new material's row is selected
        // afterwards by the Num that addMaterial returned.
        reload();
        gmn_->setCurrentIndex(model_->index(model_->rowOfNum(*num), 0));
        emit catalogueChanged();
        prompts_.information(this, uiText(kMsgAdded));
        return;
    }
    // An edit with no material fixed in editNum_ is reported the same way as a failed update.
    if (editNum_ == 0 || !tdm_.updateMaterial(editNum_, name, kw, bytes)) {
        reportNotStored(editNum_);
        return;
    }
    // The hook hears of the edit, with the new name and kerf, before the grid is reread.
    if (model_->rowCount() > 0 && materialEdited) materialEdited(editNum_, name, kw);
    // model_->reload() is used rather than reload() because the edited material is then selected
    // directly by editNum_.
    model_->reload();
    gmn_->setCurrentIndex(model_->index(model_->rowOfNum(editNum_), 0));
    emit catalogueChanged();
    prompts_.information(this, uiText(kMsgChanged));
}

bool CatalogueSection::reportRestored() {
    // The server restarted meanwhile: nothing was stored, and the user
    // repeats the change on the connection made anew.
    if (!tdm_.takeRestored()) return false;
    prompts_.warning(this, uiText(kMsgReconnected));
    // The grid is reread on the new connection so it shows what the database now holds.
    reload();
    return true;
}

void CatalogueSection::reportNotStored(int num) {
    // A restored connection is checked first. A num of 0, for a material not yet added, has no row
    // to look for, so it falls through to the connection error.
    if (reportRestored() || (num != 0 && goneElsewhere(num))) return;
    prompts_.warning(this, uiText(kMsgConnectError));
}

bool CatalogueSection::goneElsewhere(int num) {
    // A database that still answers but no longer has the row: another
    // workstation deleted the material (and its stock rows) first.
    if (!tdm_.connectionAlive() || tdm_.material(num)) return false;
    prompts_.warning(this, uiText(kMsgDeletedElsewhere));
    // The panel closes only when it was editing the vanished material.
    if (editNum_ == num) closePanel();
    reload();
    emit stockChanged();
    emit catalogueChanged();
    return true;
}

void CatalogueSection::deleteCurrent() {
    const int num = currentNum();
    if (num == 0) return;
    // The name for the question is taken from the current row, the same row num came from.
    const QString name = model_->rowAt(gmn_->currentIndex().row()).Mat;
    if (!prompts_.askYesNo(this, uiText(kMsgReallyDelete) + QStringLiteral("\n\"") + name + QStringLiteral("\"\n") +
                                     uiText(kMsgDeleteWarning) + QStringLiteral("\n") +
                                     uiText(kMsgDeleteAffectsOthers)))
        return;
    // The database step goes first: the job rows go only if the material did.
    if (!tdm_.deleteMaterial(num)) {
        // A restored connection has already warned the user and reread the grid, so nothing more
        // happens.
        if (reportRestored()) return;
        if (!goneElsewhere(num)) {
            prompts_.warning(this, uiText(kMsgConnectError));
            return;
        }
        // Gone already, as the user wanted: its job rows go too.
        if (materialDeleted) materialDeleted(num);
        return;
    }
    if (materialDeleted) materialDeleted(num);
    // An open edit of this material closes along with it.
    if (editNum_ == num) closePanel();
    reload();
    emit stockChanged();
    emit catalogueChanged();
    prompts_.information(this, uiText(kMsgDeleted));
}

}  // namespace kalvex

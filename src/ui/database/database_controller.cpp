#include "ui/database/database_controller.h"

#include <QFileInfo>

#include "platform/database/connection_text.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>

#include "core/app/options.h"
#include "ui/database/connection_dialog.h"
#include "ui/database/lamp.h"

namespace kalvex {

namespace {
constexpr int kMsgConnectError = 322;
constexpr int kMsgConnected = 330;

void fillMaterialPicker(QComboBox* picker, const Catalogue& catalogue, const QList<QPixmap>& images16) {
    if (!picker) return;
    const QSignalBlocker blocker(picker);
    const int previous = picker->currentIndex();
    picker->clear();
    picker->setIconSize(QSize(16, 16));
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        picker->addItem(QIcon(images16[int(i)]), QString::fromStdString(catalogue[i].Mat), catalogue[i].Num);
    // The pickers keep their choice across reloads while it still exists.
    picker->setCurrentIndex(previous >= 0 && previous < picker->count() ? previous : (picker->count() ? 0 : -1));
}
}  // namespace

DatabaseController::DatabaseController(TDM& tdm, Options& options, QString programFolder, QWidget* dialogParent,
                                       Prompts prompts, QObject* parent)
    : QObject(parent),
      tdm_(tdm),
      options_(options),
      programFolder_(std::move(programFolder)),
      prompts_(std::move(prompts)),
      dialog_(new TfrmCDB(tdm, prompts_, dialogParent)) {
    dialog_->setBaseFolder(programFolder_);
    connect(dialog_, &TfrmCDB::exitRequested, this, &DatabaseController::exitRequested);
}

DatabaseController::~DatabaseController() {
    // A dialog with a parent window goes with it.
    if (dialog_ && !dialog_->parent()) delete dialog_;
}

void DatabaseController::retranslate() {
    if (dialog_) dialog_->retranslate();
    if (cShape_) setLampState(cShape_->connected());
}

int DatabaseController::runDialog() {
    if (applyLanguage) applyLanguage();
    dialog_->retranslate();
    return execDialog(*dialog_);
}

void DatabaseController::storeDialogPath() {
    const QString text = dialog_->path().trimmed();
    // The options file cuts DbPath to 50 characters when it is written.
    options_.DbPath = text.toStdString();
    options_.DbPathSet = 1;
    if (openKey)
        if (const auto key = openKey()) writeDatabaseText(*key, text);
}

QString DatabaseController::databaseText() {
    const QString dbPath = QString::fromStdString(options_.DbPath);
    if (!openKey) return dbPath.trimmed();
    const auto key = openKey();
    return key ? readDatabaseText(*key, dbPath) : dbPath.trimmed();
}

void DatabaseController::setLampState(bool ok) {
    if (cShape_) cShape_->setConnected(ok, uiText(ok ? kMsgConnected : kMsgConnectError));
}

bool DatabaseController::ConnectDatabase() {
    ready_ = false;
    if (!options_.DbPathSet) {
        tdm_.close();
        options_.DbPath.clear();
        // A first start offers the default file, which "Соединиться" creates.
        // It is named relative to the program folder: the options file keeps
        // only 50 characters of the path, and a full path of a deep program
        // folder would come back cut off at the next start.
        dialog_->setPath(QString::fromLatin1(kDefaultDatabaseFileName));
        // The file offered here is created without a question, as a first
        // start promises; a name typed instead is asked about.
        dialog_->setOfferedPath(resolveDatabasePath(QString::fromLatin1(kDefaultDatabaseFileName), programFolder_));
        const int outcome = runDialog();
        dialog_->setOfferedPath(QString());
        if (outcome == TfrmCDB::ExitProgram) return false;
        storeDialogPath();
    }
    // A connection whose tables have gone bad is made again from the path.
    if (tdm_.isOpen() && !tdm_.checkTables()) tdm_.close();
    if (!tdm_.isOpen()) {
        const QString path = databaseText();
        const QString resolved = resolveDatabasePath(path, programFolder_);
        // Only "Соединиться" creates a database: a stored path whose file has
        // gone (moved, deleted, cut short) must not turn into an empty sample
        // catalogue and stock.
        const bool fileMissing = !resolved.contains(QStringLiteral("://")) && !QFileInfo::exists(resolved);
        if (fileMissing || !dialog_->openDatabase(resolved)) {
            const auto& box = prompts_.error ? prompts_.error : prompts_.warning;
            if (box) box(dialog_->parentWidget(), uiText(kMsgConnectError));
            options_.DbPathSet = 0;
            dialog_->setPath(path);
            if (runDialog() == TfrmCDB::ExitProgram) return false;
            storeDialogPath();
        }
    }
    ready_ = tdm_.isOpen();
    return true;
}

bool DatabaseController::ShowConnectionDialog() {
    dialog_->setPath(databaseText());
    if (runDialog() == TfrmCDB::ExitProgram) return false;
    storeDialogPath();
    ready_ = tdm_.isOpen();
    return true;
}

QPixmap DatabaseController::pictureFromBytes(const QByteArray& bytes) {
    QImage image;
    if (!bytes.isEmpty() && image.loadFromData(bytes) && !image.isNull()) return QPixmap::fromImage(image);
    QPixmap blank(32, 32);
    blank.fill(Qt::white);
    QPainter p(&blank);
    p.setPen(QColor(192, 192, 192));
    p.drawRect(0, 0, 31, 31);
    return blank;
}

QPixmap DatabaseController::picture(int ind) const {
    return ind >= 0 && ind < pictures_.size() ? pictures_[ind] : QPixmap();
}

bool DatabaseController::ReloadCatalogue(const CatalogueTargets& targets) {
    if (!ready_) return false;

    // Everything is read before any control is touched, so a failure leaves
    // the controls as they were.
    QString error;
    std::optional<std::vector<MaterialRow>> rows;
    std::optional<QStringList> tapes, notes;
    bool ok = tdm_.isOpen() && tdm_.checkTables(&error);
    if (ok) ok = (rows = tdm_.materials(&error)).has_value();
    if (ok && targets.dataPreparationActive) {
        ok = (tapes = tdm_.nameList(NameTable::Tapes, &error)).has_value() &&
             (notes = tdm_.nameList(NameTable::Notes, &error)).has_value();
    }
    if (!ok) {
        if (prompts_.warning) prompts_.warning(dialog_->parentWidget(), uiText(kMsgConnectError));
        setLampState(false);
        ConnectDatabase();
        // A connection made again shows as such, not as the failure before it.
        if (ready_) setLampState(true);
        return false;
    }

    catalogue_.clear();
    pictures_.clear();
    images16_.clear();
    images32_.clear();
    for (const MaterialRow& row : *rows) {
        catalogue_.push_back({row.Num, row.Mat.toStdString(), row.KW.value_or(0.0)});
        const QPixmap pic = pictureFromBytes(row.Image);
        pictures_ << pic;
        images16_ << pic.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        images32_ << pic.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    fillMaterialPicker(targets.CBMaterialM, catalogue_, images16_);
    fillMaterialPicker(targets.CBMaterialD, catalogue_, images16_);

    if (targets.LVM) {
        const QSignalBlocker blocker(targets.LVM);
        targets.LVM->clear();
        targets.LVM->setIconSize(QSize(32, 32));
        for (std::size_t i = 0; i < catalogue_.size(); ++i) {
            auto* item = new QListWidgetItem(QIcon(images32_[int(i)]), QString::fromStdString(catalogue_[i].Mat));
            item->setData(Qt::UserRole, catalogue_[i].Num);
            targets.LVM->addItem(item);
        }
    }

    if (targets.materialMenu) {
        targets.materialMenu->clear();
        for (std::size_t i = 0; i < catalogue_.size(); ++i) {
            const int ind = int(i);
            QAction* action = targets.materialMenu->addAction(QIcon(pictures_[ind].copy(0, 0, 15, 15)),
                                                              QString::fromStdString(catalogue_[i].Mat));
            action->setData(ind);
            if (targets.materialChosen) {
                auto chosen = targets.materialChosen;
                connect(action, &QAction::triggered, action, [chosen, ind] { chosen(ind); });
            }
        }
    }

    if (targets.dataPreparationActive) {
        for (QComboBox* picker : targets.tapePickers) fillTapePicker(picker, *tapes);
        if (targets.fillNotePickList) targets.fillNotePickList(*notes);
        if (targets.refreshJobMaterialNames) targets.refreshJobMaterialNames(catalogue_);
        if (targets.selectMaterialPickers) targets.selectMaterialPickers();
        setLampState(true);
    }
    return true;
}

void fillTapePicker(QComboBox* picker, const QStringList& tapes) {
    if (!picker) return;
    const QSignalBlocker blocker(picker);
    const QString previous = picker->currentText();
    picker->clear();
    picker->addItem(QStringLiteral("-"));
    picker->addItems(tapes);
    const int at = picker->findText(previous, Qt::MatchExactly);
    picker->setCurrentIndex(at >= 0 ? at : 0);
}

void renameTapeInPicker(QComboBox* picker, const QString& oldName, const QString& newName) {
    if (!picker) return;
    for (int i = 1; i < picker->count(); ++i)
        if (picker->itemText(i) == oldName) picker->setItemText(i, newName);
}

}  // namespace kalvex

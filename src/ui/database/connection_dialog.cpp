/*
 * Builds the modal dialog that takes a database file path or server address and connects to it
 * through TDM. connectClicked resolves the typed text against the base folder and asks through
 * mayCreate before a missing file would be created. It then closes the current connection and
 * opens the new one, with openDatabase retrying after password prompts. showState keeps the lamp,
 * the status text and connected_ in step, and connected_ decides what closeClicked does. Escape
 * and window closing are refused, and closeEvent accepts only while closing_ is raised around
 * done().
 */
#include "ui/database/connection_dialog.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/database/server_uri.h"
#include "platform/database/tdm.h"
#include "ui/database/lamp.h"

namespace kalvex {

namespace {
// Message rows of the dialog's texts.
constexpr int kMsgDialogTitle = 334;
constexpr int kMsgLocatePath = 335;
constexpr int kMsgConnect = 336;
constexpr int kMsgClose = 227;
constexpr int kMsgConnectError = 322;
constexpr int kMsgConnected = 330;
constexpr int kMsgNotConnected = 331;
constexpr int kMsgNoConnection = 332;
constexpr int kMsgExitProgram = 333;
constexpr int kMsgDatabaseFile = 415;    // "The database file "
constexpr int kMsgCreateDatabase = 416;  // " does not exist. Create a new database with the sample catalogue?"
}  // namespace

// Qt::CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default
// window buttons.
TfrmCDB::TfrmCDB(TDM& tdm, Prompts prompts, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      tdm_(tdm),
      prompts_(std::move(prompts)) {
    setObjectName(QStringLiteral("TfrmCDB"));
    setModal(true);

    lorg_ = new QLabel(this);
    lorg_->setObjectName(QStringLiteral("Lorg"));
    ePath_ = new QLineEdit(this);
    ePath_->setObjectName(QStringLiteral("EPath"));
    ePath_->setMinimumWidth(360);
    ePath_->setToolTip(QStringLiteral("Kalvex3.db, a path, or postgresql://user@host:port/dbname"));
    bCat_ = new QToolButton(this);
    bCat_->setObjectName(QStringLiteral("BCat"));
    bCat_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    bO_ = new QPushButton(this);
    bO_->setObjectName(QStringLiteral("bO"));
    // With neither button auto-default, Enter in the path field presses neither Connect nor Close.
    bO_->setAutoDefault(false);
    bCl_ = new QPushButton(this);
    bCl_->setObjectName(QStringLiteral("bCl"));
    bCl_->setAutoDefault(false);
    shape1_ = new Lamp(this);
    shape1_->setObjectName(QStringLiteral("Shape1"));
    shape1_->setFixedSize(18, 18);
    bsSP_ = new QLabel(this);
    bsSP_->setObjectName(QStringLiteral("bsSP"));
    bsSP_->setFrameShape(QFrame::StyledPanel);
    bsSP_->setFrameShadow(QFrame::Sunken);
    bsSP_->setContentsMargins(4, 1, 4, 1);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(ePath_, 1);
    pathRow->addWidget(bCat_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(shape1_);
    buttons->addStretch(1);
    buttons->addWidget(bO_);
    buttons->addWidget(bCl_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lorg_);
    layout->addLayout(pathRow);
    layout->addLayout(buttons);
    layout->addWidget(bsSP_);

    connect(bO_, &QPushButton::clicked, this, &TfrmCDB::connectClicked);
    connect(bCl_, &QPushButton::clicked, this, &TfrmCDB::closeClicked);
    connect(bCat_, &QToolButton::clicked, this, &TfrmCDB::browseClicked);

    retranslate();
    // A connection already open in TDM shows as connected from the start.
    showState(tdm_.isOpen());
}

void TfrmCDB::setPath(const QString& path) {
    ePath_->setText(path);
}

QString TfrmCDB::path() const {
    return ePath_->text();
}

QString TfrmCDB::resolvedPath() const {
    return resolveDatabasePath(ePath_->text(), baseFolder_);
}

void TfrmCDB::retranslate() {
    setWindowTitle(uiText(kMsgDialogTitle));
    lorg_->setText(uiText(kMsgLocatePath));
    bO_->setText(uiText(kMsgConnect));
    bCl_->setText(uiText(kMsgClose));
    // Reuses the cached connected_ rather than rereading TDM, so only the words of the lamp and
    // status change.
    showState(connected_);
}

QFileDialog* TfrmCDB::makeFileDialog(const QString& startPath) {
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("bsDB"));
    dialog->setWindowTitle(QStringLiteral("Путь к Базе данных"));
    dialog->setNameFilter(QStringLiteral("db (*.db *.sqlite)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QFileInfo start(startPath.trimmed());
    // A blank start path leaves the file dialog in its own starting folder.
    if (!startPath.trimmed().isEmpty()) {
        dialog->setDirectory(start.absolutePath());
        dialog->selectFile(start.fileName());
    }
    return dialog;
}

void TfrmCDB::browseClicked() {
    QFileDialog* dialog = makeFileDialog(resolvedPath());
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        ePath_->setText(QDir::toNativeSeparators(dialog->selectedFiles().constFirst()));
    // Each click makes a new dialog parented to this window, so it is released here rather than
    // kept.
    dialog->deleteLater();
}

bool TfrmCDB::openDatabase(const QString& text, QString* error) {
    if (tdm_.open(text, error)) return true;
    // After the first failed open, up to three password prompts follow, and only while TDM reports
    // a password is needed and a prompt exists. Three wrong passwords mean four opens in all, then
    // false; cancelling a prompt returns false at once.
    for (int attempt = 0; attempt < 3 && tdm_.passwordRequired() && prompts_.password; ++attempt) {
        const auto typed = prompts_.password(this, QStringLiteral("Password for %1").arg(text.trimmed()));
        if (!typed) return false;
        tdm_.setSessionPassword(*typed);
        if (tdm_.open(text, error)) return true;
    }
    return false;
}

bool TfrmCDB::mayCreate(const QString& path) {
    // An empty path, a server address or the offered default file needs no question.
    if (path.isEmpty() || isServerUri(path) || path == offeredPath_) return true;
    const QFileInfo file(path);
    // A file that is there is opened; a folder that is not there fails the
    // creation anyway, with the connection error.
    if (file.exists() || file.isSymLink() || !QFileInfo(file.absolutePath()).isDir()) return true;
    // A mistyped name must not become an empty sample catalogue and stock.
    const QString question =
        uiText(kMsgDatabaseFile) + QDir::toNativeSeparators(path) + uiText(kMsgCreateDatabase);
    // Without an askYesNo prompt the answer counts as No.
    return prompts_.askYesNo && prompts_.askYesNo(this, question);
}

void TfrmCDB::connectClicked() {
    const QString path = resolvedPath();
    // No leaves everything as it was, the connection made before included.
    if (!mayCreate(path)) return;
    // The old connection is dropped before the new open, so a failed open leaves no connection at
    // all.
    tdm_.close();
    QString error;
    const bool ok = openDatabase(path, &error);
    // Success also needs TDM to report the connection open, not only openDatabase's result.
    showState(ok && tdm_.isOpen());
    // The engine's own words (a refused login, an unknown database) for whoever looks closer.
    bsSP_->setToolTip(ok ? QString() : error);
    if (!ok && prompts_.warning) prompts_.warning(this, uiText(kMsgConnectError));
}

void TfrmCDB::closeClicked() {
    if (connected_) {
        // closing_ is raised only around done(), so closeEvent lets this close through and refuses
        // any other.
        closing_ = true;
        done(QDialog::Accepted);
        closing_ = false;
        return;
    }
    // The two message texts are joined by a line break; No keeps the dialog open with no
    // connection.
    const QString question = uiText(kMsgNoConnection) + QStringLiteral("\n") + uiText(kMsgExitProgram);
    if (prompts_.askYesNo && prompts_.askYesNo(this, question)) {
        emit exitRequested();
        closing_ = true;
        // The result ExitProgram (2) lets exec()'s caller tell ending the program from Accepted.
        done(ExitProgram);
        closing_ = false;
    }
}

void TfrmCDB::reject() {
    // Escape and the window manager's close land here: refused.
}

void TfrmCDB::closeEvent(QCloseEvent* event) {
    if (closing_)
        event->accept();
    else
        event->ignore();
}

void TfrmCDB::showEvent(QShowEvent* event) {
    // TDM is reread on every show, since the connection may have changed while the dialog was
    // hidden.
    showState(tdm_.isOpen());
    QDialog::showEvent(event);
}

void TfrmCDB::changeEvent(QEvent* event) {
    // Regaining activation rereads TDM, so the lamp follows a connection changed by another
    // window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) showState(tdm_.isOpen());
    QDialog::changeEvent(event);
}

void TfrmCDB::showState(bool connected) {
    // connected_ caches the shown state for closeClicked and retranslate.
    connected_ = connected;
    const QString text = uiText(connected ? kMsgConnected : kMsgNotConnected);
    shape1_->setConnected(connected, text);
    bsSP_->setText(text);
}

}  // namespace kalvex

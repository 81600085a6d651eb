/*
 * A non-modal tool window listing a folder's entries with kind, date and name-mask filters. Its
 * toolbar chooses a folder, copies or cuts files into an internal clipboard, pastes, deletes and
 * makes folders, and opening routes a file by extension to host callbacks. Activation resets the
 * filters and lists the program folder. Activations caused by the window's own dialogs are skipped
 * through `inOwnDialog_` and `backFromOwnDialog_`. Every dialog sits behind a replaceable
 * `std::function`, and `rows_` matches the list items by index.
 */
#include "ui/filemanager/file_manager_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/language_support.h"
#include "ui/ui_text.h"

namespace kalvex {

namespace {

// Each item keeps its path and its kind, the kind as a one-character string.
constexpr int kPathRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

// The hourglass for the length of a scope.
struct WaitCursor {
    // The override is restored when the scope ends, on early return too.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Runs `f` with `inOwnDialog_` set, so activation changes during the dialog start no refresh.
// Afterwards, if the window is not active, `backFromOwnDialog_` makes the activation that follows
// the dialog be swallowed once. The reset runs even if `f` throws.
template <typename F>
auto TfrmFM::withOwnDialog(F&& f) {
    inOwnDialog_ = true;
    struct Reset {
        TfrmFM& window;
        ~Reset() {
            window.inOwnDialog_ = false;
            // Still active (the dialog never took the focus, or gave it
            // back already): no activation is on its way.
            window.backFromOwnDialog_ = !window.isActiveWindow();
        }
    } reset{*this};
    // `f`'s result passes through; for `showWarning` it is void.
    return f();
}

TfrmFM::TfrmFM(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TfrmFM");
    registerForLanguage(this, [this] { ApplyLanguage(); });
    // Leaving the program for another one ends the guard of an own dialog.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // After leaving for another program, coming back is a real activation and refreshes the
        // list.
        if (state != Qt::ApplicationActive && !inOwnDialog_) backFromOwnDialog_ = false;
    });
    setModal(false);
    resize(648, 488);

    auto tool = [this](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        return b;
    };
    CBFC_ = new QComboBox(this);
    CBFC_->setObjectName("CBFC");
    // Four kind filters, captioned in `ApplyLanguage`; the index becomes `filter.kindItem`.
    for (int i = 0; i < 4; ++i) CBFC_->addItem(QString());
    BEdge_ = tool("BEdge", QStyle::SP_DirOpenIcon);
    bC_ = tool("bC", QStyle::SP_FileIcon);
    bCut_ = tool("bCut", QStyle::SP_DialogDiscardButton);
    bP_ = tool("bP", QStyle::SP_DialogSaveButton);
    bD_ = tool("bD", QStyle::SP_TrashIcon);
    bNF_ = tool("bNF", QStyle::SP_FileDialogNewFolder);

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(CBFC_, 1);
    for (QToolButton* b : {BEdge_, bC_, bCut_, bP_, bD_, bNF_}) toolbar->addWidget(b);

    LVF_ = new QTreeWidget(this);
    LVF_->setObjectName("LVF");
    LVF_->setColumnCount(3);
    LVF_->setRootIsDecorated(false);
    LVF_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVF_->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVF_->setSortingEnabled(false);
    LVF_->setColumnWidth(0, 400);
    LVF_->setColumnWidth(1, 80);
    LVF_->setColumnWidth(2, 150);
    LVF_->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    LVF_->headerItem()->setTextAlignment(2, Qt::AlignCenter);

    FD_ = new QGroupBox(this);
    FD_->setObjectName("FD");
    cbD_ = new QCheckBox(FD_);
    cbD_->setObjectName("cbD");
    lO_ = new QLabel(FD_);
    lO_->setObjectName("lO");
    D1_ = new QDateEdit(FD_);
    D1_->setObjectName("D1");
    D1_->setCalendarPopup(true);
    LD_ = new QLabel(FD_);
    LD_->setObjectName("LD");
    D2_ = new QDateEdit(FD_);
    D2_->setObjectName("D2");
    D2_->setCalendarPopup(true);
    auto* fd = new QHBoxLayout(FD_);
    fd->addWidget(cbD_);
    fd->addWidget(lO_);
    fd->addWidget(D1_);
    fd->addWidget(LD_);
    fd->addWidget(D2_);

    FM_ = new QGroupBox(this);
    FM_->setObjectName("FM");
    cbT_ = new QCheckBox(FM_);
    cbT_->setObjectName("cbT");
    ES_ = new QLineEdit(FM_);
    ES_->setObjectName("ES");
    auto* fmLayout = new QHBoxLayout(FM_);
    fmLayout->addWidget(cbT_);
    fmLayout->addWidget(ES_, 1);

    bF_ = new QPushButton(this);
    bF_->setObjectName("bF");
    bO_ = new QPushButton(this);
    bO_->setObjectName("bO");
    auto* filters = new QHBoxLayout;
    filters->addWidget(FD_);
    filters->addWidget(FM_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bF_);
    buttons->addStretch();
    buttons->addWidget(bO_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(LVF_, 1);
    layout->addLayout(filters);
    layout->addLayout(buttons);

    // `activated` fires only on a user choice, not on `FormActivate`'s `setCurrentIndex`, which
    // lists by itself.
    connect(CBFC_, &QComboBox::activated, this, [this] { RefreshFileList(); });
    connect(BEdge_, &QToolButton::clicked, this, &TfrmFM::chooseFolderClick);
    // The mode characters 'C' and 'Z' are passed to `FillClipboard` as they stand.
    connect(bC_, &QToolButton::clicked, this, [this] { copySelected('C'); });
    connect(bCut_, &QToolButton::clicked, this, [this] { copySelected('Z'); });
    connect(bP_, &QToolButton::clicked, this, &TfrmFM::paste);
    connect(bD_, &QToolButton::clicked, this, &TfrmFM::deleteSelected);
    connect(bNF_, &QToolButton::clicked, this, &TfrmFM::newFolder);
    connect(bF_, &QPushButton::clicked, this, &TfrmFM::RefreshFileList);
    connect(bO_, &QPushButton::clicked, this, &TfrmFM::openSelected);
    connect(LVF_, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
    connect(LVF_, &QTreeWidget::itemSelectionChanged, this, &TfrmFM::updateColumnCaption);
    // `clicked` passes the new checked state, which the date edits follow.
    connect(cbD_, &QCheckBox::clicked, this, [this](bool on) {
        D1_->setEnabled(on);
        D2_->setEnabled(on);
    });
    connect(cbT_, &QCheckBox::clicked, this, [this](bool on) { ES_->setEnabled(on); });

    // English by default; the host can replace it.
    language = [] { return int(LangEnglish); };
    askYesNo = [this](const QString& question) {
        return withOwnDialog([&] {
            return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
                   QMessageBox::Yes;
        });
    };
    showWarning = [this](const QString& message) {
        withOwnDialog([&] { QMessageBox::warning(this, windowTitle(), message, QMessageBox::Ok); });
    };
    askFolderName = [this](const QString& title, const QString& prompt) {
        // A cancelled input gives an empty name, which `newFolder` ignores.
        return withOwnDialog([&] { return QInputDialog::getText(this, title, prompt); });
    };
    chooseFolder = [this](const QString& title, const QString& start) {
        return withOwnDialog([&] { return QFileDialog::getExistingDirectory(this, title, start); });
    };
    ApplyLanguage();
}

QString TfrmFM::text(fm::FmText which) const { return q(fm::fmText(which, language())); }

void TfrmFM::ApplyLanguage() {
    setWindowTitle(uiText(292));
    for (int i = 0; i < 4; ++i) CBFC_->setItemText(i, uiText(300 + i));
    const std::pair<QToolButton*, int> hints[] = {{BEdge_, 304}, {bC_, 305}, {bCut_, 306},
                                                  {bP_, 307},    {bD_, 308}, {bNF_, 309}};
    for (const auto& [button, row] : hints) button->setToolTip(uiText(row));
    FD_->setTitle(uiText(293));
    FM_->setTitle(uiText(294));
    cbD_->setText(uiText(295));
    // Both filter check boxes share the same caption.
    cbT_->setText(uiText(295));
    lO_->setText(uiText(310));
    LD_->setText(uiText(311));
    bF_->setText(uiText(296));
    bO_->setText(uiText(314));
    LVF_->setHeaderLabels({uiText(297), uiText(298), uiText(299)});
    // The alignments are set again after the header labels are replaced.
    LVF_->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    LVF_->headerItem()->setTextAlignment(2, Qt::AlignCenter);
}

void TfrmFM::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The first activation after an own dialog only clears the flag; any other activation runs
    // `FormActivate`, which resets the filters.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !inOwnDialog_) {
        if (backFromOwnDialog_) backFromOwnDialog_ = false;
        else FormActivate();
    }
    if (event->type() == QEvent::LanguageChange) ApplyLanguage();
}

void TfrmFM::hideEvent(QHideEvent* event) {
    // Hiding clears the flag, so the next show refreshes.
    backFromOwnDialog_ = false;
    QDialog::hideEvent(event);
}

void TfrmFM::FormActivate() {
    D1_->setDate(QDate::currentDate());
    D2_->setDate(QDate::currentDate());
    ES_->clear();
    // An unset option gives an empty string to normalise.
    const std::string folder = fm::NormaliseProgramFolder(programFolderOption ? programFolderOption().toStdString() : "");
    dialogFolder_ = folder;
    currentFolder_ = folder;
    CBFC_->setCurrentIndex(fm::AllProgramFiles);
    RefreshFileList();
}

void TfrmFM::setCurrentFolder(const std::string& folder) {
    currentFolder_ = folder;
    dialogFolder_ = folder;
    RefreshFileList();
}

void TfrmFM::RefreshFileList() {
    WaitCursor wait;
    LVF_->clear();
    fm::ListFilter filter;
    filter.kindItem = CBFC_->currentIndex();
    filter.dateOn = cbD_->isChecked();
    // The range runs from the start of D1's day to the start of the day after D2, so D2's whole
    // day counts; D1 = D2 gives 24 hours.
    filter.from = D1_->date().startOfDay().toSecsSinceEpoch();
    filter.until = D2_->date().addDays(1).startOfDay().toSecsSinceEpoch();
    filter.maskOn = cbT_->isChecked();
    filter.mask = ES_->text().toStdString();
    // `rows_` keeps the items' order; `selectedRows` relies on matching indices.
    rows_ = fm::ListFolder(currentFolder_, filter);
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const fm::FileRow& row : rows_) {
        auto* item = new QTreeWidgetItem(LVF_);
        item->setText(0, q(row.name));
        item->setData(0, kPathRole, q(row.path));
        item->setData(0, kKindRole, QString(QChar(row.kind)));
        // Folders get an icon, files get size and date, and other rows, such as the parent row,
        // get neither.
        if (row.kind == fm::kFolderRow) item->setIcon(0, folderIcon);
        if (row.kind == fm::kFileRow) {
            item->setText(1, QString::number(qulonglong(row.size)));
            item->setText(2, QLocale::system().toString(QDateTime::fromSecsSinceEpoch(row.modified),
                                                        QLocale::ShortFormat));
        }
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
    }
}

std::vector<fm::FileRow> TfrmFM::selectedRows() const {
    std::vector<fm::FileRow> out;
    for (int i = 0; i < LVF_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = LVF_->topLevelItem(i);
        // Items beyond `rows_` are skipped.
        if (!item->isSelected() || i >= int(rows_.size())) continue;
        out.push_back(rows_[std::size_t(i)]);
    }
    return out;
}

void TfrmFM::updateColumnCaption() {
    // The caption is the prefix, the dialog folder and a closing parenthesis.
    LVF_->headerItem()->setText(0, text(fm::FmText::ColumnPrefix) + q(dialogFolder_) + ")");
}

void TfrmFM::openSelected() {
    // The current item if it is selected, else the first selected one; nothing selected does
    // nothing.
    QTreeWidgetItem* item = LVF_->currentItem();
    if (!item || !item->isSelected()) {
        const auto selected = LVF_->selectedItems();
        if (selected.isEmpty()) return;
        item = selected.first();
    }
    WaitCursor wait;
    const QString path = item->data(0, kPathRole).toString();
    const QChar kind = item->data(0, kKindRole).toString().at(0);
    // A folder row's path gets the separator appended; a parent row's path is used as it stands.
    if (kind == QChar(fm::kFolderRow)) {
        setCurrentFolder(path.toStdString() + fm::kSeparator);
        return;
    }
    if (kind == QChar(fm::kParentRow)) {
        setCurrentFolder(path.toStdString());
        return;
    }
    const QString extension = QFileInfo(path).suffix().toLower();
    // Failures are the opened part's to report; the window stays when nothing opened.
    if (extension == "fr3") {
        // A report closes the window before opening. A layout closes it only when `openLayout`
        // answers true. Any other file closes it after `openSpecification`, if that is set.
        if (openPreparedReport) {
            close();
            openPreparedReport(path);
        }
    } else if (extension == "sl3") {
        if (openLayout && openLayout(path)) close();
    } else if (openSpecification) {
        openSpecification(path);
        close();
    }
}

void TfrmFM::copySelected(char mode) {
    std::vector<std::string> files;
    // Only file rows are copied; folders are skipped.
    for (const fm::FileRow& row : selectedRows())
        if (row.kind == fm::kFileRow) files.push_back(row.path);
    fm::FillClipboard(clipboard_, files, mode);
}

void TfrmFM::paste() {
    fm::PasteResult result;
    {
        WaitCursor wait;
        result = fm::PasteClipboard(clipboard_, currentFolder_);
    }
    // One warning per failed path, each with the same text.
    for (std::size_t i = 0; i < result.failedPaths.size(); ++i) showWarning(text(fm::FmText::CopyError));
    if (result.anySlotUsed) RefreshFileList();
}

void TfrmFM::deleteSelected() {
    const std::vector<fm::FileRow> rows = selectedRows();
    if (rows.empty()) return;
    if (!askYesNo(text(fm::FmText::DeleteQuestion))) return;
    fm::DeleteRows(rows);
    RefreshFileList();
}

void TfrmFM::newFolder() {
    const QString name = askFolderName(text(fm::FmText::NewFolderTitle), text(fm::FmText::NewFolderPrompt));
    if (name.isEmpty()) return;
    // A false from `CreateFolder` is reported as an existing folder.
    if (fm::CreateFolder(currentFolder_, name.toStdString())) RefreshFileList();
    else showWarning(text(fm::FmText::FolderExists));
}

void TfrmFM::chooseFolderClick() {
    const QString chosen = chooseFolder(uiText(313), q(dialogFolder_));
    if (chosen.isEmpty()) return;
    std::string folder = chosen.toStdString();
    // `chosen` is not empty here, so `back()` has a character to read.
    if (folder.back() != fm::kSeparator) folder += fm::kSeparator;
    setCurrentFolder(folder);
}

}  // namespace kalvex

#pragma once
// `TfrmFM`: the file manager tool window over the program's own files.

#include <QDialog>
#include <functional>

#include "core/filemanager/file_manager.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace kalvex {

class TfrmFM : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFM(QWidget* parent = nullptr);

    // What opening a file does; the main window supplies them. A handler
    // returns false when the file was not opened (the window then stays).
    std::function<QString()> programFolderOption;
    std::function<int()> language;
    std::function<bool(const QString&)> openSpecification;
    std::function<bool(const QString&)> openLayout;
    std::function<bool(const QString&)> openPreparedReport;
    // Dialogs, replaceable in tests.
    std::function<bool(const QString& question)> askYesNo;
    std::function<void(const QString& text)> showWarning;
    std::function<QString(const QString& title, const QString& prompt)> askFolderName;
    std::function<QString(const QString& title, const QString& start)> chooseFolder;

    const std::string& currentFolder() const { return currentFolder_; }
    const fm::FileClipboard& fileClipboard() const { return clipboard_; }
    QTreeWidget* list() const { return LVF_; }

    // Each activation: today's dates, no mask, the program folder, all kinds.
    void FormActivate();
    void RefreshFileList();
    void setCurrentFolder(const std::string& folder);
    void openSelected();
    void copySelected(char mode);
    void paste();
    void deleteSelected();
    void newFolder();
    void chooseFolderClick();
    void ApplyLanguage();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::vector<fm::FileRow> selectedRows() const;
    QString text(fm::FmText which) const;
    void updateColumnCaption();
    // The window's own dialogs and message boxes bring it back to the front:
    // that is not a return from another window, so it must not reset the
    // folder. The activation that follows one comes later, from the event
    // queue or at the user's next click, so the guard lasts until then,
    // unless the user leaves the program meanwhile or the window is hidden.
    template <typename F>
    auto withOwnDialog(F&& f);

    std::string currentFolder_;
    std::string dialogFolder_;  // DD
    fm::FileClipboard clipboard_;
    std::vector<fm::FileRow> rows_;
    bool inOwnDialog_ = false;
    // An own dialog has closed and the window has not been active since.
    bool backFromOwnDialog_ = false;

    QComboBox* CBFC_ = nullptr;
    QToolButton* BEdge_ = nullptr;
    QToolButton* bC_ = nullptr;
    QToolButton* bCut_ = nullptr;
    QToolButton* bP_ = nullptr;
    QToolButton* bD_ = nullptr;
    QToolButton* bNF_ = nullptr;
    QTreeWidget* LVF_ = nullptr;
    QGroupBox* FD_ = nullptr;
    QGroupBox* FM_ = nullptr;
    QCheckBox* cbD_ = nullptr;
    QCheckBox* cbT_ = nullptr;
    QLabel* lO_ = nullptr;
    QLabel* LD_ = nullptr;
    QDateEdit* D1_ = nullptr;
    QDateEdit* D2_ = nullptr;
    QLineEdit* ES_ = nullptr;
    QPushButton* bF_ = nullptr;
    QPushButton* bO_ = nullptr;
};

}  // namespace kalvex

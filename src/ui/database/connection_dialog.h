#pragma once
// TfrmCDB: asks for the database file and connects to it. It closes only
// through "Закрыть" with a connection made, or ends the program when the user
// gives up without one.

#include <QDialog>

#include "ui/database/prompts.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kalvex {

class Lamp;
class TDM;

class TfrmCDB : public QDialog {
    Q_OBJECT
public:
    // exec() returns Accepted when closed with a connection, ExitProgram when
    // the user chose to end the program.
    enum Outcome { ExitProgram = 2 };

    TfrmCDB(TDM& tdm, Prompts prompts, QWidget* parent = nullptr);

    void setPath(const QString& path);
    QString path() const;  // the text of EPath, untrimmed
    // A relative path in EPath names a file in this folder (the program
    // folder), whatever the current directory is.
    void setBaseFolder(const QString& folder) { baseFolder_ = folder; }
    // The trimmed EPath text made absolute against the base folder.
    QString resolvedPath() const;
    bool isConnected() const { return connected_; }
    // The file the program itself offers at a first start (its default
    // database): "Соединиться" creates it without asking. Any other file
    // that does not exist is created only after the user says Yes. Empty:
    // none.
    void setOfferedPath(const QString& resolvedPath) { offeredPath_ = resolvedPath; }

    // Opens the database named by `text`. When a server asks for a password
    // that ~/.pgpass (PGPASSFILE) and PGPASSWORD do not give, the user is
    // asked for it; it is kept for this session only, never stored.
    bool openDatabase(const QString& text, QString* error = nullptr);

    // Texts of the current language.
    void retranslate();

    // The file dialog bsDB, set up for `startPath`; the caller runs it.
    QFileDialog* makeFileDialog(const QString& startPath);

public slots:
    void connectClicked();   // "Соединиться"
    void closeClicked();     // "Закрыть"
    void browseClicked();    // the folder button

    // A close request from outside is refused; only "Закрыть" ends the dialog.
    void reject() override;

signals:
    void exitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showState(bool connected);
    // Whether connecting to `path` may go on: Yes to creating a file that
    // does not exist yet, or nothing to create.
    bool mayCreate(const QString& path);

    TDM& tdm_;
    Prompts prompts_;
    QString baseFolder_;
    QString offeredPath_;
    bool connected_ = false;
    bool closing_ = false;
    QLabel* lorg_;
    QLineEdit* ePath_;
    QToolButton* bCat_;
    QPushButton* bO_;
    QPushButton* bCl_;
    Lamp* shape1_;
    QLabel* bsSP_;
};

}  // namespace kalvex

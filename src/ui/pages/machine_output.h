#pragma once
// The diagram page's machine-output commands: NC programs for the cutter
// table (bFFA, its settings box GBINI opened by bFINI) and the export file
// (bEx). The start-up hides the three buttons for the whole run; the
// commands stay complete behind them and are reached through objectName.

#include <QObject>
#include <QString>
#include <functional>

#include "core/app/options.h"
#include "core/common/status.h"
#include "core/engine/store.h"
#include "core/job/catalogue.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QToolButton;
class QWidget;

namespace kalvex {

class MachineOutput : public QObject {
    Q_OBJECT
public:
    // Puts the buttons on `page`'s tool bar (after `bOL`) and the settings
    // box on `page`. `options` is the window's: the box's Ok writes GenG09
    // and GenM02 into it.
    MachineOutput(QWidget* page, LayoutStore* store, const Catalogue* catalogue, Options* options,
                  std::function<void(const StatusMessage&)> status);

    // G09 and M02 take GenG09 and GenM02 (when the options are shown).
    void showOptions(const Options& options);
    void retranslate();

    void bFFAClick();
    void bFINIClick();
    void bsSkinButton6Click();
    void bExClick();

    // The commands after their dialogs; false when nothing (more) could be
    // written.
    bool writeNcPrograms(const QString& chosenName);
    bool writeExportFile(const QString& fileName);

    // Replace the save dialog (title, filter; "" is Cancel) and the
    // information box, for tests.
    void setSaveDialog(std::function<QString(const QString& title, const QString& filter)> dialog) {
        saveDialog_ = std::move(dialog);
    }
    void setInformationBox(std::function<void(const QString& text)> box) { informationBox_ = std::move(box); }

    // SDFA's title in the current language.
    static QString ncDialogTitle();
    static QString exportDialogTitle();

private:
    QString runSaveDialog(const QString& title, const QString& filter, bool confirmOverwrite);
    void inform(const QString& text);

    QWidget* page_;
    LayoutStore* store_;
    const Catalogue* catalogue_;
    Options* options_;
    std::function<void(const StatusMessage&)> status_;
    std::function<QString(const QString&, const QString&)> saveDialog_;
    std::function<void(const QString&)> informationBox_;

    QToolButton* ncButton_ = nullptr;        // bFFA
    QToolButton* settingsButton_ = nullptr;  // bFINI
    QToolButton* exportButton_ = nullptr;    // bEx
    QGroupBox* settingsBox_ = nullptr;       // GBINI
    QCheckBox* g09_ = nullptr;               // G09
    QCheckBox* m02_ = nullptr;               // M02
    QPushButton* okButton_ = nullptr;        // bsSkinButton6
};

}  // namespace kalvex

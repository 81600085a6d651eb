#pragma once
// The edge-tape section (grid GE) and the notes section (grid SDBGNote) of
// the settings page.

#include <QWidget>
#include <functional>
#include <vector>

#include "platform/database/tdm.h"
#include "ui/database/prompts.h"

class QAction;
class QComboBox;
class QToolButton;

namespace kalvex {

class DbGrid;
class NameTableModel;

// One name grid with its keys: Enter (and, for tapes, Insert) appends a row;
// Delete removes the marked rows after the question "Удалить отмеченные строки".
class NameSection : public QWidget {
    Q_OBJECT
public:
    // Column width = grid width, reread, first row current, focus to the grid.
    void activate();
    void reload();
    virtual void retranslate();
    // Stores a cell still being edited (the settings page's OK does this).
    void commitPending();

    void appendRow();
    // Deletes the marked rows after the question; false when nothing went.
    bool deleteMarked();

    DbGrid* grid() const { return grid_; }
    NameTableModel* model() const { return model_; }

protected:
    // A rename that did not reach the database: the row deleted on another
    // workstation (then the list is read again) or the connection.
    void renameNotStored(qint64 rowId);

    NameSection(TDM& tdm, NameTable table, int titleRow, const QString& gridName, Prompts prompts,
                QWidget* parent);

    TDM& tdm_;
    Prompts prompts_;
    NameTableModel* model_;
    DbGrid* grid_;
};

class TapeSection : public NameSection {
    Q_OBJECT
public:
    TapeSection(TDM& tdm, Prompts prompts, QWidget* parent = nullptr);

    // The four side pickers: a renamed tape is renamed there too (never the
    // "-" entry).
    void setSidePickers(std::vector<QComboBox*> pickers) { sidePickers_ = std::move(pickers); }
    // The detail rows' part of a rename (NameE, NameEL, NameET, NameER,
    // NameEB equal to the old name take the new one). Set by the job tables.
    std::function<void(const QString& oldName, const QString& newName)> tapeRenamed;

    void retranslate() override;

private:
    void carryRename(const QString& oldName, const QString& newName);

    QToolButton* tools_;
    QAction* actDelete_;
    std::vector<QComboBox*> sidePickers_;
};

class NotesSection : public NameSection {
    Q_OBJECT
public:
    NotesSection(TDM& tdm, Prompts prompts, QWidget* parent = nullptr);
};

}  // namespace kalvex

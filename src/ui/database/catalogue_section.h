#pragma once
// The materials catalogue section of the settings page: the grid GMN, its
// menu button bpDB ("Добавить", "Изменить", "Удалить") and the material panel
// bAEM shown over the grid.

#include <QImage>
#include <QWidget>
#include <functional>

#include "ui/database/prompts.h"

class QAction;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kalvex {

class DbGrid;
class MaterialTableModel;
class TDM;

class CatalogueSection : public QWidget {
    Q_OBJECT
public:
    CatalogueSection(TDM& tdm, Prompts prompts, QWidget* parent = nullptr);

    // Job-table steps of the material commands (set by the job tables):
    // after an edit, every sheet and detail row of material `num` takes the
    // new name (and sheets the kerf rule with `kw`);
    std::function<void(int num, const QString& name, double kw)> materialEdited;
    // after a deletion, every sheet and detail row of material `num` goes.
    std::function<void(int num)> materialDeleted;
    // Picks the picture file ("Загрузить картинку"); empty when cancelled.
    // By default the open dialog OD.
    std::function<QString()> choosePictureFile;

    // What choosing the section does: column widths 63 % and 30 %, the
    // catalogue reread and its first row current.
    void activate();
    void reload();
    void retranslate();

    // The panel's commands.
    void openAdd();              // "Добавить" of bpDB
    void openEdit();             // "Изменить" of bpDB
    void deleteCurrent();        // "Удалить" of bpDB
    bool loadPicture(const QString& fileName);  // after "Загрузить картинку"
    void storeMaterial();        // bMAE
    void closePanel();           // bCloseM

    bool isAdding() const { return adding_; }
    DbGrid* grid() const { return gmn_; }
    MaterialTableModel* model() const { return model_; }

signals:
    // The catalogue rows changed (pickers are refilled at the next reload).
    void catalogueChanged();
    // Stock rows of a deleted material were removed.
    void stockChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // After a failed edit or deletion of material `num`: when another
    // workstation has deleted it, says so and shows the catalogue as it is.
    bool goneElsewhere(int num);
    // A lost server connection made again under a failed write: says so.
    bool reportRestored();
    // Why a change of material `num` (0: a new one) was not stored.
    void reportNotStored(int num);
    void placePanel();
    void setPanelMode(bool adding);
    void showPicture();
    int currentNum() const;

    TDM& tdm_;
    Prompts prompts_;
    MaterialTableModel* model_;
    DbGrid* gmn_;
    QToolButton* bpDB_;
    QAction* actAdd_;
    QAction* actEdit_;
    QAction* actDelete_;
    QGroupBox* bAEM_;
    QLabel* lMat_;
    QLabel* pMat_;
    QLineEdit* emat_;
    QLabel* lMKW_;
    QDoubleSpinBox* eKW_;
    QPushButton* bLPic_;
    QPushButton* bMAE_;
    QPushButton* bCloseM_;
    bool adding_ = true;
    int editNum_ = 0;
    QImage picture_;
};

}  // namespace kalvex

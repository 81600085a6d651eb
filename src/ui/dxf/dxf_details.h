#pragma once
// The menu "Детали AutoCad" of the detail toolbar: "Добавить деталь
// AutoCad" imports a drawing into the preview, "Показать деталь AutoCad"
// previews the current detail's outline; "Добавить" of the preview appends
// the detail row and its outline records.

#include <QObject>
#include <QString>
#include <functional>

#include "core/app/options.h"
#include "core/common/status.h"
#include "core/files/dxf_import.h"

namespace kalvex {

class JobTablesView;
class TfrmAcad;

class DxfDetails : public QObject {
    Q_OBJECT
public:
    // `dialogParent` owns the preview window and the file dialog.
    DxfDetails(JobTablesView& view, Options& options, QWidget* dialogParent);

    // The open dialog, replaceable in tests: (title, filter) → name, empty when cancelled.
    std::function<QString(const QString& title, const QString& filter)> chooseFile;
    // The status panel.
    std::function<void(const StatusMessage&)> showStatus;

    TfrmAcad* window() const { return window_; }
    const DxfPreview& preview() const { return preview_; }

    void ImportDxfDetail();
    void ShowDxfDetail();
    // "Показать деталь AutoCad" follows the current detail.
    void refreshCommands();

private:
    void add();

    JobTablesView& view_;
    Options& options_;
    QWidget* dialogParent_;
    TfrmAcad* window_;
    DxfPreview preview_;
    ShapeIdSource newShapeId_;
};

}  // namespace kalvex

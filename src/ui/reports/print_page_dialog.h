#pragma once
// The page-range dialog `TfrmPrintPage`: all pages, the current page, or
// the pages typed into `Ep` ("1,3,5-12").

#include <QDialog>
#include <vector>

class QLineEdit;
class QRadioButton;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kalvex {

class TfrmPrintPage : public QDialog {
    Q_OBJECT
public:
    enum Choice { All = 0, Current = 1, Numbers = 2 };

    explicit TfrmPrintPage(QWidget* parent = nullptr);

    Choice choice() const;
    QString pageText() const;
    // The pages to print of a report of `pageCount` pages whose preview
    // shows `currentPage`; a text that cannot be used gives every page.
    std::vector<int> pagesToPrint(int currentPage, int pageCount) const;
    void retranslate();
    // The report's page count, against which OK checks the typed pages.
    void setPageCount(int pageCount) { pageCount_ = pageCount; }

public slots:
    // A typed list that names only pages past the end says so and keeps the dialog open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* group_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* current_ = nullptr;
    QRadioButton* numbers_ = nullptr;
    QLineEdit* edit_ = nullptr;  // Ep
    QLabel* hint_ = nullptr;
    QLabel* problem_ = nullptr;  // LNoPages
    int pageCount_ = -1;         // unknown: nothing checked
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace kalvex

#pragma once
// The About window `TfrmAbout`: a 286 by 105 picture, the version line, two
// lines about the maker, the maker's web and e-mail links and "OK".

#include <QDialog>

class QLabel;

namespace kalvex {

inline constexpr const char* kMakerSite = "https://www.kalvex.net";
inline constexpr const char* kMakerMail = "support@kalvex.net";

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // The version line follows the current language.
    void applyTexts();

    static QPixmap picture();

private:
    QLabel* version_;
    QLabel* maker1_;
    QLabel* maker2_;
};

}  // namespace kalvex

#pragma once
// A line edit's key filter: every character that reaches the text, typed or
// pasted, is checked; a refused one leaves the text as it was. A comma can
// be taken as the point on the way in.

#include <QLineEdit>
#include <QValidator>
#include <functional>

namespace kalvex {

class KeyFilterValidator : public QValidator {
    Q_OBJECT
public:
    using Accept = std::function<bool(char32_t)>;

    // Installs itself on `edit`.
    KeyFilterValidator(QLineEdit* edit, Accept accept, bool commaAsPoint);

    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* edit_;
    Accept accept_;
    bool commaAsPoint_;
    QString accepted_;  // the text before the change being validated
};

// A number field of the panels: '-' is ignored, a comma is taken as the point.
void makeUnsignedNumberField(QLineEdit* edit);

}  // namespace kalvex

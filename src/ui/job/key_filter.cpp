#include "ui/job/key_filter.h"

namespace kalvex {

KeyFilterValidator::KeyFilterValidator(QLineEdit* edit, Accept accept, bool commaAsPoint)
    : QValidator(edit), edit_(edit), accept_(std::move(accept)), commaAsPoint_(commaAsPoint),
      accepted_(edit->text()) {
    // The text the next change starts from; the line edit reports a change
    // only once the validator has let it through.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
    edit->setValidator(this);
}

QValidator::State KeyFilterValidator::validate(QString& input, int& pos) const {
    (void)pos;
    // The part of `input` that is new: what lies between the prefix and the
    // suffix it shares with the text before the change.
    const QString& before = accepted_;
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), input.size());
    while (prefix < shorter && before[prefix] == input[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == input[input.size() - 1 - suffix])
        ++suffix;
    for (qsizetype i = prefix; i < input.size() - suffix; ++i) {
        char32_t ch = input[i].unicode();
        if (input[i].isHighSurrogate() && i + 1 < input.size() - suffix) {
            ch = QChar::surrogateToUcs4(input[i], input[i + 1]);
            if (!accept_(ch)) return Invalid;
            ++i;
            continue;
        }
        if (commaAsPoint_ && ch == U',') {
            input[i] = QLatin1Char('.');
            ch = U'.';
        }
        if (!accept_(ch)) return Invalid;
    }
    return Acceptable;
}

void makeUnsignedNumberField(QLineEdit* edit) {
    new KeyFilterValidator(edit, [](char32_t ch) { return ch != U'-'; }, true);
}

}  // namespace kalvex

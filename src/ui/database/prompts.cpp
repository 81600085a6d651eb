/*
 * Fills every Prompts callback with a modal Qt dialog titled with the program name, so the
 * database windows show real boxes while a test can put its own functions into the struct.
 */
#include "ui/database/prompts.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include "core/app/messages.h"

namespace kalvex {

namespace {
const QString kTitle = QStringLiteral("Kalvex 3 Net");
}

Prompts Prompts::standard() {
    Prompts p;
    p.askYesNo = [](QWidget* parent, const QString& text) {
        // No is the default button, so pressing Enter answers false.
        return QMessageBox::question(parent, kTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    p.information = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, kTitle, text, QMessageBox::Ok);
    };
    p.warning = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, kTitle, text, QMessageBox::Ok);
    };
    p.error = [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, kTitle, text, QMessageBox::Ok);
    };
    p.password = [](QWidget* parent, const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(parent, kTitle, text, QLineEdit::Password, QString(), &ok);
        // Cancel gives nullopt, while OK on an empty field gives an empty string, so callers can
        // tell the two apart.
        return ok ? std::optional<QString>(typed) : std::nullopt;
    };
    return p;
}

}  // namespace kalvex

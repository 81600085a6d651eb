#pragma once
// The texts of Qt's own dialogs and buttons in the chosen language: Qt's
// translations for Russian and Polish, and for Polish the button texts of
// "MesP.txt" over them.

#include <QString>

#include <functional>

class QObject;

namespace kalvex {

// Installs the translators for `language` (1 Russian, 2 English, 3 Polish)
// in place of the previous ones. For Polish it reads "MesP.txt" in
// `programFolder`; false when that file could not be read.
bool installDialogTranslations(int language, const QString& programFolder);

// Every window outside the main window's pages registers how it puts its
// texts in the current language; a language change reaches each one that
// still exists, whenever it was made. A window gone is forgotten.
void registerForLanguage(QObject* window, std::function<void()> applyTexts);
void applyLanguageToRegistered();

}  // namespace kalvex

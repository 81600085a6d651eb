#pragma once
// Skins are Qt style sheets (".qss") applied to the whole application.

#include <QString>

namespace kalvex {

// The skin named by the registry value "SkinName", else "Skins/vista.qss"
// under the program folder.
QString skinPathFor(const QString& registrySkinName, const QString& programFolder);

// Applies the style sheet in `path` to the application. When the file cannot
// be read the application is left unskinned and false is returned.
bool loadSkin(const QString& path);

}  // namespace kalvex

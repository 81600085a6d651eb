#pragma once
// Skins are Qt style sheets (".qss") applied to the whole application.

#include <QString>

namespace kalvex {

// The skin named by the registry value "SkinName", else "Skins/vista.qss"
// under the program folder.
QString skinPathFor(const QString& registrySkinName, const QString& programFolder);

// Applies the style sheet in `path` to the application. When the file cannot
// be read the application is left unskinned and false is returned.
//
// A skin may also name the colours of what Qt paints outside the style sheet
// (scrolled panels, grids painted by hand, dialogs of Qt itself) in a comment:
//     /* palette: window #172230; base #111a24; text #e6ebf1 */
// Roles: window, windowtext, base, alternatebase, text, button, buttontext,
// highlight, highlightedtext, tooltipbase, tooltiptext, link, placeholder,
// disabledtext. A skin without one keeps the standard palette.
bool loadSkin(const QString& path);

}  // namespace kalvex

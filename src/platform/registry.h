#pragma once
// The program's values under the current user's key "Software\Kalvex3\Options"
// and its subkey "Lang". On Windows QSettings' native format puts them in the
// registry at exactly that place; elsewhere they land in Kalvex3/Options.conf.

#include <QSettings>
#include <QString>

#include <memory>
#include <vector>

namespace kalvex {

inline constexpr int kSheetGridWidthCount = 8;    // "GMW0".."GMW7"
inline constexpr int kDetailGridWidthCount = 12;  // "GDW0".."GDW11"

// The key "Software\Kalvex3\Options" of the current user.
std::unique_ptr<QSettings> openOptionsKey();

// Full path of the chosen skin, empty when none has been chosen.
QString readSkinName(QSettings& key);
void writeSkinName(QSettings& key, const QString& path);

// The main window's size, position and maximised state (QWidget::saveGeometry),
// kept beside the grid widths; empty when never written.
QByteArray readWindowGeometry(QSettings& key);
void writeWindowGeometry(QSettings& key, const QByteArray& geometry);
// Whether labels carry barcodes (the value "LabelBarcodes"); off when absent.
bool readLabelBarcodes(QSettings& key);
void writeLabelBarcodes(QSettings& key, bool on);

// The subkey "Lang" exists once the first-run language choice was made.
bool languageKeyExists(QSettings& key);
void writeLanguageKey(QSettings& key);

// LoadGridWidths over plain width lists (the current widths of the sheet and
// detail grid columns, changed in place). An absent key changes nothing; the
// values are read in order "GMW0".."GMW7", "GDW0".."GDW11" and the first
// missing one ends the reading, except that a missing "GMW7" alone is passed
// over. A value that is not an integer counts as missing. Values for columns
// beyond a list's length are read (they take part in the rule) but not used.
void LoadGridWidths(QSettings& key, std::vector<int>& sheetWidths, std::vector<int>& detailWidths);

// SaveGridWidths: writes the width of every existing column, up to the eight
// sheet and twelve detail values.
void SaveGridWidths(QSettings& key, const std::vector<int>& sheetWidths,
                    const std::vector<int>& detailWidths);

}  // namespace kalvex

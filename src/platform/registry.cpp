/*
 * Reads and writes the program's per-user options through one QSettings object opened by
 * openOptionsKey: skin path, window geometry, barcode flag, the first-run language marker and the
 * column widths of two grids. The writers of single values call sync at once, except
 * writeWindowGeometry, which leaves the writing to QSettings.
 */
#include "platform/registry.h"

#include <optional>

namespace kalvex {

namespace {

constexpr const char* kSkinName = "SkinName";
constexpr const char* kLangGroup = "Lang";
constexpr const char* kLangValue = "Lang";

// An absent value or one not convertible to int gives nothing, so callers can tell missing from
// zero; the text "12" still reads as 12.
std::optional<int> readInteger(QSettings& key, const QString& name) {
    const QVariant v = key.value(name);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

std::unique_ptr<QSettings> openOptionsKey() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Kalvex3",
                                       "Options");
}

QString readSkinName(QSettings& key) { return key.value(kSkinName).toString(); }

QByteArray readWindowGeometry(QSettings& key) { return key.value(QStringLiteral("WindowGeometry")).toByteArray(); }

void writeWindowGeometry(QSettings& key, const QByteArray& geometry) {
    key.setValue(QStringLiteral("WindowGeometry"), geometry);
}

void writeSkinName(QSettings& key, const QString& path) {
    key.setValue(kSkinName, path);
    key.sync();
}

// Only a value reading as 1 means on; any other value or none means off.
bool readLabelBarcodes(QSettings& key) { return readInteger(key, QStringLiteral("LabelBarcodes")).value_or(0) == 1; }

void writeLabelBarcodes(QSettings& key, bool on) {
    key.setValue(QStringLiteral("LabelBarcodes"), on ? 1 : 0);
    key.sync();
}

// Only the group's existence counts; the value written into it is never read back.
bool languageKeyExists(QSettings& key) { return key.childGroups().contains(kLangGroup); }

void writeLanguageKey(QSettings& key) {
    key.beginGroup(kLangGroup);
    key.setValue(kLangValue, "Yes");
    key.endGroup();
    key.sync();
}

void LoadGridWidths(QSettings& key, std::vector<int>& sheetWidths, std::vector<int>& detailWidths) {
    // An empty key, as on a first run, leaves the current widths untouched.
    if (key.allKeys().isEmpty() && key.childGroups().isEmpty()) return;

    for (int i = 0; i < kSheetGridWidthCount; ++i) {
        const std::optional<int> w = readInteger(key, QString("GMW%1").arg(i));
        if (!w) {
            // A missing GMW7 alone skips that column; the detail widths are then still read.
            if (i == kSheetGridWidthCount - 1) continue;
            return;
        }
        if (i < int(sheetWidths.size())) sheetWidths[i] = *w;
    }
    for (int i = 0; i < kDetailGridWidthCount; ++i) {
        const std::optional<int> w = readInteger(key, QString("GDW%1").arg(i));
        if (!w) return;
        if (i < int(detailWidths.size())) detailWidths[i] = *w;
    }
}

void SaveGridWidths(QSettings& key, const std::vector<int>& sheetWidths,
                    const std::vector<int>& detailWidths) {
    // Stops at the shorter of the list and the fixed count, so widths beyond eight or twelve
    // columns are not written.
    for (int i = 0; i < kSheetGridWidthCount && i < int(sheetWidths.size()); ++i)
        key.setValue(QString("GMW%1").arg(i), sheetWidths[i]);
    for (int i = 0; i < kDetailGridWidthCount && i < int(detailWidths.size()); ++i)
        key.setValue(QString("GDW%1").arg(i), detailWidths[i]);
    key.sync();
}

}  // namespace kalvex

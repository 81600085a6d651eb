/*
 * Works out which style sheet skins the application and applies it, together with a palette taken
 * from a "palette:" comment inside the sheet. loadSkin reads the file, builds the palette with
 * skinPalette and sets the palette first, then the sheet. Any unreadable or unsuitable file resets
 * both to the style's standard ones, so a failed load never leaves an earlier skin half applied.
 */
#include "ui/skin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>
#include <iterator>

#include "core/common/file_io.h"

namespace kalvex {

QString skinPathFor(const QString& registrySkinName, const QString& programFolder) {
    // A name from the registry wins even when that file is missing; loadSkin then fails and leaves
    // the application unskinned.
    if (!registrySkinName.isEmpty()) return registrySkinName;
    return QDir(programFolder).filePath("Skins/vista.qss");
}

namespace {

QPalette skinPalette(const QString& sheet) {
    // Starting from the standard palette means roles the comment does not name keep standard
    // colours. Only the first palette comment in the sheet is read.
    QPalette palette = qApp->style()->standardPalette();
    static const QRegularExpression line(QStringLiteral(R"(/\*\s*palette:([^*]*)\*/)"));
    const QRegularExpressionMatch found = line.match(sheet);
    if (!found.hasMatch()) return palette;
    static const QHash<QString, QPalette::ColorRole> roles = {
        {"window", QPalette::Window},           {"windowtext", QPalette::WindowText},
        {"base", QPalette::Base},               {"alternatebase", QPalette::AlternateBase},
        {"text", QPalette::Text},               {"button", QPalette::Button},
        {"buttontext", QPalette::ButtonText},   {"highlight", QPalette::Highlight},
        {"highlightedtext", QPalette::HighlightedText}, {"tooltipbase", QPalette::ToolTipBase},
        {"tooltiptext", QPalette::ToolTipText}, {"link", QPalette::Link},
        {"placeholder", QPalette::PlaceholderText},
    };
    constexpr QPalette::ColorRole kTexts[] = {QPalette::Text, QPalette::WindowText, QPalette::ButtonText};
    // Entries are split on ";" and each one must be exactly a role and a colour. A wrong word
    // count, an invalid colour or an unknown role skips only that entry. For example, "window
    // #172230" sets Window in the active, inactive and disabled groups.
    for (const QString& entry : found.captured(1).split(';', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.simplified().split(' ');
        if (parts.size() != 2 || !QColor::isValidColorName(parts[1])) continue;
        const QColor colour = QColor::fromString(parts[1]);
        const QString role = parts[0].toLower();
        // "disabledtext" changes only the disabled group of the three text roles, which the loop
        // below leaves alone.
        if (role == "disabledtext") {
            for (auto r : kTexts) palette.setColor(QPalette::Disabled, r, colour);
        } else if (const auto known = roles.find(role); known != roles.end()) {
            const QPalette::ColorRole r = *known;
            palette.setColor(QPalette::Active, r, colour);
            palette.setColor(QPalette::Inactive, r, colour);
            // Disabled keeps its own greyed texts; surfaces follow the skin.
            if (std::find(std::begin(kTexts), std::end(kTexts), r) == std::end(kTexts))
                palette.setColor(QPalette::Disabled, r, colour);
        }
    }
    return palette;
}

}  // namespace

bool loadSkin(const QString& path) {
    QFile file(path);
    // A style sheet is a few kilobytes; anything far larger is not one.
    constexpr qint64 kMaxSkinSize = 4 * 1024 * 1024;
    // A pipe in the skins folder would make the open wait for ever.
    if (path.isEmpty() || pathKind(path.toStdString()) != PathKind::Regular ||
        !file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > kMaxSkinSize) {
        qApp->setStyleSheet(QString());
        qApp->setPalette(qApp->style()->standardPalette());
        return false;
    }
    const QString sheet = QString::fromUtf8(file.readAll());
    qApp->setPalette(skinPalette(sheet));
    qApp->setStyleSheet(sheet);
    return true;
}

}  // namespace kalvex

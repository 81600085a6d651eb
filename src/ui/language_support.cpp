/*
 * Puts the chosen language into Qt's own dialogs and into every registered window.
 * installDialogTranslations takes out the translators it installed before, then installs Qt's base
 * translations for Russian or Polish and, for Polish, a translator built from the button texts of
 * "MesP.txt". Because it is installed last, Qt asks it first and falls back to Qt's translator for
 * any text it lacks. Separately, windows register a text callback, and applyLanguageToRegistered
 * runs each callback whose window still exists.
 */
#include "ui/language_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>
#include <vector>

#include "core/app/messages.h"
#include "core/app/skin_strings.h"

namespace kalvex {

namespace {

// The resource keys of "MesP.txt" that name texts Qt's dialogs show.
struct KeyText {
    // The resource key looked up in the skin strings; the context and source below form the Qt
    // lookup key that this text answers.
    const char* key;
    const char* context;
    const char* source;
};
constexpr KeyText kKeys[] = {
    {"MSG_BTN_YES", "QPlatformTheme", "&Yes"},       {"MSG_BTN_NO", "QPlatformTheme", "&No"},
    {"MSG_BTN_OK", "QPlatformTheme", "OK"},          {"MSG_BTN_CANCEL", "QPlatformTheme", "Cancel"},
    {"MSG_BTN_ABORT", "QPlatformTheme", "Abort"},    {"MSG_BTN_RETRY", "QPlatformTheme", "Retry"},
    {"MSG_BTN_IGNORE", "QPlatformTheme", "Ignore"},  {"MSG_BTN_CLOSE", "QPlatformTheme", "Close"},
    {"MSG_BTN_HELP", "QPlatformTheme", "Help"},      {"MSG_BTN_YESTOALL", "QPlatformTheme", "Yes to &All"},
    {"MSG_BTN_NOTOALL", "QPlatformTheme", "N&o to All"},
};

// Answers only the context and source pairs of kKeys whose key has a text in the given strings.
// Every other lookup returns an empty string, which Qt treats as untranslated.
class SkinStringsTranslator : public QTranslator {
public:
    explicit SkinStringsTranslator(const SkinStrings& strings) {
        for (const KeyText& k : kKeys)
            if (const auto text = SkinString(strings, k.key))
                texts_.insert(QString::fromLatin1(k.context) + '\x1f' + QString::fromLatin1(k.source),
                              QString::fromStdString(*text));
    }
    bool isEmpty() const override { return texts_.isEmpty(); }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override {
        // The kKeys sources are plain ASCII, so reading them as UTF-8 here builds the same key as
        // the Latin-1 reading in the constructor.
        return texts_.value(QString::fromLatin1(context) + '\x1f' + QString::fromUtf8(source));
    }

private:
    QHash<QString, QString> texts_;
};

// These two statics own the installed translators and keep them alive while Qt holds their
// pointers.
std::unique_ptr<QTranslator>& qtTranslator() {
    static std::unique_ptr<QTranslator> t;
    return t;
}
std::unique_ptr<QTranslator>& skinTranslator() {
    static std::unique_ptr<QTranslator> t;
    return t;
}

}  // namespace

bool installDialogTranslations(int language, const QString& programFolder) {
    for (auto* t : {&qtTranslator(), &skinTranslator()}) {
        // A translator is removed from Qt before it is freed, so Qt never keeps a pointer to a
        // deleted object.
        if (*t) QCoreApplication::removeTranslator(t->get());
        t->reset();
    }
    // English and any other value end with no translators installed, which counts as success.
    if (language != LangRussian && language != LangPolish) return true;
    auto qt = std::make_unique<QTranslator>();
    // If Qt's translation file is not found, nothing is installed and the Polish skin texts below
    // still apply.
    if (qt->load(QLocale(language == LangRussian ? "ru" : "pl"), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        qtTranslator() = std::move(qt);
    }
    if (language != LangPolish) return true;
    const SkinStrings strings = ReadSkinStrings(QDir(programFolder).filePath("MesP.txt").toStdString());
    auto skin = std::make_unique<SkinStringsTranslator>(strings);
    // Installed last, so it is asked first.
    QCoreApplication::installTranslator(skin.get());
    skinTranslator() = std::move(skin);
    // For Russian the result is always true. For Polish it is whatever the skin file reading
    // reports.
    return strings.complete;
}

namespace {

struct LanguageWindow {
    QPointer<QObject> window;
    std::function<void()> applyTexts;
};

std::vector<LanguageWindow>& languageWindows() {
    static std::vector<LanguageWindow> windows;
    return windows;
}

}  // namespace

// The window is held through a QPointer, which becomes null once the window is destroyed.
void registerForLanguage(QObject* window, std::function<void()> applyTexts) {
    languageWindows().push_back({window, std::move(applyTexts)});
}

void applyLanguageToRegistered() {
    auto& windows = languageWindows();
    // Entries for windows already destroyed are dropped here, so the list does not grow without
    // limit.
    std::erase_if(windows, [](const LanguageWindow& w) { return w.window.isNull(); });
    // A copy: a window's texts may make another window register.
    const std::vector<LanguageWindow> now = windows;
    for (const LanguageWindow& w : now)
        if (!w.window.isNull()) w.applyTexts();
}

}  // namespace kalvex

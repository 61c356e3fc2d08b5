// Choosing and installing the translations of the user's language.
#include "translations/Language.h"

#include "resources/ResourcePaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace translations {

namespace {

// Where the build puts the compiled translations and the help texts.
const QString kFolder = QStringLiteral(":/translations");
const QString kPrefix = QStringLiteral("zolvar"), kSeparator = QStringLiteral("_");

struct Installed {
    std::unique_ptr<QTranslator> own;
    std::unique_ptr<QTranslator> qt;
    QString language = kSourceLanguage;
};

Installed& installed() {
    static Installed state;
    return state;
}

void drop(std::unique_ptr<QTranslator>& translator) {
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

// A translation's language as its file names it ("en" of "en_GB").
QString languageOf(const QTranslator& translator) {
    return translator.language().section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

QString install(const QLocale& locale) {
    Installed& state = installed();
    drop(state.own);
    drop(state.qt);

    // QTranslator walks the locale's interface languages in order, each
    // also without its country. The C and POSIX locales name no language
    // (Qt would take them for English), as glibc reads them. French is a
    // translation too: it holds the plural forms of the source texts.
    auto own = std::make_unique<QTranslator>();
    if (locale.language() == QLocale::C || !own->load(locale, kPrefix, kSeparator, kFolder) ||
        languageOf(*own).isEmpty())
        (void)own->load(kPrefix + kSeparator + kSourceLanguage, kFolder);
    state.language = own->isEmpty() ? kSourceLanguage : languageOf(*own);
    QCoreApplication::installTranslator(own.get());
    state.own = std::move(own);

    // Qt's own texts (the fields' context menus, standard buttons) in the
    // same language: the system's, or those built in where Qt has none
    // installed (Windows).
    auto qt = std::make_unique<QTranslator>();
    const QString qtbase = QStringLiteral("qtbase_") + state.language;
    if (qt->load(qtbase, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        qt->load(qtbase, resources::kQtTranslations)) {
        QCoreApplication::installTranslator(qt.get());
        state.qt = std::move(qt);
    }
    return state.language;
}

QString language() {
    return installed().language;
}

QString helpTextPath() {
    const QString path = kFolder + QStringLiteral("/help_") + language() + QStringLiteral(".txt");
    return QFile::exists(path)
               ? path
               : kFolder + QStringLiteral("/help_") + kSourceLanguage + QStringLiteral(".txt");
}

} // namespace translations

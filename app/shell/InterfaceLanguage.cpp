/*
 * Chooses the interface language and keeps its translators alive while the application uses them.
 * startLanguage() weighs the option, the remembered setting and the locale; install() then swaps
 * the translators and records the language, both held in function-local statics. remember() writes
 * only the setting, so it changes nothing that shows, and translate() looks up a single text
 * without touching the installed state.
 */
#include "InterfaceLanguage.h"

#include "LogCategories.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include <memory>
#include <vector>

// The translations sit in the shell's static library, whose resources the
// linker keeps only when something names them.
static void registerTranslationResources()
{
    static const bool registered = [] {
        // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands before
        // InterfaceLanguage opens. The static runs it once, at the first call.
        Q_INIT_RESOURCE(translations);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace InterfaceLanguage {

namespace {

const char* const SettingKey = "language";

QString translationFile(const QString& language)
{
    // Must come before the path is used, or the load could find no such resource.
    registerTranslationResources();
    return QStringLiteral(":/i18n/lucivo_%1.qm").arg(language);
}

// The program's one settings file, as the start-up names it.
QSettings settings()
{
    return QSettings();
}

// Ours, and Qt's own for its dialogs.
struct Translators {
    std::unique_ptr<QTranslator> program;
    std::vector<std::unique_ptr<QTranslator>> qt;
};

Translators& installedTranslators()
{
    static Translators translators;
    return translators;
}

void uninstall(std::unique_ptr<QTranslator>& translator)
{
    // The application holds only a plain pointer, so the translator is taken out before it is
    // destroyed.
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

QString& installedLanguage()
{
    static QString language = SourceLanguage;
    return language;
}

struct Language {
    QString code;
    // In the language itself, so that an operator finds it whatever shows.
    QString name;
    // The locale of Qt's own catalogues; none for English, which Qt is written in.
    QString qtLocale;
};

// The order here is the order of available() and names(). The source language must keep its entry,
// because install() dereferences the result of looking it up.
const Language Languages[] = {
    {SourceLanguage, QStringLiteral("中文"), QStringLiteral("zh_CN")},
    {QStringLiteral("en"), QStringLiteral("English"), QString()},
};

// Qt's catalogues with texts the window shows: its dialogs and controls. Qt 6
// keeps the controls' texts in qtdeclarative's.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
const char* const QtCatalogues[] = {"qtbase", "qtdeclarative", "qtquickcontrols",
                                    "qtquickcontrols2"};
#else
const char* const QtCatalogues[] = {"qtbase", "qtdeclarative"};
#endif

const Language* languageOf(const QString& code)
{
    for (const Language& language : Languages) {
        if (language.code == code)
            return &language;
    }
    return nullptr;
}

QString qtTranslationsFolder()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

// Qt's texts as the system's Qt translations hold them; without them Qt's
// dialogs stay English, which is no reason to fail the start.
void installQtCatalogues(const QString& qtLocale)
{
    std::vector<std::unique_ptr<QTranslator>>& current = installedTranslators().qt;
    for (std::unique_ptr<QTranslator>& translator : current)
        uninstall(translator);
    current.clear();
    // English stops here: the earlier catalogues are gone and Qt's built-in texts show.
    if (qtLocale.isEmpty())
        return;
    for (const char* catalogue : QtCatalogues) {
        // For example "qtbase_zh_CN".
        const QString name = QStringLiteral("%1_%2").arg(QLatin1String(catalogue), qtLocale);
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, qtTranslationsFolder())) {
            qCWarning(lucivoShell) << "No Qt translation" << name << "in" << qtTranslationsFolder();
            continue;
        }
        QCoreApplication::installTranslator(translator.get());
        // Moving the unique_ptr leaves the QTranslator at its address, so the pointer given to the
        // application stays valid as the vector grows.
        current.push_back(std::move(translator));
    }
}

} // namespace

QStringList available()
{
    QStringList codes;
    for (const Language& language : Languages)
        codes << language.code;
    return codes;
}

QStringList names()
{
    QStringList shown;
    for (const Language& language : Languages)
        shown << language.name;
    return shown;
}

QString remembered()
{
    const QString language = settings().value(SettingKey).toString();
    // A stored code that is not in Languages counts as no choice, which lets startLanguage() go on
    // to the locale.
    return available().contains(language) ? language : QString();
}

QString ofLocale(const QString& localeName)
{
    for (const Language& language : Languages) {
        // Only the beginning is compared: "en_GB.UTF-8" gives "en", while "C", "de_DE" and an
        // empty name match nothing.
        if (localeName.startsWith(language.code))
            return language.code;
    }
    return SourceLanguage;
}

QString messagesLocaleName()
{
    // The order is the precedence. A variable set to nothing is passed over, so an empty LC_ALL
    // with LANG=en_US.UTF-8 gives the latter.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

QString startLanguage(const QString& option, const QString& remembered, const QString& localeName)
{
    // The option is returned unchecked; install() is what turns down an unknown code.
    if (!option.isEmpty())
        return option;
    return remembered.isEmpty() ? ofLocale(localeName) : remembered;
}

void remember(const QString& language)
{
    settings().setValue(SettingKey, language);
}

bool install(const QString& language)
{
    std::unique_ptr<QTranslator>& current = installedTranslators().program;
    uninstall(current);
    // Back to the source language before anything can fail: after a false return the earlier
    // translation is gone and installed() tells the truth about it.
    installedLanguage() = SourceLanguage;
    const Language* known = languageOf(language);
    // An unknown language gets the source language's Qt catalogues, so that Qt's dialogs match the
    // texts around them.
    installQtCatalogues(known ? known->qtLocale : languageOf(SourceLanguage)->qtLocale);
    if (language == SourceLanguage)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(translationFile(language))) {
        qCWarning(lucivoShell) << "No translation for the language" << language;
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // installTranslator() does not take ownership; without this the translator would be destroyed
    // on return and its texts would vanish.
    current = std::move(translator);
    installedLanguage() = language;
    return true;
}

QString installed()
{
    return installedLanguage();
}

QString translate(const QString& language, const char* context, const char* text)
{
    // A local translator that is not installed, so the texts on show stay as they are.
    QTranslator translator;
    if (language == SourceLanguage || !translator.load(translationFile(language)))
        return QString::fromUtf8(text);
    const QString translated = translator.translate(context, text);
    // An empty result means the catalogue has no such text; the source text is better than a
    // blank.
    return translated.isEmpty() ? QString::fromUtf8(text) : translated;
}

} // namespace InterfaceLanguage

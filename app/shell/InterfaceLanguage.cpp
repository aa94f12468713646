#include "InterfaceLanguage.h"

#include "LogCategories.h"
#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

#include <memory>

// The translations sit in the shell's static library, whose resources the
// linker keeps only when something names them.
static void registerTranslationResources()
{
    static const bool registered = [] {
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
    registerTranslationResources();
    return QStringLiteral(":/i18n/lucivo_%1.qm").arg(language);
}

// Beside the organization the start-up sets, since the program sets no
// application name of its own.
QSettings settings()
{
    return QSettings(QCoreApplication::organizationName(), QStringLiteral("Lucivo"));
}

std::unique_ptr<QTranslator>& installedTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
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
};

const Language Languages[] = {
    {SourceLanguage, QStringLiteral("中文")},
    {QStringLiteral("en"), QStringLiteral("English")},
};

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
    return available().contains(language) ? language : SourceLanguage;
}

void remember(const QString& language)
{
    settings().setValue(SettingKey, language);
}

bool install(const QString& language)
{
    std::unique_ptr<QTranslator>& current = installedTranslator();
    if (current)
        QCoreApplication::removeTranslator(current.get());
    current.reset();
    installedLanguage() = SourceLanguage;
    if (language == SourceLanguage)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(translationFile(language))) {
        qCWarning(lucivoShell) << "No translation for the language" << language;
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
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
    QTranslator translator;
    if (language == SourceLanguage || !translator.load(translationFile(language)))
        return QString::fromUtf8(text);
    const QString translated = translator.translate(context, text);
    return translated.isEmpty() ? QString::fromUtf8(text) : translated;
}

} // namespace InterfaceLanguage

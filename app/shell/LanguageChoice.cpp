/*
 * Serves the language box from InterfaceLanguage. A choice is stored but not installed, so
 * current() does not change with it.
 */
#include "LanguageChoice.h"

#include "InterfaceLanguage.h"

QStringList LanguageChoice::languages() const
{
    return InterfaceLanguage::available();
}

QStringList LanguageChoice::names() const
{
    return InterfaceLanguage::names();
}

QString LanguageChoice::current() const
{
    return InterfaceLanguage::installed();
}

QString LanguageChoice::choose(const QString& language)
{
    // Stored before the comparison, so that returning to the language on show also overwrites a
    // different earlier choice.
    InterfaceLanguage::remember(language);
    if (language == InterfaceLanguage::installed())
        return QString();
    // The macro lets lupdate find the text that translate() looks up.
    return InterfaceLanguage::translate(
        language, "LanguageChoice",
        QT_TRANSLATE_NOOP("LanguageChoice", "界面语言将在下次启动时生效"));
}

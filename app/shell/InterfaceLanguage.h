// The language of the window's texts: Chinese as written in the sources, or
// a translation compiled into the program.
#pragma once

#include <QString>
#include <QStringList>

namespace InterfaceLanguage {

// The language of the sources, which needs no translation.
inline const QString SourceLanguage = QStringLiteral("zh");

// The languages the window offers, the source language first.
QStringList available();
// Their names, in the order of available().
QStringList names();

// The language chosen in the window at an earlier start, else empty.
QString remembered();
void remember(const QString& language);

// The language of a locale's name, as LC_ALL, LC_MESSAGES or LANG give it:
// "zh…" Chinese, "en…" English, anything else the source language.
QString ofLocale(const QString& localeName);

// The first locale name set of LC_ALL, LC_MESSAGES and LANG, as the C
// library reads them for messages.
QString messagesLocaleName();

// --lang when given, else the remembered choice, else the locale's language.
QString startLanguage(const QString& option, const QString& remembered, const QString& localeName);

// Installs the translation of language for the whole application, replacing
// any earlier one, with Qt's own texts (its dialogs) in that language. An
// unknown language leaves the source language and gives false.
bool install(const QString& language);

// The language that install() last put in place.
QString installed();

// text of context, translated into language, whatever language is installed.
QString translate(const QString& language, const char* context, const char* text);

} // namespace InterfaceLanguage

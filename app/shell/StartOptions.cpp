/*
 * Reads the command line twice with the same option table. The first pass runs before any
 * application object exists and settles what a terminal alone can answer; the second takes the
 * language from the arguments Qt has left over. Both must use describeOptions(), or an option
 * accepted by one would be refused by the other.
 */
#include "StartOptions.h"

#include "InterfaceLanguage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

const QString LanguageOptionName = QStringLiteral("lang");

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Drives a multi-channel LED or laser light board on a serial port."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        LanguageOptionName,
        QStringLiteral("Shows the window in language, one of: %1; without it the language "
                       "chosen in the window, else the locale's.")
            .arg(InterfaceLanguage::available().join(QStringLiteral(", "))),
        QStringLiteral("language")));
}

QStringList argumentsOf(int argc, char** argv)
{
    // QCoreApplication::arguments() needs an application object, so the raw line is converted by
    // hand.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

std::optional<int> answerOnTerminal(int& argc, char** argv)
{
    QCommandLineParser parser;
    describeOptions(parser);
    // Qt's own options (-platform, -style …) are not known here; the window's
    // start reads the line again once Qt has taken them.
    parser.parse(argumentsOf(argc, argv));
    const bool help = parser.isSet(QStringLiteral("help"));
    const bool version = parser.isSet(QStringLiteral("version"));
    const QString language = parser.value(LanguageOptionName);
    // No --lang, or an empty one, counts as no wish and lets the window start. An unknown name
    // goes on to the error below, unless help or version was asked for too.
    if (!help && !version
        && (language.isEmpty() || InterfaceLanguage::available().contains(language)))
        return std::nullopt;
    if (!help && !version) {
        print(stderr,
              QStringLiteral("%1: unknown language \"%2\" for --lang; choose one of: %3\n")
                  .arg(QString::fromLocal8Bit(argv[0]), language,
                       InterfaceLanguage::available().join(QStringLiteral(", "))));
        return 2;
    }
    // The help text names the program as its application object gives it.
    QCoreApplication app(argc, argv);
    // With both options given, help wins.
    print(stdout,
          help ? parser.helpText()
               : QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                               QCoreApplication::applicationVersion()));
    return 0;
}

QString languageOption(const QStringList& arguments)
{
    QCommandLineParser parser;
    describeOptions(parser);
    // Unlike parse(), process() ends the program on an unknown option, so arguments must no longer
    // hold Qt's own options.
    parser.process(arguments);
    return parser.value(LanguageOptionName);
}

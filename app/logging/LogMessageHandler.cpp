#include "LogMessageHandler.h"

#include "CLog.h"
#include "TerminalFilter.h"

QString levelLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("D");
    case QtInfoMsg:
        return QStringLiteral("I");
    case QtWarningMsg:
        return QStringLiteral("W");
    case QtCriticalMsg:
        return QStringLiteral("C");
    case QtFatalMsg:
        return QStringLiteral("F");
    }
    return QString();
}

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString level = levelLetter(type);
    if (!level.isEmpty())
        CLog::logToInstance(QString::fromLatin1(context.category), level, message);
    // Inside a handler Qt's own output goes to standard error, and ends the process on a fatal
    // message.
    if (type == QtFatalMsg || terminalShows(context.category, type))
        qt_message_output(type, context, message);
}

// Qt message handler of the application log: every message becomes one line; the terminal gets
// those that TerminalFilter lets through.
#pragma once

#include <QString>
#include <QtGlobal>

// One letter per Qt message type; empty for a type that gets no line.
QString levelLetter(QtMsgType type);

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

// One application message on its way to the log file.
#pragma once

#include <QDateTime>
#include <QString>

struct LogRecord {
    QDateTime time;
    QString category;
    QString level;
    QString text;
};

// "[time][category][level]|text" + CR LF, time as "yy-MM-dd,hh:mm:ss.zzz".
// Built by concatenation, so percent sequences in any field stay as they are.
QString formatLogLine(const LogRecord& record);

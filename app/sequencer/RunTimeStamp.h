#pragma once

#include <QDateTime>
#include <QString>

// Time of day with milliseconds, as the run log and its debug lines show it.
inline QString runTimeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

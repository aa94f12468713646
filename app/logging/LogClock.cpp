#include "LogClock.h"

#ifndef _WIN32
#include <algorithm>
#include <ctime>
#endif

#ifdef _WIN32
QDateTime systemLocalTime()
{
    return QDateTime::currentDateTime();
}
#else
// QDateTime::currentDateTime() re-reads the time zone on every call, which
// costs microseconds; localtime_r reads it once per process, and a fixed
// offset gives the same wall-clock fields.
QDateTime systemLocalTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const int second = std::min(local.tm_sec, 59);
    return QDateTime(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, second, int(now.tv_nsec / 1000000)),
                     Qt::OffsetFromUTC, int(local.tm_gmtoff));
}
#endif

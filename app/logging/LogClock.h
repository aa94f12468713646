// The writer asks this for "now", so tests can move it across midnight.
#pragma once

#include <QDateTime>

#include <functional>

using LogClock = std::function<QDateTime()>;

inline QDateTime systemLocalTime()
{
    return QDateTime::currentDateTime();
}

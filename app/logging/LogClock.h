// The writer asks a LogClock for "now", so tests can move it across midnight.
#pragma once

#include <QDateTime>

#include <functional>

using LogClock = std::function<QDateTime()>;

// The local date and time to the millisecond, cheap enough to take per message.
QDateTime systemLocalTime();

// One window per user: a second start of the program finds the first through
// its live control socket and asks it to bring its window to the front.
#pragma once

#include <QString>

#include <optional>

// The first instance's process id when it answered window.raise on
// socketPath within timeoutMs; nothing when none answers there (none runs,
// or the socket was left behind and the caller may replace it).
std::optional<qint64> raiseFirstInstance(const QString& socketPath, int timeoutMs);

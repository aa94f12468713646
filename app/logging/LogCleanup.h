// Keeps the log root from growing without bound. Both passes look at the
// plain files directly in the log root and at the log files inside its day
// folders ("yyyy_MM_dd").
#pragma once

#include <QDate>
#include <QString>

namespace LogCleanup {

constexpr int ageLimitDays = 10;
constexpr qint64 maxTotalBytes = 524288000;
constexpr int maxFilesRemovedPerPass = 10;

// Deletes every examined file last modified before today - maxAgeDays, then
// removes day folders dated before that which are left empty.
void removeOldFiles(const QString& logRoot, const QDate& today, int maxAgeDays);

// When the files whose base name contains appName add up to maxTotalBytes or
// more, deletes the oldest examined files, at most maxFilesRemovedPerPass.
void removeOldestWhenTooLarge(const QString& logRoot, const QString& appName);

} // namespace LogCleanup

#include "LogDayFolder.h"

namespace {

const QString dayFolderFormat = QStringLiteral("yyyy_MM_dd");

} // namespace

QString dayFolderName(const QDate& day)
{
    return day.toString(dayFolderFormat);
}

QDate dateOfDayFolder(const QString& folderName)
{
    // The date parser also takes signs and short fields ("2026_+2_18"); only
    // the writer's own spelling of a day names a day folder.
    const QDate day = QDate::fromString(folderName, dayFolderFormat);
    return dayFolderName(day) == folderName ? day : QDate();
}

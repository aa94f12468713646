/*
 * Thins out the log root in two passes, one by age and one by total size. Both work on the list
 * from examinedFiles, which skips symbolic links. Neither pass stops when a file cannot be
 * removed; the file is simply met again by a later pass.
 */
#include "LogCleanup.h"

#include "LogDayFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Linked folders are left out: a pass must never delete outside the log root.
QFileInfoList dayFolders(const QString& logRoot)
{
    QFileInfoList folders;
    const QFileInfoList entries =
        QDir(logRoot).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (dateOfDayFolder(entry.fileName()).isValid())
            folders.append(entry);
    }
    return folders;
}

QFileInfoList examinedFiles(const QString& logRoot)
{
    QFileInfoList files = QDir(logRoot).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& folder : dayFolders(logRoot))
        files += QDir(folder.filePath())
                     .entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks);
    return files;
}

} // namespace

namespace LogCleanup {

void removeOldFiles(const QString& logRoot, const QDate& today, int maxAgeDays)
{
    // With today the 15th and a limit of 10 days this is the 5th: a file from the 5th stays, one
    // from the 4th goes.
    const QDate oldestKept = today.addDays(-maxAgeDays);
    for (const QFileInfo& file : examinedFiles(logRoot)) {
        if (file.lastModified().date() < oldestKept)
            QFile::remove(file.filePath());
    }
    // A day folder's own mtime changes whenever a file in it goes, so its age is read from its
    // name.
    QDir root(logRoot);
    for (const QFileInfo& folder : dayFolders(logRoot)) {
        // Runs after the files are gone, so a folder emptied just now goes in the same pass. rmdir
        // refuses a folder that still holds anything.
        if (dateOfDayFolder(folder.fileName()) < oldestKept)
            root.rmdir(folder.fileName());
    }
}

void removeOldestWhenTooLarge(const QString& logRoot, const QString& appName)
{
    QFileInfoList files = examinedFiles(logRoot);
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    qint64 appLogBytes = 0;
    for (const QFileInfo& file : files) {
        // Only the sum is restricted to appName; the removal below takes the oldest of all
        // examined files.
        if (file.baseName().contains(appName))
            appLogBytes += file.size();
    }
    if (appLogBytes < maxTotalBytes)
        return;
    // Of 25 files the 10 oldest go, of 4 files all 4. The total is not measured again, so it can
    // take several passes to get below the limit.
    const int removeCount = std::min<int>(maxFilesRemovedPerPass, files.size());
    for (int i = 0; i < removeCount; ++i)
        QFile::remove(files.at(i).filePath());
}

} // namespace LogCleanup

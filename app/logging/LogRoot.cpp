#include "LogRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// A file made and removed again: permission bits alone do not tell, for
// root or on a read-only mount.
bool takesAFile(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.log-probe-XXXXXX"));
    return probe.open();
}

} // namespace

LogRootChoice chooseLogRoot(const QString& appDirPath, const QString& fallbackRoot)
{
    QDir dir(appDirPath);
    dir.mkdir(QStringLiteral("Log"));
    if (dir.cd(QStringLiteral("Log")) && takesAFile(dir.absolutePath()))
        return {dir.absolutePath(), QString()};
    if (QDir().mkpath(fallbackRoot) && takesAFile(fallbackRoot))
        return {fallbackRoot, QString()};
    return {
        fallbackRoot,
        QCoreApplication::translate("LogRoot", "无法写入日志：%1 与 %2 都不可写，本次运行没有日志")
            .arg(QDir(appDirPath).filePath(QStringLiteral("Log")), fallbackRoot)};
}

QString userLogRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/Log");
}

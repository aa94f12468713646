#include "LogRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString chooseLogRoot(const QString& appDirPath, const QString& fallbackRoot)
{
    QDir dir(appDirPath);
    dir.mkdir(QStringLiteral("Log"));
    if (dir.cd(QStringLiteral("Log")) && QFileInfo(dir.absolutePath()).isWritable())
        return dir.absolutePath();
    return fallbackRoot;
}

QString userLogRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/Log");
}

/*
 * Names the program to Qt and works out where its state, data and logs may lie. The log candidates
 * build on the rest: a folder beside the program comes first unless isInstalled() holds, followed
 * by the state and data folders. The paths are only put together here, not created.
 */
#include "ProgramFolders.h"

#include "LucivoVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramFolders {

namespace {

const QString ProgramName = QStringLiteral("lucivo");

// An absolute $variable, else the home folder's fallback; relative values
// are to be ignored by the XDG rules.
QString xdgFolder(const char* variable, const QString& homeFallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset variable reads as empty, which is not absolute and takes the fallback as well.
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + QLatin1Char('/') + homeFallback;
}

} // namespace

void setProgramNames()
{
    // QSettings objects made without arguments find their file by these names, so set them before
    // the first one.
    QCoreApplication::setOrganizationName(ProgramName);
    QCoreApplication::setApplicationName(ProgramName);
    QCoreApplication::setApplicationVersion(QStringLiteral(LUCIVO_VERSION));
}

QString stateFolder()
{
    return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state")) + QLatin1Char('/')
        + ProgramName;
}

QString dataFolder()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1Char('/')
        + ProgramName;
}

bool isInstalled(const QString& appDirPath)
{
    const QFileInfo folder(appDirPath);
    // Links are resolved, so a link into /usr counts as installed; the canonical path is empty
    // when the folder does not exist.
    const QString path = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath()
                                                              : folder.canonicalFilePath();
    return path == QLatin1String("/usr") || path.startsWith(QLatin1String("/usr/"))
        || !folder.isWritable()
        || QFileInfo::exists(path + QStringLiteral("/../share/applications/lucivo.desktop"));
}

QStringList logRootCandidates(const QString& appDirPath)
{
    QStringList candidates;
    if (!isInstalled(appDirPath))
        candidates << QDir(appDirPath).filePath(QStringLiteral("Log"));
    candidates << stateFolder() + QStringLiteral("/Log") << dataFolder() + QStringLiteral("/Log");
    return candidates;
}

} // namespace ProgramFolders

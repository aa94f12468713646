/*
 * Asks the system whether the port's file may be read and written, and takes only a permission
 * error as denied, so a missing port gives false.
 */
#include "PortAccess.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

#include <unistd.h>

bool portPermissionDenied(const QString& port)
{
#ifdef _WIN32
    Q_UNUSED(port);
    return false;
#else
    // "ttyS0" becomes "/dev/ttyS0".
    const QString path = port.contains(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port;
    // Read and write, as the port is opened.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0
        && (errno == EACCES || errno == EPERM);
#endif
}

QString portPermissionHint()
{
    return QCoreApplication::translate("PortAccess", "无权限：请将用户加入 dialout 组");
}

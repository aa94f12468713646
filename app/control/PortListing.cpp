/*
 * Turns a port list entry into a JSON description, working on the text of the name alone without
 * opening the device.
 */
#include "PortListing.h"

#include <QFileInfo>

QJsonObject describePort(const QString& listed, const QString& virtualFolder)
{
    const bool isPath = listed.startsWith(QLatin1Char('/'));
    const QString path = isPath ? listed : QStringLiteral("/dev/") + listed;
    const QString name = isPath ? QFileInfo(listed).fileName() : listed;
    QString kind = QStringLiteral("serial");
    // Tested first, so a link in the virtual folder is virtual even if it is called ttyUSB0. The
    // folders are compared as text, so virtualFolder must be absolute and without a trailing
    // slash.
    if (isPath && QFileInfo(listed).absolutePath() == virtualFolder)
        kind = QStringLiteral("virtual");
    else if (name.startsWith(QLatin1String("ttyUSB")))
        kind = QStringLiteral("usb");
    else if (name.startsWith(QLatin1String("ttyACM")))
        kind = QStringLiteral("acm");
    return {{"path", path}, {"name", name}, {"kind", kind}};
}

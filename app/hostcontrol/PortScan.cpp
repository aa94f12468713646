#include "PortScan.h"

#include <QDir>
#include <QSerialPortInfo>

#include <unistd.h>

QString virtualPortFolder()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty())
        return runtimeDir + QStringLiteral("/lucivo/ports");
    return QStringLiteral("/tmp/lucivo-%1/ports").arg(getuid());
}

QStringList availablePortNames()
{
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names.append(port.portName());
    const QDir folder(virtualPortFolder());
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        names.append(folder.absoluteFilePath(entry));
    names.removeDuplicates();
    return names;
}

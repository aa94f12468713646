#include "PortScan.h"

#include "PortName.h"

#include <QDir>
#include <QSerialPortInfo>

namespace {

const char* const DeviceFolder = "/dev";

QStringList machinePortNames()
{
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names.append(port.portName());
    return names;
}

QStringList withVirtualPorts(QStringList names)
{
    const QDir folder(QString::fromStdString(comlink::virtualPortFolder()));
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        names.append(folder.absoluteFilePath(entry));
    names.removeDuplicates();
    return names;
}

} // namespace

QStringList availablePortNames()
{
    return withVirtualPorts(machinePortNames());
}

WatchedPortScan::WatchedPortScan()
{
    // Without a watch (no inotify), every scan looks the ports up again.
    if (m_devWatch.addPath(QString::fromLatin1(DeviceFolder)))
        QObject::connect(&m_devWatch, &QFileSystemWatcher::directoryChanged, &m_devWatch,
                         [this] { m_devChanged = true; });
}

QStringList WatchedPortScan::availablePortNames()
{
    if (m_devChanged || m_devWatch.directories().isEmpty()) {
        m_devChanged = false;
        m_machinePorts = machinePortNames();
    }
    return withVirtualPorts(m_machinePorts);
}

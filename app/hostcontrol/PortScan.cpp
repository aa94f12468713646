#include "PortScan.h"

#include "LogCategories.h"
#include "PortName.h"
#include "PrivateFolder.h"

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

// Only links of our own in a folder of our own: anyone who could plant one
// would have the operator connect to a board of their choice.
QStringList withVirtualPorts(QStringList names, std::string* refusal = nullptr)
{
    for (const std::string& entry :
         comlink::ownEntriesOfPrivateFolder(comlink::virtualPortFolder(), refusal))
        names.append(QString::fromStdString(entry));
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
    std::string refusal;
    QStringList names = withVirtualPorts(m_machinePorts, &refusal);
    if (refusal != m_lastRefusal && !refusal.empty())
        qCWarning(lucivoHostControl) << "port scan: no virtual ports listed:" << refusal.c_str();
    m_lastRefusal = refusal;
    return names;
}

// The serial ports offered for connecting: the machine's own, then the
// virtual ports that a board simulator announces in its port folder.
#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>

#include <string>

// The machine's port names, then every entry of our own in the virtual-port
// folder as a full path, each name once; none from a folder that is not ours
// alone.
QStringList availablePortNames();

// The same list for a scan that repeats: the machine's ports are looked up
// again only after "/dev" changed, and the virtual-port folder is only
// listed, so that scanning every 1.5 s looks at no terminal. A folder that is
// not ours alone is said once.
class WatchedPortScan {
public:
    WatchedPortScan();
    QStringList availablePortNames();

private:
    QFileSystemWatcher m_devWatch;
    bool m_devChanged = true;
    QStringList m_machinePorts;
    std::string m_lastRefusal;
};

/*
 * A timer drives the scans: each port list is compared with the one before, and newly appeared
 * names are announced unless they were announced earlier.
 */
#include "PortWatcher.h"
#include "LogCategories.h"

namespace {

const int RefreshIntervalMs = 1500;
const int FirstScanDelayMs = 1000;
const int RefreshStartDelayMs = 1500;

} // namespace

PortWatcher::PortWatcher(QObject* parent) : QObject(parent)
{
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &PortWatcher::scan);
    QTimer::singleShot(FirstScanDelayMs, this, [this] { scan(); });
    QTimer::singleShot(RefreshStartDelayMs, this, [this] { m_refreshTimer.start(); });
}

void PortWatcher::scan()
{
    const QStringList ports = m_portScan.availablePortNames();
    // Updated before the empty check, so that a scan without ports also becomes the one compared
    // with next.
    const PortChanges changes = m_portDiff.update(ports);
    if (ports.isEmpty()) {
        qCDebug(lucivoHostControl) << "no serial port found";
        return;
    }
    for (const QString& name : changes.added) {
        if (m_knownPorts.contains(name))
            continue;
        emit portFound(name);
        m_knownPorts.append(name);
    }
}

void PortWatcher::pause()
{
    m_refreshTimer.stop();
}

void PortWatcher::resume()
{
    // Starts a full interval, so the next scan comes 1.5 s after resuming.
    m_refreshTimer.start();
}

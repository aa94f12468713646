// Scans the serial ports every 1.5 s and announces each port the first time
// it is seen; a port that went away and came back was announced already.
#pragma once

#include "PortDiff.h"
#include "PortScan.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class PortWatcher : public QObject {
    Q_OBJECT
public:
    // The first scan comes a second after construction, the repeating ones
    // half a second later.
    explicit PortWatcher(QObject* parent = nullptr);

    void scan();
    // A connected board's port needs no scanning; scanning resumes after.
    void pause();
    void resume();

signals:
    void portFound(QString name);

private:
    QTimer m_refreshTimer;
    PortDiff m_portDiff;
    WatchedPortScan m_portScan;
    // Every port announced so far.
    QStringList m_knownPorts;
};

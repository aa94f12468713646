// Which ports came and went between two port scans. A plain decision, apart
// from the timers and the signals of the host control object.
#pragma once

#include <QStringList>

struct PortChanges {
    // In this scan, not in the one before, in scan order.
    QStringList added;
    // In the scan before, not in this one, in that scan's order.
    QStringList removed;
};

class PortDiff {
public:
    // Compares ports with the previous call's (none before the first).
    PortChanges update(const QStringList& ports);

private:
    QStringList m_present;
};

#include "PortDiff.h"

namespace {

// Names of from that are not in other; case-sensitive, like port names.
QStringList missingFrom(const QStringList& from, const QStringList& other)
{
    QStringList missing;
    for (const QString& name : from) {
        if (!other.contains(name) && !missing.contains(name))
            missing.append(name);
    }
    return missing;
}

} // namespace

PortChanges PortDiff::update(const QStringList& ports)
{
    PortChanges changes{missingFrom(ports, m_present), missingFrom(m_present, ports)};
    m_present = ports;
    return changes;
}

/*
 * Reads the property once at construction and again at each notify signal, appending every reading
 * to one list.
 */
#include "PropertyTrail.h"

PropertyTrail::PropertyTrail(QObject* target, const QString& name) : m_property(target, name)
{
    Q_ASSERT(m_property.isValid() && m_property.hasNotifySignal());
    m_values.append(m_property.read());
    m_property.connectNotifySignal(this, SLOT(record()));
}

void PropertyTrail::record()
{
    m_values.append(m_property.read());
}

// Every value a QML property takes, recorded as it changes, so that a test can
// check a state that lasts only moments without racing to observe it.
#pragma once

#include <QObject>
#include <QQmlProperty>
#include <QVariantList>

class PropertyTrail : public QObject {
    Q_OBJECT
public:
    PropertyTrail(QObject* target, const QString& name);

    // The value at construction, then one entry per change.
    const QVariantList& values() const { return m_values; }
    bool hasHeld(const QVariant& value) const { return m_values.contains(value); }

private slots:
    void record();

private:
    QQmlProperty m_property;
    QVariantList m_values;
};

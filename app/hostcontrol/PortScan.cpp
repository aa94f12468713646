#include "PortScan.h"

#include "PortName.h"

#include <QDir>
#include <QSerialPortInfo>

QStringList availablePortNames()
{
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        names.append(port.portName());
    const QDir folder(QString::fromStdString(comlink::virtualPortFolder()));
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        names.append(folder.absoluteFilePath(entry));
    names.removeDuplicates();
    return names;
}

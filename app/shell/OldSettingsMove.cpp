#include "OldSettingsMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

void moveOldSettings(const QString& configFolder)
{
    // The window's settings and the language, in two files that differ in case.
    const QDir oldFolder(configFolder + QStringLiteral("/Some organization"));
    const QStringList oldFiles{QStringLiteral("lucivo.conf"), QStringLiteral("Lucivo.conf")};
    QSettings current;
    bool moved = false;
    for (const QString& name : oldFiles) {
        const QString path = oldFolder.filePath(name);
        if (!QFileInfo(path).isFile())
            continue;
        const QSettings old(path, QSettings::IniFormat);
        for (const QString& key : old.allKeys()) {
            if (!current.contains(key))
                current.setValue(key, old.value(key));
        }
        moved = true;
    }
    if (!moved)
        return;
    current.sync();
    // Only once they are safely in the new file.
    if (current.status() != QSettings::NoError)
        return;
    for (const QString& name : oldFiles)
        QFile::remove(oldFolder.filePath(name));
    QDir().rmdir(oldFolder.absolutePath());
}

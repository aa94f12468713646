// The name of a day's log folder, "yyyy_MM_dd": the writer makes it, the
// clean-up passes recognise day folders by it.
#pragma once

#include <QDate>
#include <QString>

QString dayFolderName(const QDate& day);

// The day a folder name stands for; invalid when it names no day folder.
QDate dateOfDayFolder(const QString& folderName);

// Writes a file as a whole: the text goes to a file beside the target, every
// write and the sync are checked, and only then is it renamed over the
// target, whose folder is synced after; a failing save (a full disk, a
// read-only folder) leaves the old file as it was.
#pragma once

#include <QByteArray>
#include <QString>

enum class SaveResult { Saved, NotOpened, NotWritten };

// On failure, cause is the system's.
SaveResult saveWholeFile(const QString& path, const QByteArray& content, QString& cause);

#include "WholeFileSave.h"

#include <QSaveFile>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace {

// The save file's commit sees neither a short write nor a failed sync, so
// both are checked here before the rename. Unbuffered, a short write is
// followed by one that fails with the system's cause.
QString unsavedCause(QSaveFile& file, const QByteArray& content)
{
    qint64 written = 0;
    while (written < content.size()) {
        const qint64 chunk = file.write(content.constData() + written, content.size() - written);
        if (chunk <= 0)
            return file.errorString();
        written += chunk;
    }
#ifndef _WIN32
    if (::fsync(file.handle()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
#endif
    return QString();
}

} // namespace

SaveResult saveWholeFile(const QString& path, const QByteArray& content, QString& cause)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        cause = file.errorString();
        return SaveResult::NotOpened;
    }
    cause = unsavedCause(file, content);
    if (cause.isEmpty() && !file.commit())
        cause = file.errorString();
    return cause.isEmpty() ? SaveResult::Saved : SaveResult::NotWritten;
}

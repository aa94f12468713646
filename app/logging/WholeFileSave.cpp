/*
 * Stages the new content under another name and swaps it in for the target as the last step that
 * touches it. With _WIN32 defined QSaveFile does the staging; elsewhere POSIX calls do it in a
 * fixed order: create, write, fsync, close, rename, fsync of the folder. In that variant the cause
 * text also carries the outcome from step to step: empty means go on, and a filled one ends the
 * save and reaches the caller.
 */
#include "WholeFileSave.h"

#ifdef _WIN32
#include <QSaveFile>
#else
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

SaveResult saveWholeFile(const QString& path, const QByteArray& content, QString& cause)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        cause = file.errorString();
        return SaveResult::NotOpened;
    }
    // A write may take fewer bytes than offered: if 6 of 10 go out, the next call offers the last
    // 4. Empty content skips the loop and commits an empty file.
    qint64 written = 0;
    while (written < content.size()) {
        const qint64 chunk = file.write(content.constData() + written, content.size() - written);
        if (chunk <= 0) {
            // Returning without commit() lets the destructor of QSaveFile discard the temporary,
            // so the target keeps its old content.
            cause = file.errorString();
            return SaveResult::NotWritten;
        }
        written += chunk;
    }
    if (!file.commit()) {
        cause = file.errorString();
        return SaveResult::NotWritten;
    }
    return SaveResult::Saved;
}

#else

namespace {

// The default argument is evaluated at each call, so a plain systemCause() has to come before
// anything else that may change errno.
QString systemCause(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file beside the target, of a name nobody else uses, with the target's
// permissions when it exists (else those a new file gets).
int openBeside(const QByteArray& target, QByteArray& temporary)
{
    // Atomic, so that threads saving at the same time draw different numbers; the process id in
    // the name keeps processes apart.
    static std::atomic<unsigned> counter{0};
    struct stat targetInfo {};
    const bool replacing =
        ::stat(target.constData(), &targetInfo) == 0 && S_ISREG(targetInfo.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary =
            target + ".save-" + QByteArray::number(getpid()) + "-" + QByteArray::number(counter++);
        const int descriptor = ::open(temporary.constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0 && replacing)
            ::fchmod(descriptor, targetInfo.st_mode & 07777);
        // Only a name already taken is worth a try with the next number. On any other error errno
        // stays for the caller's systemCause().
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

// Every write checked, then the data synced, before the rename.
QString unsavedCause(int descriptor, const QByteArray& content)
{
    qint64 written = 0;
    while (written < content.size()) {
        const ssize_t chunk =
            ::write(descriptor, content.constData() + written, size_t(content.size() - written));
        if (chunk < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so ENOSPC stands in for it; counted as progress it
        // would keep the loop going without end.
        if (chunk <= 0)
            return systemCause(chunk < 0 ? errno : ENOSPC);
        written += chunk;
    }
    if (::fsync(descriptor) != 0)
        return systemCause();
    return QString();
}

// The rename is only lasting once the folder's entry is on the disk: a
// power cut before that can bring back the old file after "saved".
QString unsyncedFolderCause(const QByteArray& target)
{
    // The absolute path gives a bare name such as "a.txt" a folder to open, the working directory.
    const QByteArray folder =
        QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return systemCause();
    const bool synced = ::fsync(descriptor) == 0;
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(descriptor);
    return synced ? QString() : systemCause(error);
}

} // namespace

SaveResult saveWholeFile(const QString& path, const QByteArray& content, QString& cause)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    const int descriptor = openBeside(target, temporary);
    if (descriptor < 0) {
        cause = systemCause();
        return SaveResult::NotOpened;
    }
    cause = unsavedCause(descriptor, content);
    // The descriptor is closed on either outcome, and an error of close counts only if no earlier
    // step has already given the cause.
    if (::close(descriptor) != 0 && cause.isEmpty())
        cause = systemCause();
    if (cause.isEmpty() && ::rename(temporary.constData(), target.constData()) != 0)
        cause = systemCause();
    if (!cause.isEmpty()) {
        ::unlink(temporary.constData());
        return SaveResult::NotWritten;
    }
    cause = unsyncedFolderCause(target);
    return cause.isEmpty() ? SaveResult::Saved : SaveResult::NotWritten;
}

#endif

#include "SequenceFile.h"

#include "LogCategories.h"
#include "SequenceJson.h"
#include "WholeFileSave.h"

#include <QCoreApplication>
#include <QFile>

#ifndef _WIN32
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SequenceFile {

QString localPath(const QString& pathOrUrl)
{
    QString path = pathOrUrl;
#ifdef _WIN32
    // "file:///C:/a.json" names the drive-letter path "C:/a.json".
    return path.remove(QStringLiteral("file:///"));
#else
    // "file:///home/a.json" names the absolute path "/home/a.json".
    return path.replace(QStringLiteral("file:///"), QStringLiteral("/"));
#endif
}

namespace {

QString cannotWrite(const QString& path, const QString& cause)
{
    return QCoreApplication::translate("SequenceFile", "无法写入文件 %1：%2").arg(path, cause);
}

// Why a text was not saved.
QString beyondSizeLimit()
{
    return QCoreApplication::translate("SequenceFile", "超过序列文件的上限 %1 MiB").arg(maxFileMiB);
}

QString cannotOpen(const QString& path, const QString& cause)
{
    qCDebug(lucivoSequencer) << "无法打开文件" << path;
    return QCoreApplication::translate("SequenceFile", "无法打开文件 %1：%2").arg(path, cause);
}

// Opens only a regular file, and without waiting: a FIFO would block the
// open until a writer came, and a device or a folder is no sequence file.
// On failure, cause is why, without the path.
bool openRegularFile(const QString& path, QFile& file, QString& cause)
{
#ifdef _WIN32
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cause = file.errorString();
        return false;
    }
    return true;
#else
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat info {};
    if (::stat(nativePath.constData(), &info) != 0) {
        cause = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int descriptor = S_ISREG(info.st_mode)
        ? ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
        : -1;
    if (S_ISREG(info.st_mode) && descriptor < 0) {
        cause = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Checked again on what was opened, in case the name was replaced meanwhile.
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (descriptor >= 0)
            ::close(descriptor);
        // In the system's words, as the other causes are.
        cause = QStringLiteral("not a regular file");
        return false;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        cause = file.errorString();
        return false;
    }
    return true;
#endif
}

bool warnNotWritten(const QString& path, const QString& cause, QString& failureReason)
{
    qCWarning(lucivoSequencer) << "Could not write file:" << path << cause;
    failureReason = cannotWrite(path, cause);
    return false;
}

} // namespace

bool write(const QString& pathOrUrl, const SequenceList& sequences, QString& failureReason)
{
    // A save file writes beside the target and renames over it on commit,
    // so a failing write never leaves a half-written sequence file behind.
    const QString path = localPath(pathOrUrl);
    const QByteArray json = SequenceJson::toJson(sequences);
    if (json.size() > maxFileBytes)
        return warnNotWritten(path, beyondSizeLimit(), failureReason);
    QString cause;
    switch (saveWholeFile(path, json, cause)) {
    case SaveResult::Saved:
        return true;
    case SaveResult::NotOpened:
        qCWarning(lucivoSequencer) << "Could not open file for writing:" << cause;
        failureReason = cannotWrite(path, cause);
        return false;
    case SaveResult::NotWritten:
        break;
    }
    return warnNotWritten(path, cause, failureReason);
}

std::optional<QByteArray> readText(const QString& pathOrUrl, QString& openCause)
{
    openCause.clear();
    QFile file;
    if (!openRegularFile(localPath(pathOrUrl), file, openCause))
        return std::nullopt;
    // One byte more than allowed tells a file that is too large.
    QByteArray text = file.read(maxFileBytes + 1);
    if (text.size() > maxFileBytes)
        return std::nullopt;
    return text;
}

std::optional<SequenceJson::Content> read(const QString& pathOrUrl, QString& failureReason)
{
    const QString path = localPath(pathOrUrl);
    QString openCause;
    const std::optional<QByteArray> json = readText(pathOrUrl, openCause);
    if (!json) {
        failureReason = !openCause.isEmpty()
            ? cannotOpen(path, openCause)
            : QCoreApplication::translate("SequenceFile", "%1 超过序列文件的上限 %2 MiB")
                  .arg(path)
                  .arg(maxFileMiB);
        return std::nullopt;
    }
    QString refusalReason;
    std::optional<SequenceJson::Content> content = SequenceJson::read(*json, refusalReason);
    if (!content) {
        failureReason = QCoreApplication::translate("SequenceFile", "%1 不是序列文件（%2）")
                            .arg(path, refusalReason);
    } else if (content->sequences.isEmpty()) {
        // Taken, it would empty the store without a word.
        failureReason = QCoreApplication::translate("SequenceFile", "%1 中没有序列").arg(path);
        content.reset();
    }
    return content;
}

} // namespace SequenceFile

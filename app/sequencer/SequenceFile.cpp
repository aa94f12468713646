#include "SequenceFile.h"

#include "SequenceJson.h"
#include "WholeFileSave.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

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

bool warnNotWritten(const QString& path, const QString& cause, QString& failureReason)
{
    qWarning() << "Could not write file:" << path << cause;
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
        qWarning() << "Could not open file for writing:" << cause;
        failureReason = cannotWrite(path, cause);
        return false;
    case SaveResult::NotWritten:
        break;
    }
    return warnNotWritten(path, cause, failureReason);
}

std::optional<SequenceJson::Content> read(const QString& pathOrUrl, QString& failureReason)
{
    const QString path = localPath(pathOrUrl);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "无法打开文件" << path;
        failureReason = QCoreApplication::translate("SequenceFile", "无法打开文件 %1：%2")
                            .arg(path, file.errorString());
        return std::nullopt;
    }
    // One byte more than allowed tells a file that is too large, also one
    // that has no size, such as a pipe.
    const QByteArray json = file.read(maxFileBytes + 1);
    file.close();
    if (json.size() > maxFileBytes) {
        failureReason = QCoreApplication::translate("SequenceFile", "%1 超过序列文件的上限 %2 MiB")
                            .arg(path)
                            .arg(maxFileMiB);
        return std::nullopt;
    }
    QString refusalReason;
    std::optional<SequenceJson::Content> content = SequenceJson::read(json, refusalReason);
    if (!content)
        failureReason = QCoreApplication::translate("SequenceFile", "%1 不是序列文件（%2）")
                            .arg(path, refusalReason);
    return content;
}

} // namespace SequenceFile

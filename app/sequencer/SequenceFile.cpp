#include "SequenceFile.h"

#include "SequenceJson.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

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
    return QStringLiteral("无法写入文件 %1：%2").arg(path, cause);
}

} // namespace

bool write(const QString& pathOrUrl, const SequenceList& sequences, QString& failureReason)
{
    // A save file writes beside the target and renames over it on commit,
    // so a failing write never leaves a half-written sequence file behind.
    const QString path = localPath(pathOrUrl);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Could not open file for writing:" << file.errorString();
        failureReason = cannotWrite(path, file.errorString());
        return false;
    }
    const QByteArray json = SequenceJson::toJson(sequences);
    // A full disk shows as a short write, which the save file lets pass.
    if (file.write(json) != json.size())
        file.cancelWriting();
    if (!file.commit()) {
        qWarning() << "Could not write file:" << path << file.errorString();
        failureReason = cannotWrite(path, file.errorString());
        return false;
    }
    return true;
}

std::optional<SequenceList> read(const QString& pathOrUrl, QString& failureReason)
{
    const QString path = localPath(pathOrUrl);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "无法打开文件" << path;
        failureReason = QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray json = file.readAll();
    file.close();
    std::optional<SequenceList> sequences = SequenceJson::fromJson(json);
    if (!sequences)
        failureReason = QStringLiteral("%1 不是序列文件（需要 JSON 数组）").arg(path);
    return sequences;
}

} // namespace SequenceFile

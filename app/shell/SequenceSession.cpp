#include "SequenceSession.h"

#include "LogCategories.h"
#include "ProgramFolders.h"
#include "SequenceThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A name beside path that no file has yet.
QString asidePath(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.unreadable-%2").arg(path, stamp);
    for (int number = 2; QFileInfo::exists(aside); ++number)
        aside = QStringLiteral("%1.unreadable-%2-%3").arg(path, stamp).arg(number);
    return aside;
}

} // namespace

SequenceSession::SequenceSession(const QString& filePath, QObject* parent)
    : QObject(parent),
      m_filePath(filePath)
{
}

QString SequenceSession::defaultFilePath()
{
    return ProgramFolders::dataFolder() + QStringLiteral("/sequences.json");
}

bool SequenceSession::restore(sequenceThread* sequencer)
{
    if (!sequencer || !QFileInfo::exists(m_filePath))
        return false;
    if (sequencer->importSequenceFile(m_filePath))
        return sequencer->getSequenceCount() > 0;
    const QString reason = sequencer->lastFileError();
    const QString aside = asidePath(m_filePath);
    if (!QFile::rename(m_filePath, aside)) {
        qCWarning(lucivoShell) << "kept sequences: cannot set aside" << m_filePath << reason;
        setNotice(tr("上次的序列无法读取：%1").arg(reason));
        return false;
    }
    qCWarning(lucivoShell) << "kept sequences: set aside as" << aside << reason;
    setNotice(tr("上次的序列无法读取，文件已另存为 %1：%2").arg(aside, reason));
    return false;
}

bool SequenceSession::keep(sequenceThread* sequencer)
{
    if (!sequencer)
        return false;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (!sequencer->writeSequenceFile(m_filePath)) {
        setNotice(tr("序列无法保存：%1").arg(sequencer->lastFileError()));
        return false;
    }
    setNotice(QString());
    return true;
}

void SequenceSession::setNotice(const QString& notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

/*
 * Reads the kept sequences back at start and writes them out on request. restore() works on the
 * caller's thread and moves an unreadable file out of the way, so that the next save cannot
 * overwrite it. keep() hands a snapshot to a one-thread pool, and the outcome comes back through
 * the application's event loop as the notice.
 */
#include "SequenceSession.h"

#include "LogCategories.h"
#include "ProgramFolders.h"
#include "SequenceFile.h"
#include "SequenceThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRunnable>

namespace {

// A name beside path that no file has yet.
QString asidePath(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QStringLiteral("%1.unreadable-%2").arg(path, stamp);
    // A second file set aside within the same second gets "-2" after the stamp, the next "-3".
    for (int number = 2; QFileInfo::exists(aside); ++number)
        aside = QStringLiteral("%1.unreadable-%2-%3").arg(path, stamp).arg(number);
    return aside;
}

} // namespace

SequenceSession::SequenceSession(const QString& filePath, QObject* parent)
    : QObject(parent),
      m_filePath(filePath)
{
    m_writer.setMaxThreadCount(1);
}

SequenceSession::~SequenceSession()
{
    waitUntilKept();
}

void SequenceSession::waitUntilKept()
{
    m_writer.waitForDone();
}

QString SequenceSession::defaultFilePath()
{
    return ProgramFolders::dataFolder() + QStringLiteral("/sequences.json");
}

bool SequenceSession::restore(sequenceThread* sequencer)
{
    if (!sequencer || !QFileInfo::exists(m_filePath))
        return false;
    // A readable file without sequences gives false too, but stays in place and raises no notice.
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

void SequenceSession::keep(sequenceThread* sequencer)
{
    if (!sequencer)
        return;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // A copy that shares the store's data until the store changes.
    const SequenceList sequences = sequencer->sequences();
    // The destructor waits for the write but not for the queued result, which may arrive once this
    // object is gone. The guarded pointer is then null and the result is dropped.
    QPointer<SequenceSession> session(this);
    m_writer.start(QRunnable::create([session, path = m_filePath, sequences] {
        QString reason;
        const bool kept = SequenceFile::write(path, sequences, reason);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [session, kept, reason] {
                // A save that succeeds clears the notice, even one that restore() left.
                if (session)
                    session->setNotice(kept ? QString() : tr("序列无法保存：%1").arg(reason));
            },
            Qt::QueuedConnection);
    }));
}

void SequenceSession::setNotice(const QString& notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

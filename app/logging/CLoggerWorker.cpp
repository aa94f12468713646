#include "CLoggerWorker.h"

#include "LogCleanup.h"
#include "LogDayFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <utility>

CLoggerWorker::CLoggerWorker(const QString& logRoot, const QString& appName, QObject* parent,
                             LogClock clock)
    : QObject(parent),
      m_clock(std::move(clock)),
      m_sLogRoot(logRoot),
      m_sAppName(appName),
      m_dayDirDate(m_clock().date()),
      m_file(this),
      m_retryTimer(this)
{
    m_retryTimer.setInterval(retryMs);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &CLoggerWorker::writePending);
    m_sFileName = newFileName();
    prepareLogFile();
    // Queued, so that the old files go on the writer's thread, not in the
    // program's start before its window shows.
    QMetaObject::invokeMethod(this, &CLoggerWorker::cleanUp, Qt::QueuedConnection);
}

QString CLoggerWorker::currentFilePath() const
{
    return m_file.fileName();
}

void CLoggerWorker::queueLine(const QString& sLogMsg)
{
    // Three lines queued before the writer gets to run cause one wake-up, since only the first
    // finds the inbox empty.
    if (m_inbox.append(sLogMsg))
        QMetaObject::invokeMethod(this, &CLoggerWorker::writeQueuedLines, Qt::QueuedConnection);
}

void CLoggerWorker::writeQueuedLines()
{
    const QStringList lines = m_inbox.takeAll();
    for (const QString& line : lines)
        onLogMsg(line);
}

void CLoggerWorker::onLogMsg(const QString& sLogMsg)
{
    followDayChange();
    rotateWhenFull();
    const QByteArray line = sLogMsg.toUtf8();
    // A line is kept or dropped whole. With 1048500 bytes pending, a line of 76 bytes still fits
    // and one of 77 is counted as lost.
    if (m_pending.size() + line.size() <= maxPendingBytes)
        m_pending += line;
    else
        ++m_droppedLines;
    writePending();
}

// What the file did not take stays pending, within its bound, and goes out
// with the next write that works.
void CLoggerWorker::writePending()
{
    ensureFileOpen();
    bool written = m_file.isOpen();
    while (written && !m_pending.isEmpty()) {
        // A write may take only a part: if 200 of 500 bytes go out, those 200 are removed and the
        // loop offers the other 300. Zero or -1 ends the loop, so a full disk cannot make it spin.
        const qint64 chunk = m_file.write(m_pending);
        written = chunk > 0;
        if (written)
            m_pending.remove(0, int(chunk));
    }
    noteWriteOutcome(written);
}

void CLoggerWorker::noteWriteOutcome(bool written)
{
    if (!written)
        m_retryTimer.start();
    // Equal means no change: written while not failing, or not written while already failing.
    if (written == !m_writeFailing)
        return;
    // Set before the warning is logged. With the log's handler installed, that warning returns
    // through queueLine as a line of its own, queued, so it does not re-enter writePending here.
    m_writeFailing = !written;
    const QString text = m_writeFailing
        ? QCoreApplication::translate("CLog", "日志写入失败：%1").arg(m_file.errorString())
        : QCoreApplication::translate("CLog", "日志恢复");
    // To the terminal (and to the file, once it takes lines again).
    qWarning().noquote() << text;
    if (!m_writeFailing && m_droppedLines > 0)
        qWarning() << "log: lines beyond the kept" << maxPendingBytes
                   << "bytes were lost:" << std::exchange(m_droppedLines, 0);
    emit writeNotice(text);
}

QString CLoggerWorker::dayDirFor(const QDate& day) const
{
    return QDir(m_sLogRoot).filePath(dayFolderName(day));
}

QString CLoggerWorker::newFileName() const
{
    return m_sAppName + m_clock().toString(QStringLiteral("_yyyyMMdd_hhmmss"));
}

void CLoggerWorker::prepareLogFile()
{
    const QFileInfo root(m_sLogRoot);
    if (root.exists() && !root.isDir())
        QFile::remove(m_sLogRoot);
    QDir().mkpath(m_sLogRoot);
    const QDate today = m_clock().date();
    const QString todayDir = dayDirFor(today);
    if (!QFileInfo::exists(todayDir)) {
        QDir().mkpath(todayDir);
        m_dayDirDate = today;
    }
    QString path = QDir(todayDir).filePath(m_sFileName);
    if (!path.endsWith(QLatin1String(".log")))
        path += QLatin1String(".log");
    m_file.setFileName(path);
}

void CLoggerWorker::cleanUp()
{
    LogCleanup::removeOldFiles(m_sLogRoot, m_clock().date(), LogCleanup::ageLimitDays);
    LogCleanup::removeOldestWhenTooLarge(m_sLogRoot, m_sAppName);
}

// A day folder that already exists was made by another instance; this one
// then keeps writing to its current file.
void CLoggerWorker::followDayChange()
{
    const QDate today = m_clock().date();
    if (today == m_dayDirDate)
        return;
    // Stored before the folder check, so a new day is handled once even when this instance stays
    // with its old file.
    m_dayDirDate = today;
    const QString todayDir = dayDirFor(today);
    if (QFileInfo::exists(todayDir))
        return;
    QDir().mkpath(todayDir);
    m_sFileName = newFileName();
    m_file.close();
    m_file.setFileName(QDir(todayDir).filePath(m_sFileName + QLatin1String(".log")));
}

void CLoggerWorker::rotateWhenFull()
{
    if (m_file.size() < maxFileSize)
        return;
    m_file.close();
    m_sFileName = newFileName();
    prepareLogFile();
    // Queued, so that the old files go on the writer's thread, not in the
    // program's start before its window shows.
    QMetaObject::invokeMethod(this, &CLoggerWorker::cleanUp, Qt::QueuedConnection);
}

void CLoggerWorker::ensureFileOpen()
{
    if (!m_file.isOpen())
        openForAppend();
    // A file deleted while open can go on taking bytes that no path leads to, so it is closed and
    // created again.
    if (m_file.isOpen() && !m_file.exists()) {
        m_file.close();
        openForAppend();
    }
}

void CLoggerWorker::openForAppend()
{
    // Unbuffered: a failed write is seen at once, with the system's cause.
    const QIODevice::OpenMode mode =
        QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered;
    if (m_file.open(mode))
        return;
    // The day folder may have gone behind the program's back as well as the file.
    QDir().mkpath(QFileInfo(m_file.fileName()).path());
    m_file.open(mode);
}

#include "CLoggerWorker.h"

#include "LogCleanup.h"
#include "LogDayFolder.h"

#include <QDir>
#include <QFileInfo>

CLoggerWorker::CLoggerWorker(const QString& logRoot, const QString& appName, QObject* parent,
                             LogClock clock)
    : QObject(parent),
      m_clock(std::move(clock)),
      m_sLogRoot(logRoot),
      m_sAppName(appName),
      m_dayDirDate(m_clock().date()),
      m_file(this)
{
    m_sFileName = newFileName();
    prepareLogFile();
    cleanUp();
}

QString CLoggerWorker::currentFilePath() const
{
    return m_file.fileName();
}

void CLoggerWorker::queueLine(const QString& sLogMsg)
{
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
    ensureFileOpen();
    if (!m_file.isOpen())
        return;
    m_file.write(sLogMsg.toUtf8());
    m_file.flush();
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
    cleanUp();
}

void CLoggerWorker::ensureFileOpen()
{
    if (!m_file.isOpen())
        openForAppend();
    if (m_file.isOpen() && !m_file.exists()) {
        m_file.close();
        openForAppend();
    }
}

void CLoggerWorker::openForAppend()
{
    if (m_file.open(QIODevice::ReadWrite | QIODevice::Append))
        return;
    // The day folder may have gone behind the program's back as well as the file.
    QDir().mkpath(QFileInfo(m_file.fileName()).path());
    m_file.open(QIODevice::ReadWrite | QIODevice::Append);
}

// Writes finished log lines into day folders under the log root. Lives in the
// log's writer thread; only queueLine() is called from other threads.
#pragma once

#include "LogClock.h"
#include "LogLineInbox.h"

#include <QDate>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

class CLoggerWorker : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 maxFileSize = 10485760;

    // Prepares the folders and the file name; the file opens with the first line.
    CLoggerWorker(const QString& logRoot, const QString& appName, QObject* parent = nullptr,
                  LogClock clock = systemLocalTime);

    // Path of the file that the next line goes to.
    QString currentFilePath() const;

    // Thread-safe: hands one line to the writer thread, waking it when it was idle.
    void queueLine(const QString& sLogMsg);

    // While writing fails, a retry this often writes what was kept back, up
    // to this many bytes; lines beyond are counted and said as lost.
    static constexpr int retryMs = 1000;
    static constexpr int maxPendingBytes = 1024 * 1024;

    // Before the writer thread starts: writing is known to fail and was said
    // elsewhere, so only its recovery is said.
    void setFailureSaid(bool said) { m_writeFailing = said; }
    // In the writer thread, before it ends: no more retries.
    void stopRetrying() { m_retryTimer.stop(); }

public slots:
    void onLogMsg(const QString& sLogMsg);

signals:
    // Once when writing starts to fail ("日志写入失败：<cause>") and once
    // when it works again ("日志恢复"); also said on the terminal.
    void writeNotice(QString text);

private:
    void writePending();
    // Notes whether the last write reached the file, telling each change once.
    void noteWriteOutcome(bool written);
    void writeQueuedLines();
    QString dayDirFor(const QDate& day) const;
    QString newFileName() const;
    void prepareLogFile();
    void cleanUp();
    void followDayChange();
    void rotateWhenFull();
    void ensureFileOpen();
    void openForAppend();

    LogClock m_clock;
    QString m_sLogRoot;
    QString m_sAppName;
    QDate m_dayDirDate;
    QString m_sFileName;
    QFile m_file;
    LogLineInbox m_inbox;
    QByteArray m_pending;
    int m_droppedLines = 0;
    bool m_writeFailing = false;
    QTimer m_retryTimer;
};

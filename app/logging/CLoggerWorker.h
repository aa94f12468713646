// Writes finished log lines into day folders under the log root. Lives in the
// log's writer thread; only queueLine() is called from other threads.
#pragma once

#include "LogClock.h"
#include "LogLineInbox.h"

#include <QDate>
#include <QFile>
#include <QObject>
#include <QString>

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

public slots:
    void onLogMsg(const QString& sLogMsg);

private:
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
};

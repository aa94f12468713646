// The application log's front: turns Qt messages into lines and queues them
// to the writer thread. One instance per process, made by init().
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class CLoggerWorker;
class QThread;

class CLog : public QObject {
    Q_OBJECT
public:
    // Builds the front, the writer and its thread and installs logMessageHandler and the
    // terminal's filter.
    // The log is torn down by shutdown(), at the latest when the application object goes.
    // With failureSaid, the operator was told already that the log cannot be written, and only
    // its recovery is said.
    static void init(const QString& logRoot, const QString& appName, bool failureSaid = false);

    // Writes every line queued so far, closes the file and restores the previous handler.
    static void shutdown();

    // The single instance, for the window to hear sigWriteNotice; null before init() and after
    // shutdown().
    static CLog* front();

    // Logs through the single instance; does nothing before init() or after shutdown().
    static void logToInstance(const QString& category, const QString& level, const QString& text);

    void logMsg(const QString& category, const QString& level, const QString& text);

    ~CLog() override;

signals:
    void sgLogMsg(QString sLogMsg);
    // On the GUI thread: the log file stopped taking lines, or takes them again.
    void sigWriteNotice(QString text);

private:
    struct WriterHolder {
        std::unique_ptr<QThread> thread;
        std::unique_ptr<CLoggerWorker> worker;
    };

    CLog() = default;

    WriterHolder m_writer;
};

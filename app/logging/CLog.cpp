#include "CLog.h"

#include "CLoggerWorker.h"
#include "LogClock.h"
#include "LogMessageHandler.h"
#include "LogRecord.h"
#include "TerminalFilter.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

std::atomic<CLog*> s_instance{nullptr};
// Callers inside logToInstance; shutdown() waits for them before freeing the front.
std::atomic<int> s_activeCallers{0};
QtMessageHandler s_previousHandler = nullptr;

} // namespace

void CLog::init(const QString& logRoot, const QString& appName, bool failureSaid)
{
    if (s_instance.load())
        return;
    auto* front = new CLog;
    front->m_writer.thread = std::make_unique<QThread>();
    front->m_writer.worker = std::make_unique<CLoggerWorker>(logRoot, appName);
    front->m_writer.worker->setFailureSaid(failureSaid);
    front->m_writer.worker->moveToThread(front->m_writer.thread.get());
    front->m_writer.thread->start(QThread::InheritPriority);
    // Direct: the worker's inbox takes the line in the caller's thread and wakes the writer thread
    // once per batch.
    connect(front, &CLog::sgLogMsg, front->m_writer.worker.get(), &CLoggerWorker::queueLine,
            Qt::DirectConnection);
    connect(front->m_writer.worker.get(), &CLoggerWorker::writeNotice, front, &CLog::sigWriteNotice,
            Qt::QueuedConnection);
    s_instance.store(front);
    installTerminalFilter();
    s_previousHandler = qInstallMessageHandler(logMessageHandler);
    qAddPostRoutine(&CLog::shutdown);
}

void CLog::shutdown()
{
    CLog* front = s_instance.exchange(nullptr);
    if (!front)
        return;
    while (s_activeCallers.load() != 0)
        QThread::yieldCurrentThread();
    qInstallMessageHandler(s_previousHandler);
    removeTerminalFilter();
    QThread* thread = front->m_writer.thread.get();
    CLoggerWorker* worker = front->m_writer.worker.get();
    // Queued behind the wake-up for every line taken so far, so the writer drains them before its
    // loop ends.
    QMetaObject::invokeMethod(
        worker,
        [worker, thread] {
            worker->stopRetrying();
            thread->quit();
        },
        Qt::QueuedConnection);
    thread->wait();
    delete front;
}

CLog* CLog::front()
{
    return s_instance.load();
}

void CLog::logToInstance(const QString& category, const QString& level, const QString& text)
{
    ++s_activeCallers;
    if (CLog* front = s_instance.load())
        front->logMsg(category, level, text);
    --s_activeCallers;
}

void CLog::logMsg(const QString& category, const QString& level, const QString& text)
{
    const LogRecord record{systemLocalTime(), category, level, text};
    emit sgLogMsg(formatLogLine(record));
}

CLog::~CLog() = default;

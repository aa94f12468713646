#pragma once

#include <QThread>

#include <atomic>

// A worker thread whose loop runs while its run flag is raised. The flag is
// raised before the thread starts, so that a stop that follows at once is
// never lost.
class RunFlagThread : public QThread {
    Q_OBJECT
public:
    explicit RunFlagThread(QObject* parent = nullptr) : QThread(parent) {}

    void startRun()
    {
        m_bRun = true;
        start(QThread::InheritPriority);
    }

    void stopRun() { m_bRun = false; }

protected:
    std::atomic<bool> m_bRun{false};
};

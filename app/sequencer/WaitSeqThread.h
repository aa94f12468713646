#pragma once

#include "SeqChannelItem.h"

#include <QThread>

#include <atomic>

// Times the switch-on of every used channel of one sequence, from its own
// copy of the steps; ends when every used channel has been switched on.
class waitSeqThread : public QThread
{
    Q_OBJECT
public:
    explicit waitSeqThread(QObject *parent = nullptr);

    // Only while the thread is not running.
    void setSteps(const SeqChannelList &steps);
    // Raises the run flag before the thread starts, so that a stop that
    // follows at once is not lost.
    void startRun();
    void stopRun();

signals:
    void sigAddCmd(bool bOpen, bool bFinished, int channel, float lightValue);

protected:
    void run() override;

private:
    std::atomic<bool> m_bRun{false};
    SeqChannelList m_steps;
};

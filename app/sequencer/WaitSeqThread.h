#pragma once

#include "RunFlagThread.h"
#include "SeqChannelItem.h"

#include <atomic>
#include <memory>

// Times the switch-on of every used channel of one sequence, from its own
// copy of the steps; ends when every used channel has been switched on.
class waitSeqThread : public RunFlagThread {
    Q_OBJECT
public:
    explicit waitSeqThread(QObject* parent = nullptr);

    // Only while the thread is not running.
    void setSteps(const SeqChannelList& steps);
    // Whether the switch-on of the step at that position has been sent;
    // may be asked from any thread.
    bool hasSwitchedOn(int stepIndex) const;

signals:
    void sigAddCmd(bool bOpen, bool bFinished, int channel, float lightValue);

protected:
    void run() override;

private:
    SeqChannelList m_steps;
    std::unique_ptr<std::atomic<bool>[]> m_switchedOn;
};

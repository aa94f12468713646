#pragma once

#include "LightCmd.h"
#include "RunFlagThread.h"

#include <QMutex>
#include <QQueue>

#include <atomic>
#include <optional>

class HostControl;

// The command executor of a sequence run: carries out queued light commands
// one at a time through the host control object, so that only this thread
// talks to the board during a run. Its loop ends at a sequence's end marker,
// or at the first switch the board did not carry out.
class cmdProcessThread : public RunFlagThread {
    Q_OBJECT
public:
    explicit cmdProcessThread(QObject* parent = nullptr);

    // Not owned; the loop needs one, so set it before the first run.
    void setDeviceControl(HostControl* deviceControl);
    // Drops commands left over from an earlier run.
    void clearQueue();
    // Whether the loop ended because the board did not carry out a switch;
    // read once the thread has ended.
    bool switchFailed() const;

signals:
    void sigSendLog(QString log);

public slots:
    void slotAddCmd(bool bOpen, bool bFinished, int channel, float lightValue);

protected:
    void run() override;

private:
    std::optional<LightCmd> takeFrontCmd();
    bool switchOn(const LightCmd& cmd);
    bool switchOff(const LightCmd& cmd);

    QMutex m_queueMutex;
    QQueue<LightCmd> m_cmdQueue;
    std::atomic<HostControl*> m_pDeviceControl{nullptr};
    std::atomic<bool> m_bSwitchFailed{false};
};

// The object through which the user interface drives the light source: it
// owns the board, scans ports, connects, polls every channel on its own
// thread (the object itself is that thread), carries out operator commands
// from its mailbox between polling cycles and reconnects by itself every two
// seconds after the board stops answering.
#pragma once

#include "CommandMailbox.h"
#include "LossJudge.h"
#include "PortDiff.h"
#include "PortScan.h"
#include "ReportedChannels.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

class CBaseBoard;
struct BoardKind;
class RunBoardCaller;

class HostControl : public QThread {
    Q_OBJECT
public:
    explicit HostControl(QObject* parent = nullptr);
    // Halts polling, sets the control mode to 0, unloads the devices.
    ~HostControl() override;

    Q_INVOKABLE qlonglong getInstance();
    Q_INVOKABLE bool usartConnect(QString usart);
    Q_INVOKABLE bool disConnect();
    // The board's channel count, or 8 without a board.
    Q_INVOKABLE int getBoardType();
    Q_INVOKABLE void serialInit();
    Q_INVOKABLE void setBoardType(int type);
    Q_INVOKABLE void setChannelSwitch(int channel);
    Q_INVOKABLE void setCloseChannel(int channel);
    Q_INVOKABLE void setChannelValue(int channel, double value);
    Q_INVOKABLE void setChannelDuty(int channel, int value);
    Q_INVOKABLE void setChannelDutyTime(int channel, int msec);
    Q_INVOKABLE void setChannelDutySwitch(int channel, bool state, int duty, int msec);
    Q_INVOKABLE void setControlMode(int type);
    Q_INVOKABLE void setSequenceStatus(bool status);
    Q_INVOKABLE void setShutterStatus(int channel, bool status);
    // Posts a switch-off for every channel of the board, and a shutter close
    // on a board with shutters; they go out as operator commands do.
    Q_INVOKABLE void allChannelsOff();
    // Switch a channel at once on the caller's thread; a call from another
    // thread than the board's current caller waits for its exchange under way.
    Q_INVOKABLE bool lightOpenCmd(int controlTableNum);
    Q_INVOKABLE bool lightCloseCmd(int controlTableNum);
    // Why the last usartConnect or disConnect failed, for the operator.
    Q_INVOKABLE QString lastConnectError() const;
    // Whether a disconnect and the end of this object switch every channel
    // off before the control mode is released; off unless set (the window
    // sets it from its own setting).
    Q_INVOKABLE void setAllOffOnRelease(bool enabled);

    // A step's intensity, at once on the caller's thread, so that a sequence
    // switches each channel on at its own intensity; only while polling is halted.
    bool lightValueCmd(int channel, double value);

    // A board that was connected and then lost is being reconnected.
    bool reconnecting() const { return m_reconnectTimer.isActive(); }

    // The sequencer halts polling for the length of a run and resumes it
    // after. While held, no reconnection starts: it waits for startPolling.
    void stopPolling();
    void startPolling();
    // While a run holds the board its caller carries out the operator's
    // commands; null gives them back to polling. Not owned.
    void setRunBoardCaller(RunBoardCaller* caller);
    // Carries out the first waiting operator command on the caller's thread
    // and reports the channel as the board then reads; false when none waits.
    bool carryOutWaitingCommand();

signals:
    void serialGather(QString serial);
    void sigUpdateCurrentValue(int i, double cValue);
    void sigUpdatePowerState(int channel, bool State);
    void sigUpdateShutterState(int channel, bool State);
    void sigConnectFlag(QString port, bool State);
    // An explicit connect or disconnect succeeded, whoever asked for it, so
    // that the window shows a connection made by a script.
    void sigBoardConnected(QString port, int boardType);
    void sigBoardDisconnected();
    void sigBoardTypeChanged(int type);
    // A polling cycle read every channel; the channel signals say only what
    // changed, this says that the board was asked.
    void sigPollCycleDone();

protected:
    void run() override;

private slots:
    void slotReConnect();
    void slotRefreshPort();
    void slotThreadFinished();

private:
    void haltPollThread();
    // Starts polling when connected and not held by the sequencer.
    void resumePollThread();
    // True, with the reason kept, while a sequence run holds the board.
    bool refusedDuringRun();
    // Halts polling, sets the control mode to 0 and unloads the devices.
    bool releaseBoard();
    void operatorCommandPosted();
    // At once on the caller's thread while polling is halted; stops at the
    // first failed switch, so a lost board costs one answer timeout.
    void switchEverythingOff();
    void runWaitingCommands();
    // False when there is no channel to poll.
    bool pollChannels();
    // Sleeps until an operator command waits or polling is halted.
    void waitForCommand();
    void wakePollThread();
    // False when an exchange with the board failed, which ends the cycle.
    bool pollChannel(int channel, const BoardKind& kind);
    // Tells the window the given parts of a channel's reading.
    void report(int channel, const ChannelReading& reading, const ChangedParts& parts);

    std::unique_ptr<CBaseBoard> m_pBoard;
    std::atomic<int> m_type{0};
    int m_chCount = 0;
    bool m_bSequenceStatus = false;
    bool m_bAllOffOnRelease = false;
    QTimer m_reconnectTimer;
    // Set by the poll thread when the board stops answering; its loop ends
    // after that cycle. Read by the GUI thread only after the thread ended.
    bool m_bPortBroken = false;
    // What went wrong in the exchange that lost the board; ordered like m_bPortBroken.
    std::string m_lostCause;
    // The poll thread's alone while it runs.
    LossJudge m_lossJudge;
    // Since the board was found lost.
    QElapsedTimer m_outage;
    QString m_portName;
    QString m_connectError;
    QTimer m_refreshTimer;
    PortDiff m_portDiff;
    WatchedPortScan m_portScan;
    // Every port announced so far; a port is announced once.
    QStringList m_knownPorts;
    // A halt asked for by the GUI thread; polling ends at the next channel.
    std::atomic<bool> m_bStop{true};
    // Devices loaded and answering; polling runs only then.
    std::atomic<bool> m_bConnected{false};
    // Raised by stopPolling until startPolling, so that a reconnection during
    // a sequencer run does not give the board a second caller.
    std::atomic<bool> m_bPollingHeld{false};
    CommandMailbox m_mailbox;
    // Held around every exchange with the board, so that it has one caller
    // at a time whichever thread calls.
    std::mutex m_boardMutex;
    // Wakes a poll thread that has no channel to poll.
    std::mutex m_pollWakeMutex;
    std::condition_variable m_pollWake;
    // The poll thread's own.
    ReportedChannels m_reported;
    std::mutex m_runCallerMutex;
    RunBoardCaller* m_pRunCaller = nullptr;
};

// The object through which the user interface drives the light source. A
// façade over the parts that do the work: the port watcher announces ports,
// the board poller owns the board and polls it on its own thread, carrying
// out operator commands from its mailbox between channels, and the
// reconnector gets a lost board back every two seconds.
#pragma once

#include "BoardPoller.h"
#include "PortWatcher.h"
#include "Reconnector.h"
#include "RunLeftovers.h"

#include <QString>
#include <QThread>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

class RunBoardCaller;

class HostControl : public QObject {
    Q_OBJECT
    // Connected to a board that answers: set by an explicit connect and a
    // reconnection, cleared by a disconnect and a loss.
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    // What the board in hand is and can do, the chosen type's while none is connected
    // (boardKindFacts).
    Q_PROPERTY(QVariantMap boardKind READ kindFacts NOTIFY boardKindChanged)
    // The pulse width's duty and period limits (pulseWidthFacts).
    Q_PROPERTY(QVariantMap pulseWidthLimits READ pulseWidthLimits CONSTANT)
public:
    explicit HostControl(QObject* parent = nullptr);
    // Halts polling, sets the control mode to 0, unloads the devices.
    ~HostControl() override;

    Q_INVOKABLE bool usartConnect(const QString& usart);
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
    // Empty for a port this user may open, else why not and what to do.
    Q_INVOKABLE QString portAccessHint(const QString& port) const;
    // Whether a disconnect and the end of this object switch every channel
    // off before the control mode is released; off unless set (the window
    // sets it from its own setting).
    Q_INVOKABLE void setAllOffOnRelease(bool enabled);

    // A step's intensity, at once on the caller's thread, so that a sequence
    // switches each channel on at its own intensity; only while polling is halted.
    bool lightValueCmd(int channel, double value);
    // Every channel on or off with one request, at once on the caller's thread.
    bool allChannelsPowerCmd(bool on);
    // Every channel's on/off state from one query, at once on the caller's
    // thread; empty when it fails.
    std::optional<std::string> switchStatesCmd();
    // Channels of the connected board, 0 before a connect.
    int channelCount() const { return m_poller.channelCount(); }

    bool connected() const { return m_connected; }
    QVariantMap kindFacts() const;
    QVariantMap pulseWidthLimits() const;

    // For a run's executor, at once on the caller's thread: switches a
    // channel off and closes its shutter on a board with shutters; and why
    // the board's last failed exchange failed.
    bool lightOffAndShutCmd(int channel);
    QString lastBoardFailure();
    // The channels a run left lit are switched off when the board is next
    // back (reconnected, or connected again on the same port), before
    // polling resumes.
    void keepRunLeftovers(const QList<int>& channels);
    // A run found the board lost: it is handled as polling's loss is.
    void boardLostDuringRun(const QString& cause);

    // A board that was connected and then lost is being reconnected.
    bool reconnecting() const { return m_reconnector.active(); }
    // The poll thread is reading the board.
    bool polling() const { return m_poller.running(); }
    // Polling passes begun so far: one numbered above it reads the board
    // after every command posted before this call.
    int startedPollPasses() const { return m_poller.startedPasses(); }
    const BoardPoller& poller() const { return m_poller; }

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
    // A run's switch that the board took, to the window as polling tells it.
    void reportSwitched(int channel, bool on, std::optional<double> percent)
    {
        m_poller.reportSwitched(channel, on, percent);
    }

signals:
    void serialGather(QString serial);
    void sigUpdateCurrentValue(int i, double cValue);
    void sigUpdatePowerState(int channel, bool State);
    void sigUpdateShutterState(int channel, bool State);
    // The board took a channel's pulse-width output on or off (LED board).
    void sigUpdatePulseState(int channel, bool on);
    void sigConnectFlag(QString port, bool State);
    // An explicit connect or disconnect succeeded, whoever asked for it, so
    // that the window shows a connection made by a script.
    void sigBoardConnected(QString port, int boardType);
    void sigBoardDisconnected();
    void sigBoardTypeChanged(int type);
    // A polling cycle read every channel; the channel signals say only what
    // changed, this says that the board was asked: the pass's number and the
    // channels it read after every command for them had gone out. Polling's
    // signals come on the GUI thread, a pass's in one batch, this one last.
    void sigPollCycleDone(int pass, QList<int> channelsRead);
    // An operator command for channel went out; accepted unless the board turned it down.
    void sigChannelCommandDone(int channel, bool accepted);
    void connectedChanged();
    // The board came back and the channels a lost run had left lit were
    // switched off.
    void sigRunLeftoversSwitchedOff(QList<int> channels);
    // Operator commands were dropped because the board was lost:
    // "未执行 N 条命令：板卡断开".
    void sigCommandsDropped(QString notice);
    void boardKindChanged();

private:
    // True, with the reason kept, while a sequence run holds the board.
    bool refusedDuringRun();
    // Halts polling, sets the control mode to 0 and unloads the devices.
    bool releaseBoard();
    void operatorCommandPosted();
    // At once on the caller's thread while polling is halted; stops at the
    // first failed switch, so a lost board costs one answer timeout.
    void switchEverythingOff();
    // Switches the LED board's pulse-width output of each channel off, at
    // once on the caller's thread, which is the board's one caller; stops at
    // the first that fails.
    void pulseOutputsOff(CBaseBoard& board, const std::vector<int>& channels);
    // A run's switch-offs: the outputs known to be on, of one channel or of
    // all (0).
    void pulseOutputsOnOff(CBaseBoard& board, int channel);
    // The all-off paths: every channel's output, whatever this connection
    // knows of it.
    std::vector<int> everyPulseWidthChannel() const;
    // Reconnects the lost board on its port; true when it is back.
    // Nothing when it is back, else why not.
    std::optional<QString> reconnectBoard();
    void onBoardBack(const QString& port);
    void onPollingEnded();
    // Says once, in the window and the log, that count commands were dropped.
    void sayCommandsDropped(std::size_t count);
    void setConnected(bool connected);
    // droppedCommands: the operator's commands the mailbox dropped at the loss.
    void boardLost(const std::string& cause, std::size_t droppedCommands);
    // The one switching a board gets before polling resumes on a board that
    // is back: the channels a lost run left lit. Gives those switched off.
    QList<int> switchOffWhatALostRunLeftLit(const QString& port);

    bool m_bSequenceStatus = false;
    bool m_bAllOffOnRelease = false;
    bool m_connected = false;
    QString m_portName;
    QString m_connectError;
    QThread m_pollThread;
    BoardPoller m_poller;
    PortWatcher m_portWatcher;
    Reconnector m_reconnector;
    RunLeftovers m_runLeftovers;
};

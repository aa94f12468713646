// Owns the board and is its one caller outside a run: a worker object on the
// poll thread that reads every channel in turn, carries out the operator's
// commands from the mailbox between channels, judges from failed exchanges
// whether the board is lost, and hands the board to a run and back.
#pragma once

#include "CommandMailbox.h"
#include "GuiBatch.h"
#include "LossJudge.h"
#include "ReportedChannels.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class CBaseBoard;
struct BoardKind;
class RunBoardCaller;

class BoardPoller : public QObject {
    Q_OBJECT
public:
    BoardPoller();
    ~BoardPoller() override;

    // The board, for the GUI thread while polling is halted.
    CBaseBoard* board() const { return m_pBoard.get(); }
    void replaceBoard(std::unique_ptr<CBaseBoard> board);
    // Calls call with the board (null without one) as its one caller.
    template <typename Call>
    auto withBoard(Call&& call)
    {
        std::lock_guard<std::mutex> lock(m_boardMutex);
        return call(m_pBoard.get());
    }

    // The board type chosen in the window, for the next connection; true when it changed.
    bool setBoardType(int type) { return m_type.exchange(type) != type; }
    int boardType() const { return m_type; }
    // What the board in hand is and can do; the chosen type's kind while there is none.
    const BoardKind* kind() const;
    void setChannelCount(int count) { m_chCount = count; }
    int channelCount() const { return m_chCount; }
    // Devices loaded and answering; polling runs only then.
    void setConnected(bool connected) { m_bConnected = connected; }
    bool connected() const { return m_bConnected; }

    // Set by the poll thread when the board stops answering; read by the GUI
    // thread only after polling ended.
    bool portBroken() const { return m_bPortBroken; }
    void clearBreak() { m_bPortBroken = false; }
    // What went wrong in the exchange that lost the board.
    const std::string& lostCause() const { return m_lostCause; }
    // How many operator commands were waiting when the board was found
    // lost; the mailbox drops them and every later one until it reopens.
    std::size_t droppedAtLoss() const { return m_droppedAtLoss; }

    // Halts polling and waits for the read under way.
    void halt();
    // Starts polling when connected and not held by a run.
    void resume();
    bool running() const;

    // A run holds polling until it lets go; meanwhile no polling starts.
    void hold();
    void letGo();
    bool held() const { return m_bPollingHeld; }

    CommandMailbox& mailbox() { return m_mailbox; }
    // Wakes whoever carries out the mailbox's commands.
    void commandPosted();
    // Not owned; null gives the operator's commands back to polling.
    void setRunBoardCaller(RunBoardCaller* caller);
    // Carries out the first waiting operator command on the caller's thread
    // and reports the channel as the board then reads; false when none waits.
    bool carryOutWaitingCommand();
    // A run's switch that the board took, told the way polling tells a
    // reading: the switch state, and the intensity when one was written. On
    // the GUI thread.
    void reportSwitched(int channel, bool on, std::optional<double> percent);
    // Polling passes begun so far, counted before a pass carries out the
    // commands waiting: a pass numbered above the count read after a
    // command posted before it was read here.
    int startedPasses() const { return m_startedPasses; }

signals:
    void sigUpdateCurrentValue(int i, double cValue);
    void sigUpdatePowerState(int channel, bool State);
    void sigUpdateShutterState(int channel, bool State);
    // The board took a channel's pulse-width output on or off.
    void sigUpdatePulseState(int channel, bool on);
    // A polling pass that read every channel: its number, and the channels
    // it read after every command for them had gone out (their panels heard
    // what changed). Emitted after the pass's reports.
    void sigPollCycleDone(int pass, QList<int> channelsRead);
    // An operator command for channel went out; accepted unless the board turned it down.
    void sigChannelCommandDone(int channel, bool accepted);
    void pollingStarted();
    // A polling pass ended, by a halt or because the board was lost.
    void pollingEnded();

private:
    void pollUntilHalted();
    void runWaitingCommands();
    // One polling pass; false when there is no channel to poll.
    bool pollChannels();
    // Reads every channel and tells the window what changed; ends early at
    // a halt or a failed exchange.
    void readPass(int pass, const BoardKind& kind);
    // Sleeps until an operator command waits or polling is halted.
    void waitForCommand();
    void wake();
    // One exchange under the board lock, judged for a lost board; false
    // when it failed, which ends the cycle.
    bool exchange(const std::function<bool(CBaseBoard&)>& call);
    void noteFailure(const std::string& cause);
    // One all-channel states query, after the commands waiting.
    std::optional<std::string> readStates(std::optional<std::string> (CBaseBoard::*read)());
    static std::optional<bool> channelState(const std::string& states, int channel);
    // Carries the command out and tells, in the batch under way, whether the
    // board took it, and a pulse-width output it took.
    void carryOutAndTell(const HostCommand& command);
    // Tells the window the given parts of a channel's reading, at once.
    void report(int channel, const ChannelReading& reading, const ChangedParts& parts);
    // The same from a board thread, in the batch the GUI thread gets at the
    // end of the pass or command.
    void reportLater(int channel, const ChannelReading& reading, const ChangedParts& parts);

    std::unique_ptr<CBaseBoard> m_pBoard;
    // Held around every exchange with the board, so that it has one caller
    // at a time whichever thread calls.
    std::mutex m_boardMutex;
    std::atomic<int> m_type{0};
    // The kind of m_pBoard, readable without the board lock.
    std::atomic<const BoardKind*> m_boardKind{nullptr};
    int m_chCount = 0;
    bool m_bPortBroken = false;
    std::string m_lostCause;
    std::atomic<std::size_t> m_droppedAtLoss{0};
    // The poll thread's alone while it runs.
    LossJudge m_lossJudge;
    // A halt asked for by the GUI thread; polling ends at the next channel.
    std::atomic<bool> m_bStop{true};
    std::atomic<bool> m_bConnected{false};
    // Raised by hold until letGo, so that a reconnection during a run does
    // not give the board a second caller.
    std::atomic<bool> m_bPollingHeld{false};
    CommandMailbox m_mailbox;
    // Wakes a poll thread that has no channel to poll.
    std::mutex m_pollWakeMutex;
    std::condition_variable m_pollWake;
    // From resume until the polling pass it started has ended.
    mutable std::mutex m_runningMutex;
    std::condition_variable m_runningEnded;
    bool m_running = false;
    std::atomic<int> m_startedPasses{0};
    // The poll thread's own.
    ReportedChannels m_reported;
    std::set<int> m_commandedInCycle;
    int m_channelsRead = 0;
    std::mutex m_runCallerMutex;
    RunBoardCaller* m_pRunCaller = nullptr;
    // What the board's caller has to tell the window, one batch per pass or
    // command. On the GUI thread (no parent, so it stays there when the
    // poller moves).
    GuiBatch m_reports;
};

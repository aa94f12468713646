#pragma once

#include "KnownChannels.h"
#include "LightCmd.h"
#include "RunBoardWatch.h"
#include "RunEnd.h"
#include "RunLateness.h"

#include "GuiBatch.h"
#include "RunBoardCaller.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class HostControl;

// The command executor of a sequence run, the board's one caller while the
// run lasts: carries out the light commands handed to it, one at a time, in
// the order they came, and between them the operator's commands waiting in
// the host control object. It sleeps until there is work, and while the run
// waits it reads the lit channels' states (RunBoardWatch). Its loop ends at
// the run's last end marker, at a stop, at the first switch the board did
// not carry out, or when the board is lost; at a stop or a failed switch it
// switches off what the run left on.
class cmdProcessThread : public QThread, public RunBoardCaller {
    Q_OBJECT
public:
    explicit cmdProcessThread(QObject* parent = nullptr);

    // Not owned; the loop needs one, so set it before the first run.
    void setDeviceControl(HostControl* deviceControl);
    // On the GUI thread: what the run tells the window reaches it at most
    // once per spacing (GuiBatch).
    void setReportSpacing(std::chrono::milliseconds spacing) { m_reports.setSpacing(spacing); }
    // Starts a run's loop; what an earlier run left queued is dropped.
    void startRun();
    // Ends the loop: queued commands are dropped, and every channel that the
    // run switched on and has not switched off is switched off.
    void stopRun();
    // Queues a command; it goes out as soon as those before it have.
    void addCmd(const LightCmd& cmd);
    // Queues commands due together at once, so that they go out as one.
    void addCmds(const std::vector<LightCmd>& cmds);
    enum class Drain { Stopped, WasDone, Waited };
    // Returns once every queued command due before dueBefore has been
    // carried out, or Stopped when the run was stopped first.
    Drain waitUntilCarriedOut(std::chrono::steady_clock::time_point dueBefore);
    // How the loop ended, read once the thread has ended: completed (also
    // for a stop, which only the engine tells apart), at a failed switch or
    // with the board lost, and what its end switched off.
    RunEnd runEnd() const;
    // The channels the run had lit and did not get switched off.
    QList<int> leftLit() const;

    void operatorCommandWaiting() override;
    // On the GUI thread: what the run told the window and the log and the GUI
    // thread has not heard yet, at once.
    void deliverReports();

signals:
    void sigSendLog(QString log);
    // The end marker of a sequence was reached: its switches have gone out.
    // On the GUI thread, after what the run told of the sequence.
    void sigSequenceDone(int nextSeqIndex);
    // A planned switch, step `step` of sequence `sequence` of the run, was
    // carried out (or failed, with the cause) `latenessMs` after it was due.
    void sigSwitchReported(int sequence, int step, bool on, double latenessMs, bool carriedOut,
                           QString cause);

public slots:
    // A command due now, from any thread.
    void slotAddCmd(bool bOpen, bool bFinished, int channel, float lightValue);

protected:
    void run() override;

private:
    enum class Work { Stop, OperatorCommand, RunCommand, Probe };
    void runCommands();
    Work waitForWork(std::vector<LightCmd>& cmds);
    void commandDone();
    bool carryOut(const std::vector<LightCmd>& cmds);
    void writeAhead(const LightCmd& cmd);
    // Every channel's switch state from the board; a channel that differs
    // from what the run knows is told to the window.
    void readBack();
    // The step's intensity unless the board holds it already.
    bool writeIntensity(const LightCmd& cmd);
    bool switchOn(const LightCmd& cmd, double latenessMs);
    bool switchOff(const LightCmd& cmd, const QString& suffix, double latenessMs);
    bool switchAll(const std::vector<LightCmd>& cmds);
    // The panels hear of a switch that went out.
    void reportSwitched(const LightCmd& cmd);
    void sendLog(const QString& line);
    void endSequence(const LightCmd& marker);
    // A switch of the run failed: the run ends, with the board lost when
    // the loss rule says so. Gives false.
    bool noteFailure(int channel, bool switchingOn);
    // The run's end switches the channel off: the run lit it, or a switch-on
    // went out whose answer did not come back as it should.
    void countAsLit(int channel);
    // False when the board was found lost.
    bool probeBoard();
    void switchOffWhatIsLit();
    void forgetLit(int channel);
    // The planned offset and the lateness of a planned switch, recorded.
    static double latenessMs(const LightCmd& cmd);
    QString plannedSuffix(const LightCmd& cmd, double latenessMs);
    // A planned switch's outcome, for the run's timeline.
    void reportSwitch(const LightCmd& cmd, double latenessMs, bool carriedOut);

    std::atomic<HostControl*> m_pDeviceControl{nullptr};
    GuiBatch m_reports;

    std::mutex m_mutex; // guards the six members below
    std::condition_variable m_wake;
    std::deque<LightCmd> m_cmdQueue;
    // Counts hand-overs, so that a wait for a later command hears of an earlier one.
    unsigned long m_handedOver = 0;
    bool m_bStop = true;
    bool m_bOperatorWaiting = false;
    // The command under way, if any, was due then.
    bool m_bBusy = false;
    std::chrono::steady_clock::time_point m_busyDueAt{};

    // The loop's own; only its thread touches them, and others only after
    // it has ended.
    RunEnd m_end;
    QList<int> m_leftLit;
    // The channel whose switch failed, which the end does not try again.
    int m_failedChannel = 0;
    RunBoardWatch m_watch;
    bool m_bOperatorWent = false;
    std::vector<int> m_litChannels;
    KnownChannels m_known;
    RunLateness m_lateness;
    int m_stepsDone = 0;
};

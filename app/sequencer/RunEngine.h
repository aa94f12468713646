#pragma once

#include "RunCheck.h"
#include "RunEnd.h"
#include "SeqChannelItem.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class HostControl;
class LoggerMode;
class SequenceRunModel;
class SequenceEditorStore;
class cmdProcessThread;

// The engine that runs the stored sequences one after the other. A run is
// one timeline: the object's own thread waits until each switch is due and
// hands it to the command executor, the board's one caller during the run;
// each sequence starts when the one before it was planned to end. The GUI
// thread only hears about the run. A run works on a copy of the store taken
// when it starts, so edits during a run are safe and take effect at the next
// start.
class RunEngine : public QThread {
    Q_OBJECT
public:
    // Runs what store holds at each start.
    explicit RunEngine(const SequenceEditorStore& store, QObject* parent = nullptr);
    ~RunEngine() override;

    // Wired by whoever owns the objects; not owned.
    void setDeviceControl(HostControl* deviceControl);
    void setSequenceRunModel(SequenceRunModel* runModel);
    void setLogMode(LoggerMode* logMode);
    // The window's frame interval: what the run tells the window reaches it
    // at most once a frame. 0, the default, tells it at once.
    void setReportSpacing(std::chrono::milliseconds spacing);
    // Refused while a run is active, and before anything is sent when the
    // run can't be carried out (startRefusal); false then.
    bool sequenceStart();
    // Why a start now would be refused: no board, a used step the board
    // can't carry out, nothing to switch; empty when it would start.
    QString startRefusal() const;
    // Why the editor marks a step (RunCheck.h), for the connected board;
    // empty when nothing is wrong with it.
    QString stepProblem(int channel, double value, qint64 runTimeMs, qint64 waitTimeMs) const;
    void setLoopRun(bool loop);
    // Channels that the run switched on and not yet off are switched off.
    void sequenceStop();
    // Stops a run and returns only when its threads have ended and its end
    // has been carried out, so that the objects the run calls may go right
    // after; nothing of the run stays queued. Does nothing while idle.
    void sequenceStopAndWait();

    // Stops a run as sequenceStop does, then switches every channel of the
    // board off (HostControl::allChannelsOff).
    void switchAllOff();

    // Milliseconds since the running pass over the sequences started, on the
    // run's own clock; below 0 when no run is going.
    double passElapsedMs() const;

signals:
    void sigCurrentSeqIndex(int index);
    void sigSetRunningState(bool state);
    void sigUpdateProgress(int value);
    // Queues a light command due now with the executor, from any thread;
    // the engine hands its own commands over without it.
    void sigAddCmd(bool bOpen, bool bFinished, int channel, float lightValue);
    // Once for every end of a run, and for a start that was refused (not
    // for one refused because a run is active: that run has not ended).
    void sigRunEnded(RunEnd end);
    // What the window's message line says of the run until the next run or
    // connect: how it failed, or the leftovers of a lost run switched off;
    // empty at a start.
    void sigRunMessage(QString text);
    // A planned switch of the run went out (or failed, with its cause); the
    // sequence is its index in the run, the step its index in the sequence.
    void sigSwitchReported(int sequence, int step, bool on, double latenessMs, bool carriedOut,
                           QString cause);

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    // The timing thread's waits; false when the run was stopped first.
    bool waitUntil(Clock::time_point dueAt);
    bool waitUntilPassShown(int pass);
    bool handOverSequence(int index, Clock::time_point& sequenceStart);

    void announceSequence(int index);
    // The end of the sequence the window last heard of.
    void announceSequenceEnd();
    void onSequenceDone(int nextIndex);
    void onCmdProcessFinished();
    void stopTiming();
    void stopRun(RunEndReason reason);
    void endRun(int progress, const RunEnd& end, const QList<int>& leftLit);
    // Tells of an end in the run log and, where it failed, the message line.
    void tellRunEnd(const RunEnd& end, const QList<int>& leftLit);
    void tellRunMessage(const QString& text);
    RunBoard runBoard() const;

    const SequenceEditorStore& m_store;
    // What the running threads read: the store as it was at the start.
    SequenceList m_runSeqs;

    // The sequence the window last heard of.
    int m_nCurSeqIndex = 0;
    std::atomic<bool> m_bLoopRun{false};
    bool m_bStopRequested = true;
    // Why a stop was asked for: the operator's stop or all off.
    RunEndReason m_stopReason = RunEndReason::Stopped;
    bool m_bRunActive = false;
    // Set at the start, before the timing thread runs.
    Clock::time_point m_runStartedAt{};
    int m_runChannelCount = 0;
    // When the running pass started, in the clock's ticks; below 0 with no run.
    std::atomic<Clock::rep> m_passStartTicks{-1};

    std::mutex m_timingMutex; // guards the two members below
    std::condition_variable m_timingWake;
    bool m_bRunning = false;
    // Loop passes whose start the window has heard of.
    int m_passesShown = 0;

    std::unique_ptr<cmdProcessThread> m_pCmdThread;

    LoggerMode* m_pLogMode = nullptr;
    HostControl* m_pDeviceControl = nullptr;
    QMetaObject::Connection m_runModelConnection;
    QMetaObject::Connection m_logModeConnection;
    QMetaObject::Connection m_leftoversConnection;
};

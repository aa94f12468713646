#pragma once

#include "RunCheck.h"
#include "RunEnd.h"
#include "SeqChannelItem.h"
#include "SequenceStore.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class HostControl;
class LoggerMode;
class SequenceRunModel;
class cmdProcessThread;

// The sequence store with its file, and the engine that runs the stored
// sequences one after the other. A run is one timeline: the object's own
// thread waits until each switch is due and hands it to the command
// executor, the board's one caller during the run; each sequence starts when
// the one before it was planned to end. The GUI thread only hears about the
// run. A run works on a copy of the store taken when it starts, so edits
// during a run are safe and take effect at the next start.
class sequenceThread : public QThread {
    Q_OBJECT
public:
    explicit sequenceThread(QObject* parent = nullptr);
    ~sequenceThread() override;

    // Without a run-line model the step is kept and its name is not listed.
    Q_INVOKABLE void addChannelSeq(QString seqName, int channel, bool bUse, float value,
                                   int runTime, int waitTime);
    Q_INVOKABLE void clearChannelSeq();
    Q_INVOKABLE void addSeq();
    Q_INVOKABLE void clearSeq();
    Q_INVOKABLE bool writeSequenceFile(QString fileName);
    // Appends the file's sequences to the store.
    Q_INVOKABLE void readSequenceFile(QString filePath);
    // Replaces the store with the file's sequences; a file that can't be
    // read leaves the store as it was and gives false.
    Q_INVOKABLE bool importSequenceFile(QString filePath);
    // Why the last file operation that failed did, for the operator.
    Q_INVOKABLE QString lastFileError() const;
    // What the operator should know of the last file read that succeeded,
    // such as values that took their defaults; empty when nothing.
    Q_INVOKABLE QString lastFileNotice() const;
    Q_INVOKABLE int getSequenceCount();
    Q_INVOKABLE int getChannelCount();
    // Steps of sequence index, so that each sequence of a file can be shown
    // whole; 0 for an invalid index.
    Q_INVOKABLE int getSeqChannelCount(int index);
    // The per-step getters look the step up by channel number, not position.
    Q_INVOKABLE bool getSeqChannelIsUse(int index, int channel);
    Q_INVOKABLE QString getSeqName(int index, int channel);
    Q_INVOKABLE float getChannelValue(int index, int channel);
    Q_INVOKABLE int getChannelWaitTime(int index, int channel);
    Q_INVOKABLE int getChannelRunTime(int index, int channel);

    // Wired by whoever owns the objects; not owned.
    void setDeviceControl(HostControl* deviceControl);
    void setSequenceRunModel(SequenceRunModel* runModel);
    void setLogMode(LoggerMode* logMode);
    // Refused while a run is active, and before anything is sent when the
    // run can't be carried out (startRefusal); false then.
    Q_INVOKABLE bool sequenceStart();
    // Why a start now would be refused: no board, a used step the board
    // can't carry out, nothing to switch; empty when it would start.
    Q_INVOKABLE QString startRefusal() const;
    // Why the editor marks a step (RunCheck.h), for the connected board;
    // empty when nothing is wrong with it.
    Q_INVOKABLE QString stepProblem(int channel, double value, qint64 runTimeMs,
                                    qint64 waitTimeMs) const;
    Q_INVOKABLE void setLoopRun(bool loop);
    // Channels that the run switched on and not yet off are switched off.
    Q_INVOKABLE void sequenceStop();
    // Stops a run and returns only when its threads have ended and its end
    // has been carried out, so that the objects the run calls may go right
    // after; nothing of the run stays queued. Does nothing while idle.
    Q_INVOKABLE void sequenceStopAndWait();

    // Steps with sub-second times: addChannelSeq with the times in
    // milliseconds, and the step's times in milliseconds (getChannelWaitTime
    // and getChannelRunTime give them in whole seconds, rounded down).
    Q_INVOKABLE void addChannelSeqMs(QString seqName, int channel, bool bUse, float value,
                                     qint64 runTimeMs, qint64 waitTimeMs);
    Q_INVOKABLE qint64 getChannelWaitTimeMs(int index, int channel);
    Q_INVOKABLE qint64 getChannelRunTimeMs(int index, int channel);

    // Every sequence of the store at once, as JSON text in the shape the
    // editor lists them (EditorSequences.h): an import shows thousands of
    // sequences in one pass.
    Q_INVOKABLE QString getSequencesForEditor() const;

    // Stops a run as sequenceStop does, then switches every channel of the
    // board off (HostControl::allChannelsOff).
    Q_INVOKABLE void switchAllOff();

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

protected:
    void run() override;

private:
    enum class FileLoad { Append, Replace };
    bool loadSequenceFile(const QString& filePath, FileLoad load);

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

    SequenceStore m_store;
    QString m_lastFileError;
    QString m_lastFileNotice;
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

    std::mutex m_timingMutex; // guards the two members below
    std::condition_variable m_timingWake;
    bool m_bRunning = false;
    // Loop passes whose start the window has heard of.
    int m_passesShown = 0;

    std::unique_ptr<cmdProcessThread> m_pCmdThread;

    SequenceRunModel* m_pSeqRunModel = nullptr;
    LoggerMode* m_pLogMode = nullptr;
    HostControl* m_pDeviceControl = nullptr;
    QMetaObject::Connection m_runModelConnection;
    QMetaObject::Connection m_logModeConnection;
    QMetaObject::Connection m_leftoversConnection;
};

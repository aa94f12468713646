// The object that the window knows as SequenceThread: the editor's store of
// sequences (SequenceEditorStore, whose invokables it offers as its own) and
// the run engine that runs them (RunEngine), behind one set of names.
#pragma once

#include "RunEngine.h"
#include "SequenceEditorStore.h"

class sequenceThread : public SequenceEditorStore {
    Q_OBJECT
public:
    explicit sequenceThread(QObject* parent = nullptr);

    // Wired by whoever owns the objects; not owned.
    void setDeviceControl(HostControl* deviceControl);
    void setSequenceRunModel(SequenceRunModel* runModel);
    void setLogMode(LoggerMode* logMode);

    // As the run engine's own (RunEngine.h).
    Q_INVOKABLE bool sequenceStart();
    Q_INVOKABLE QString startRefusal() const;
    Q_INVOKABLE QString stepProblem(int channel, double value, qint64 runTimeMs,
                                    qint64 waitTimeMs) const;
    Q_INVOKABLE void setLoopRun(bool loop);
    Q_INVOKABLE void sequenceStop();
    Q_INVOKABLE void sequenceStopAndWait();
    Q_INVOKABLE void switchAllOff();
    Q_INVOKABLE double passElapsedMs() const;

    RunEngine& runEngine() { return m_engine; }

signals:
    // The run engine's, on the thread it emits them.
    void sigCurrentSeqIndex(int index);
    void sigSetRunningState(bool state);
    void sigUpdateProgress(int value);
    // Goes to the run engine at once, from any thread.
    void sigAddCmd(bool bOpen, bool bFinished, int channel, float lightValue);
    void sigRunEnded(RunEnd end);
    void sigRunMessage(QString text);
    void sigSwitchReported(int sequence, int step, bool on, double latenessMs, bool carriedOut,
                           QString cause);

private:
    RunEngine m_engine;
};

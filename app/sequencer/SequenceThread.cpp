/*
 * Puts the run engine behind this object's own names: the methods hand their calls to the engine
 * it owns, and the engine's signals are emitted again from here. Only sigAddCmd runs the other
 * way, from this object into the engine.
 */
#include "SequenceThread.h"

// The base is constructed before m_engine, so the engine receives a reference to a finished
// SequenceEditorStore.
sequenceThread::sequenceThread(QObject* parent) : SequenceEditorStore(parent), m_engine(*this)
{
    // Direct: the engine's signals and a command added keep their thread.
    connect(&m_engine, &RunEngine::sigCurrentSeqIndex, this, &sequenceThread::sigCurrentSeqIndex,
            Qt::DirectConnection);
    // A queued connection would hold the signal back until this object's thread returned to its
    // event loop.
    connect(&m_engine, &RunEngine::sigSetRunningState, this, &sequenceThread::sigSetRunningState,
            Qt::DirectConnection);
    connect(&m_engine, &RunEngine::sigUpdateProgress, this, &sequenceThread::sigUpdateProgress,
            Qt::DirectConnection);
    connect(&m_engine, &RunEngine::sigRunEnded, this, &sequenceThread::sigRunEnded,
            Qt::DirectConnection);
    connect(&m_engine, &RunEngine::sigRunMessage, this, &sequenceThread::sigRunMessage,
            Qt::DirectConnection);
    connect(&m_engine, &RunEngine::sigSwitchReported, this, &sequenceThread::sigSwitchReported,
            Qt::DirectConnection);
    // The command has reached the engine by the time the emit of sigAddCmd returns.
    connect(this, &sequenceThread::sigAddCmd, &m_engine, &RunEngine::sigAddCmd,
            Qt::DirectConnection);
}

void sequenceThread::setDeviceControl(HostControl* deviceControl)
{
    m_engine.setDeviceControl(deviceControl);
}

void sequenceThread::setSequenceRunModel(SequenceRunModel* runModel)
{
    // Qualified on purpose: the plain name would call this function again without end. The store
    // needs the model as well as the engine, since addChannelSeqMs() lists names in it.
    SequenceEditorStore::setSequenceRunModel(runModel);
    m_engine.setSequenceRunModel(runModel);
}

void sequenceThread::setLogMode(LoggerMode* logMode)
{
    m_engine.setLogMode(logMode);
}

bool sequenceThread::sequenceStart()
{
    return m_engine.sequenceStart();
}

QString sequenceThread::startRefusal() const
{
    return m_engine.startRefusal();
}

QString sequenceThread::stepProblem(int channel, double value, qint64 runTimeMs,
                                    qint64 waitTimeMs) const
{
    return m_engine.stepProblem(channel, value, runTimeMs, waitTimeMs);
}

void sequenceThread::setLoopRun(bool loop)
{
    m_engine.setLoopRun(loop);
}

void sequenceThread::sequenceStop()
{
    m_engine.sequenceStop();
}

void sequenceThread::sequenceStopAndWait()
{
    m_engine.sequenceStopAndWait();
}

double sequenceThread::passElapsedMs() const
{
    return m_engine.passElapsedMs();
}

void sequenceThread::switchAllOff()
{
    m_engine.switchAllOff();
}

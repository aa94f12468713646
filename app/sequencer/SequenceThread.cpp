#include "SequenceThread.h"

#include "CmdProcessThread.h"
#include "RunTimeStamp.h"
#include "SequenceRunModel.h"
#include "StepTiming.h"
#include "WaitSeqThread.h"

#include "HostControl.h"
#include "LoggerMode.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Steps that take no part count as already switched on and off.
void resetRunFlags(SeqChannelList& steps)
{
    for (SeqChannelItem& step : steps) {
        step.bFinished = !step.bUse;
        step.bStarted = !step.bUse;
    }
}

void logStore(const SequenceList& sequences)
{
    for (const SeqChannelList& steps : sequences) {
        if (!steps.isEmpty())
            qDebug() << "seq Name =" << steps.first().seqName;
        for (const SeqChannelItem& step : steps) {
            qDebug() << "channal " << step.channel;
            qDebug() << "runTime " << step.runTimeMs / double(MsPerSecond);
            qDebug() << "waitTime " << step.waitTimeMs / double(MsPerSecond);
            qDebug() << "light value " << step.value;
        }
    }
}

void logSequenceEdge(const SeqChannelList& steps, const char* edge)
{
    if (!steps.isEmpty())
        qDebug() << runTimeStamp() << steps.first().seqName << edge;
}

} // namespace

sequenceThread::sequenceThread(QObject* parent)
    : QThread(parent),
      m_pWaitThread(std::make_unique<waitSeqThread>()),
      m_pCmdThread(std::make_unique<cmdProcessThread>())
{
    connect(this, &QThread::finished, this, [] { qDebug() << "...Run Thread finished"; });
    // Queued: the executor's thread emits it, and the end-of-run logic belongs
    // to the GUI thread.
    connect(m_pCmdThread.get(), &QThread::finished, this, &sequenceThread::onCmdProcessFinished,
            Qt::QueuedConnection);
    connect(this, &sequenceThread::sigAddCmd, m_pCmdThread.get(), &cmdProcessThread::slotAddCmd);
    connect(m_pWaitThread.get(), &waitSeqThread::sigAddCmd, m_pCmdThread.get(),
            &cmdProcessThread::slotAddCmd);
    connect(m_pWaitThread.get(), &QThread::finished, this,
            [] { qDebug() << "...wait Thread finished"; });
}

sequenceThread::~sequenceThread()
{
    // Every loop ends before anything is deleted, so no thread emits into
    // an object that is already gone.
    m_pCmdThread->stopRun();
    m_pWaitThread->stopRun();
    m_bRunning = false;
    m_pCmdThread->wait();
    m_pCmdThread->quit();
    m_pWaitThread->wait();
    wait();
    m_pCmdThread.reset();
    m_pWaitThread.reset();
}

void sequenceThread::setDeviceControlPtr(qlonglong ptr)
{
    m_pDeviceControl = reinterpret_cast<HostControl*>(ptr);
    if (m_pDeviceControl)
        m_pCmdThread->setDeviceControl(m_pDeviceControl);
}

void sequenceThread::setSequenceRunModel(qlonglong ptr)
{
    disconnect(m_runModelConnection);
    m_pSeqRunModel = reinterpret_cast<SequenceRunModel*>(ptr);
    if (m_pSeqRunModel)
        m_runModelConnection = connect(this, &sequenceThread::sigCurrentSeqIndex, m_pSeqRunModel,
                                       &SequenceRunModel::sigSetCurrentIndex);
}

void sequenceThread::setLogModePtr(qlonglong ptr)
{
    disconnect(m_logModeConnection);
    m_pLogMode = reinterpret_cast<LoggerMode*>(ptr);
    if (m_pLogMode)
        m_logModeConnection = connect(m_pCmdThread.get(), &cmdProcessThread::sigSendLog, m_pLogMode,
                                      &LoggerMode::slotRefreshLog);
}

void sequenceThread::sequenceStart()
{
    if (m_store.sequences().isEmpty())
        return;
    if (m_bRunActive) {
        qWarning() << "sequenceStart: a run is active, not started again";
        return;
    }
    if (!m_pDeviceControl) {
        qWarning() << "sequenceStart: no host control object set, run not started";
        return;
    }
    m_pCmdThread->clearQueue();
    m_bRunActive = true;
    beginRun();
}

void sequenceThread::setLoopRun(bool loop)
{
    m_bLoopRun = loop;
    qDebug() << "LoopRun =" << loop;
}

void sequenceThread::sequenceStop()
{
    m_bAllSeqFinished = true;
    m_bStopRequested = true;
    m_pWaitThread->stopRun();
    m_bRunning = false;
    m_pCmdThread->stopRun();
}

void sequenceThread::sequenceStopAndWait()
{
    if (!m_bRunActive)
        return;
    sequenceStop();
    m_pCmdThread->wait();
    joinSequenceThreads();
    // The executor's end is already posted; it is carried out here instead,
    // so that it can't reach a host control object that has gone meanwhile.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    onCmdProcessFinished();
}

void sequenceThread::run()
{
    // A switch-off waits for its switch-on: with an on-time of 0 both are
    // due together, and the switch-on must not queue up behind the
    // switch-off or the end marker and leave the channel on.
    const bool allSwitchedOff = fireStepsWhenDue(
        m_bRunning, m_runSeqs[m_nCurSeqIndex], &SeqChannelItem::bFinished, switchOffDueMs,
        [this](int index) { return m_pWaitThread->hasSwitchedOn(index); },
        [this](int, const SeqChannelItem& step) {
            emit sigAddCmd(false, false, step.channel, step.value);
        });
    if (allSwitchedOff)
        emit sigAddCmd(false, true, 0, 0.0f);
    m_bRunning = false;
}

void sequenceThread::beginRun()
{
    m_runSeqs = m_store.sequences();
    logStore(m_runSeqs);
    m_nCurSeqIndex = 0;
    m_bAllSeqFinished = false;
    m_bStopRequested = false;
    prepareSequence(0);
    emit sigCurrentSeqIndex(0);
    emit sigUpdateProgress(0);
    // Also when the worker is not running: the hold keeps a reconnection
    // during the run from giving the board a second caller.
    if (m_pDeviceControl)
        m_pDeviceControl->stopPolling();
    startSequenceThreads();
}

void sequenceThread::prepareSequence(int index)
{
    SeqChannelList& steps = m_runSeqs[index];
    resetRunFlags(steps);
    logSequenceEdge(steps, "start");
    m_pWaitThread->setSteps(steps);
}

void sequenceThread::startSequenceThreads()
{
    // Said here rather than from the loop, so that the view can never see
    // it after the "false" of a sequence that was stopped at once.
    emit sigSetRunningState(true);
    m_pCmdThread->startRun();
    m_pWaitThread->startRun();
    m_bRunning = true;
    start(QThread::InheritPriority);
}

void sequenceThread::joinSequenceThreads()
{
    // Both loops have really ended before they are started again; after a
    // stop the wait thread may still be polling.
    m_pWaitThread->stopRun();
    m_pWaitThread->wait();
    wait();
}

void sequenceThread::onCmdProcessFinished()
{
    // A switch the board did not carry out ends the run as a stop does, so
    // that polling resumes and finds out whether the board is still there.
    if (m_pCmdThread->switchFailed())
        sequenceStop();
    joinSequenceThreads();
    emit sigSetRunningState(false);
    qDebug() << "...cmd process Thread finished";
    logSequenceEdge(m_runSeqs.at(m_nCurSeqIndex), "end");

    ++m_nCurSeqIndex;
    if (m_nCurSeqIndex >= m_runSeqs.size()) {
        m_bAllSeqFinished = true;
        qDebug() << "..m_bAllSeqFinished";
    }

    if (m_bStopRequested) {
        qDebug() << "....stop" << m_nCurSeqIndex;
        endRun(0);
    } else if (!m_bAllSeqFinished) {
        prepareSequence(m_nCurSeqIndex);
        emit sigCurrentSeqIndex(m_nCurSeqIndex);
        const double fraction = double(m_nCurSeqIndex) / double(m_runSeqs.size());
        emit sigUpdateProgress(int(fraction * 100));
        qDebug() << "proValue =" << fraction;
        startSequenceThreads();
    } else if (m_bLoopRun && !m_store.sequences().isEmpty()) {
        beginRun();
    } else {
        qDebug() << "...finished.stop" << m_nCurSeqIndex;
        endRun(100);
    }
}

void sequenceThread::endRun(int progress)
{
    emit sigCurrentSeqIndex(-1);
    emit sigUpdateProgress(progress);
    // Resumes polling only where a board is connected.
    if (m_pDeviceControl)
        m_pDeviceControl->startPolling();
    m_bRunActive = false;
}

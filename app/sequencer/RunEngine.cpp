#include "RunEngine.h"

#include "CmdProcessThread.h"
#include "RunLogText.h"
#include "RunPlan.h"
#include "RunReadBack.h"
#include "RunStaging.h"
#include "RunTimeStamp.h"
#include "SequenceEditorStore.h"
#include "SequenceRunModel.h"

#include "HostControl.h"
#include "LogCategories.h"
#include "LoggerMode.h"
#include "ThreadPriority.h"

#include <QCoreApplication>

namespace {

const qint64 HandOverLeadMs = 2;

void logStore(const SequenceList& sequences)
{
    for (const SeqChannelList& steps : sequences) {
        if (!steps.isEmpty())
            qCDebug(lucivoSequencer) << "seq Name =" << steps.first().seqName;
        for (const SeqChannelItem& step : steps) {
            qCDebug(lucivoSequencer) << "channal " << step.channel;
            qCDebug(lucivoSequencer) << "runTime " << step.runTimeMs / double(MsPerSecond);
            qCDebug(lucivoSequencer) << "waitTime " << step.waitTimeMs / double(MsPerSecond);
            qCDebug(lucivoSequencer) << "light value " << step.value;
        }
    }
}

void logSequenceEdge(const SeqChannelList& steps, const char* edge)
{
    if (!steps.isEmpty())
        qCDebug(lucivoSequencer) << runTimeStamp() << steps.first().seqName << edge;
}

QString sequenceName(const SeqChannelList& steps)
{
    return steps.isEmpty() ? QString() : steps.first().seqName;
}

} // namespace

RunEngine::RunEngine(const SequenceEditorStore& store, QObject* parent)
    : QThread(parent),
      m_store(store),
      m_pCmdThread(std::make_unique<cmdProcessThread>())
{
    qRegisterMetaType<RunEnd>();
    connect(this, &QThread::finished, this,
            [] { qCDebug(lucivoSequencer) << "run thread finished"; });
    // Queued: the window hears of the run after the fact, and the run never
    // waits for the window. sequenceStopAndWait removes what is still posted.
    connect(m_pCmdThread.get(), &QThread::finished, this, &RunEngine::onCmdProcessFinished,
            Qt::QueuedConnection);
    // The executor's reports reach this thread already.
    connect(m_pCmdThread.get(), &cmdProcessThread::sigSwitchReported, this,
            &RunEngine::sigSwitchReported);
    // Among the executor's reports, in their order.
    connect(m_pCmdThread.get(), &cmdProcessThread::sigSequenceDone, this,
            &RunEngine::onSequenceDone);
    // Direct: a command added from any thread is queued at once.
    connect(this, &RunEngine::sigAddCmd, m_pCmdThread.get(), &cmdProcessThread::slotAddCmd,
            Qt::DirectConnection);
}

RunEngine::~RunEngine()
{
    // Both loops end before anything is deleted, so no thread calls into an
    // object that is already gone.
    stopTiming();
    m_pCmdThread->stopRun();
    m_pCmdThread->wait();
    wait();
    // A run that never ended still has its executor named as the board's
    // caller; the window ends its run first, so the host is there then.
    if (m_bRunActive)
        m_pDeviceControl->setRunBoardCaller(nullptr);
    m_pCmdThread.reset();
}

void RunEngine::setDeviceControl(HostControl* deviceControl)
{
    disconnect(m_leftoversConnection);
    m_pDeviceControl = deviceControl;
    if (!m_pDeviceControl)
        return;
    m_pCmdThread->setDeviceControl(m_pDeviceControl);
    m_leftoversConnection = connect(m_pDeviceControl, &HostControl::sigRunLeftoversSwitchedOff,
                                    this, [this](const QList<int>& channels) {
                                        tellRunMessage(RunLogText::leftoversSwitchedOff(channels));
                                    });
}

void RunEngine::setSequenceRunModel(SequenceRunModel* runModel)
{
    disconnect(m_runModelConnection);
    if (runModel)
        m_runModelConnection = connect(this, &RunEngine::sigCurrentSeqIndex, runModel,
                                       &SequenceRunModel::sigSetCurrentIndex);
}

void RunEngine::setLogMode(LoggerMode* logMode)
{
    disconnect(m_logModeConnection);
    m_pLogMode = logMode;
    if (m_pLogMode)
        m_logModeConnection = connect(m_pCmdThread.get(), &cmdProcessThread::sigSendLog, m_pLogMode,
                                      &LoggerMode::slotRefreshLog);
}

void RunEngine::setReportSpacing(std::chrono::milliseconds spacing)
{
    m_pCmdThread->setReportSpacing(spacing);
}

QString RunEngine::startRefusal() const
{
    if (m_store.sequences().isEmpty())
        return tr("没有序列");
    return runRefusal(m_store.sequences(), runBoard());
}

QString RunEngine::stepProblem(int channel, double value, qint64 runTimeMs, qint64 waitTimeMs) const
{
    SeqChannelItem step;
    step.channel = channel;
    step.value = float(value);
    step.runTimeMs = runTimeMs;
    step.waitTimeMs = waitTimeMs;
    return ::stepProblem(step, runBoard());
}

RunBoard RunEngine::runBoard() const
{
    RunBoard board;
    if (m_pDeviceControl && m_pDeviceControl->poller().connected())
        board.channelCount = m_pDeviceControl->poller().channelCount();
    return board;
}

bool RunEngine::sequenceStart()
{
    // The run's timeline starts with the operator's start, not after the
    // checks below or after polling has halted.
    const Clock::time_point startedAt = Clock::now();
    if (m_bRunActive) {
        qCWarning(lucivoSequencer) << "sequenceStart: a run is active, not started again";
        return false;
    }
    if (!m_pDeviceControl)
        qCWarning(lucivoSequencer) << "sequenceStart: no host control object set, run not started";
    const QString refusal = startRefusal();
    if (!refusal.isEmpty()) {
        tellRunEnd({RunEndReason::Refused, refusal, {}}, {});
        return false;
    }
    tellRunMessage(QString());
    m_bRunActive = true;
    m_runStartedAt = startedAt;
    m_runChannelCount = m_pDeviceControl->channelCount();
    m_runSeqs = m_store.sequences();
    logStore(m_runSeqs);
    m_bStopRequested = false;
    m_stopReason = RunEndReason::Stopped;
    {
        std::lock_guard<std::mutex> lock(m_timingMutex);
        m_bRunning = true;
        m_passesShown = 0;
    }
    announceSequence(0);
    // Also when the worker is not running: the hold keeps a reconnection
    // during the run from giving the board a second caller.
    m_pDeviceControl->stopPolling();
    m_pDeviceControl->setRunBoardCaller(m_pCmdThread.get());
    m_pCmdThread->startRun();
    start(QThread::InheritPriority);
    return true;
}

void RunEngine::setLoopRun(bool loop)
{
    m_bLoopRun = loop;
    qCDebug(lucivoSequencer) << "LoopRun =" << loop;
}

void RunEngine::sequenceStop()
{
    stopRun(RunEndReason::Stopped);
}

void RunEngine::stopRun(RunEndReason reason)
{
    m_bStopRequested = true;
    m_stopReason = reason;
    stopTiming();
    m_pCmdThread->stopRun();
}

void RunEngine::sequenceStopAndWait()
{
    if (!m_bRunActive)
        return;
    sequenceStop();
    m_pCmdThread->wait();
    wait();
    m_pCmdThread->deliverReports();
    // The executor's end is already posted; it is carried out here instead,
    // so that it can't reach a host control object that has gone meanwhile.
    // Its log lines go first, as they came.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    if (m_pLogMode)
        QCoreApplication::sendPostedEvents(m_pLogMode, QEvent::MetaCall);
    onCmdProcessFinished();
}

double RunEngine::passElapsedMs() const
{
    const Clock::rep startTicks = m_passStartTicks;
    if (startTicks < 0)
        return -1.0;
    const Clock::time_point startedAt{Clock::duration(startTicks)};
    return std::chrono::duration<double, std::milli>(Clock::now() - startedAt).count();
}

void RunEngine::switchAllOff()
{
    if (m_bRunActive)
        stopRun(RunEndReason::AllOff);
    if (m_pDeviceControl)
        m_pDeviceControl->allChannelsOff();
}

void RunEngine::run()
{
    raiseThreadPriority("Run timing");
    Clock::time_point sequenceStart = m_runStartedAt;
    qint64 passLengthMs = 0;
    for (int index = 0, pass = 0;;) {
        const Clock::time_point startedAt = sequenceStart;
        if (index == 0)
            m_passStartTicks = sequenceStart.time_since_epoch().count();
        if (!handOverSequence(index, sequenceStart))
            return;
        passLengthMs +=
            std::chrono::duration_cast<std::chrono::milliseconds>(sequenceStart - startedAt)
                .count();
        int next = index + 1;
        if (next == m_runSeqs.size())
            next = m_bLoopRun ? 0 : -1;
        LightCmd marker;
        marker.bFinished = true;
        marker.seqName = sequenceName(m_runSeqs.at(index));
        marker.nextSeqIndex = next;
        marker.dueAt = sequenceStart;
        m_pCmdThread->addCmd(marker);
        if (next < 0)
            return;
        if (next == 0) {
            // A pass the board can't keep up with, or one that takes no
            // time, would pile up commands: the next one starts when what
            // was due has gone out, and for a pass of no time when the
            // window has heard of the last.
            ++pass;
            const bool timeless = passLengthMs == 0;
            const cmdProcessThread::Drain drain = m_pCmdThread->waitUntilCarriedOut(
                timeless ? Clock::time_point::max() : sequenceStart);
            if (drain == cmdProcessThread::Drain::Stopped
                || (timeless && !waitUntilPassShown(pass)))
                return;
            if (timeless || drain == cmdProcessThread::Drain::Waited)
                sequenceStart = std::max(sequenceStart, Clock::now());
            passLengthMs = 0;
        }
        index = next;
    }
}

bool RunEngine::handOverSequence(int index, Clock::time_point& sequenceStart)
{
    const std::vector<PlannedSwitch> plan = planSequence(m_runSeqs.at(index));
    const std::vector<StagedAction> actions = withReadBacks(
        stagePlan(plan, m_runChannelCount, StagedExchangeBudgetMs), StagedExchangeBudgetMs);
    for (const StagedAction& action : actions) {
        const Clock::time_point dueAt = sequenceStart + std::chrono::milliseconds(action.atMs);
        std::vector<LightCmd> cmds;
        if (action.kind == StagedAction::Kind::ReadBack) {
            LightCmd cmd;
            cmd.bReadBack = true;
            cmd.dueMs = action.atMs;
            cmd.dueAt = dueAt;
            cmds.push_back(cmd);
        }
        for (const PlannedSwitch& planned : action.switches) {
            LightCmd cmd;
            cmd.bOpen = planned.bOpen;
            cmd.channel = planned.channel;
            cmd.lightValue = planned.value;
            cmd.bIntensityOnly = action.kind == StagedAction::Kind::Intensity;
            cmd.bPlanned = !cmd.bIntensityOnly;
            cmd.bAllChannels = action.bAllChannels;
            cmd.groupSize = int(action.switches.size());
            cmd.dueMs = action.atMs;
            cmd.dueAt = dueAt;
            cmd.sequence = index;
            cmd.step = planned.step;
            cmds.push_back(cmd);
        }
        // Handed over a little ahead; the executor waits for the due time
        // itself, so that then only it wakes.
        if (!waitUntil(cmds.front().dueAt - std::chrono::milliseconds(HandOverLeadMs)))
            return false;
        m_pCmdThread->addCmds(cmds);
    }
    sequenceStart += std::chrono::milliseconds(plannedLengthMs(plan));
    return true;
}

bool RunEngine::waitUntil(Clock::time_point dueAt)
{
    std::unique_lock<std::mutex> lock(m_timingMutex);
    m_timingWake.wait_until(lock, dueAt, [this] { return !m_bRunning; });
    return m_bRunning;
}

bool RunEngine::waitUntilPassShown(int pass)
{
    std::unique_lock<std::mutex> lock(m_timingMutex);
    m_timingWake.wait(lock, [&] { return !m_bRunning || m_passesShown >= pass; });
    return m_bRunning;
}

void RunEngine::stopTiming()
{
    std::lock_guard<std::mutex> lock(m_timingMutex);
    m_bRunning = false;
    m_timingWake.notify_all();
}

void RunEngine::announceSequence(int index)
{
    m_nCurSeqIndex = index;
    logSequenceEdge(m_runSeqs.at(index), "start");
    emit sigCurrentSeqIndex(index);
    const double fraction = double(index) / double(m_runSeqs.size());
    emit sigUpdateProgress(int(fraction * 100));
    if (index > 0)
        qCDebug(lucivoSequencer) << "proValue =" << fraction;
    emit sigSetRunningState(true);
}

void RunEngine::announceSequenceEnd()
{
    emit sigSetRunningState(false);
    qCDebug(lucivoSequencer) << "command executor finished";
    logSequenceEdge(m_runSeqs.at(m_nCurSeqIndex), "end");
}

void RunEngine::onSequenceDone(int nextIndex)
{
    announceSequenceEnd();
    if (nextIndex == 0) {
        qCDebug(lucivoSequencer) << "every sequence finished";
        logStore(m_runSeqs);
    }
    announceSequence(nextIndex);
    if (nextIndex == 0) {
        std::lock_guard<std::mutex> lock(m_timingMutex);
        ++m_passesShown;
        m_timingWake.notify_all();
    }
}

void RunEngine::onCmdProcessFinished()
{
    // What the executor told before it ended goes first.
    m_pCmdThread->deliverReports();
    RunEnd end = m_pCmdThread->runEnd();
    // A switch the board did not carry out ends the run as a stop does, so
    // that polling resumes and finds out whether the board is still there.
    if (end.reason != RunEndReason::Completed)
        m_bStopRequested = true;
    else if (m_bStopRequested)
        end.reason = m_stopReason;
    stopTiming();
    wait();
    announceSequenceEnd();
    const QList<int> leftLit = m_pCmdThread->leftLit();
    if (m_bStopRequested) {
        qCDebug(lucivoSequencer) << "stopped in sequence" << m_nCurSeqIndex + 1;
        endRun(0, end, leftLit);
    } else {
        qCDebug(lucivoSequencer) << "every sequence finished, the last" << m_nCurSeqIndex + 1;
        endRun(100, end, leftLit);
    }
}

void RunEngine::endRun(int progress, const RunEnd& end, const QList<int>& leftLit)
{
    emit sigCurrentSeqIndex(-1);
    emit sigUpdateProgress(progress);
    m_pDeviceControl->setRunBoardCaller(nullptr);
    // Before polling could resume: the window shows the loss at once, and
    // what the run left lit is switched off when the board is back.
    if (!leftLit.isEmpty())
        m_pDeviceControl->keepRunLeftovers(leftLit);
    if (end.reason == RunEndReason::BoardLost)
        m_pDeviceControl->boardLostDuringRun(end.detail);
    // Resumes polling only where a board is connected.
    m_pDeviceControl->startPolling();
    m_bRunActive = false;
    m_passStartTicks = -1;
    tellRunEnd(end, leftLit);
}

void RunEngine::tellRunEnd(const RunEnd& end, const QList<int>& leftLit)
{
    const QString text = RunLogText::endText(end, leftLit);
    const bool failed = end.reason == RunEndReason::Refused
        || end.reason == RunEndReason::SwitchFailed || end.reason == RunEndReason::BoardLost;
    if (failed)
        tellRunMessage(text);
    else if (m_pLogMode)
        m_pLogMode->slotRefreshLog(RunLogText::stamped(text));
    emit sigRunEnded(end);
}

void RunEngine::tellRunMessage(const QString& text)
{
    if (!text.isEmpty()) {
        qCInfo(lucivoSequencer).noquote() << text;
        if (m_pLogMode)
            m_pLogMode->slotRefreshLog(RunLogText::stamped(text));
    }
    emit sigRunMessage(text);
}

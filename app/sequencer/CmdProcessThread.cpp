#include "CmdProcessThread.h"

#include "RunLogText.h"
#include "RunStaging.h"

#include "HostControl.h"
#include "IntensityTenths.h"
#include "LogCategories.h"
#include "ThreadPriority.h"

#include <QTime>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

// A timed wake on a loaded machine comes tens of microseconds late, even at
// real-time priority; the last stretch before a due command is waited out
// awake instead, so that its request leaves at the due instant.
const auto AwakeLead = std::chrono::microseconds(200);

void waitAwakeUntil(Clock::time_point at)
{
    while (Clock::now() < at) {}
}

} // namespace

cmdProcessThread::cmdProcessThread(QObject* parent) : QThread(parent)
{
}

void cmdProcessThread::setDeviceControl(HostControl* deviceControl)
{
    m_pDeviceControl = deviceControl;
}

void cmdProcessThread::startRun()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cmdQueue.clear();
        m_bStop = false;
        m_bBusy = false;
        // What the operator posted before the run goes out first.
        m_bOperatorWaiting = true;
    }
    start(QThread::InheritPriority);
}

void cmdProcessThread::stopRun()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
    m_wake.notify_all();
}

void cmdProcessThread::addCmd(const LightCmd& cmd)
{
    addCmds({cmd});
}

void cmdProcessThread::addCmds(const std::vector<LightCmd>& cmds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cmdQueue.insert(m_cmdQueue.end(), cmds.begin(), cmds.end());
    ++m_handedOver;
    m_wake.notify_all();
}

void cmdProcessThread::deliverReports()
{
    m_reports.runNow();
}

cmdProcessThread::Drain cmdProcessThread::waitUntilCarriedOut(Clock::time_point dueBefore)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The queue is in due order, so its front tells.
    const auto carriedOut = [&] {
        return (m_cmdQueue.empty() || m_cmdQueue.front().dueAt >= dueBefore)
            && (!m_bBusy || m_busyDueAt >= dueBefore);
    };
    if (carriedOut())
        return Drain::WasDone;
    m_wake.wait(lock, [&] { return m_bStop || carriedOut(); });
    return m_bStop ? Drain::Stopped : Drain::Waited;
}

RunEnd cmdProcessThread::runEnd() const
{
    return m_end;
}

QList<int> cmdProcessThread::leftLit() const
{
    return m_leftLit;
}

void cmdProcessThread::operatorCommandWaiting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOperatorWaiting = true;
    m_wake.notify_all();
}

void cmdProcessThread::slotAddCmd(bool bOpen, bool bFinished, int channel, float lightValue)
{
    LightCmd cmd;
    cmd.bOpen = bOpen;
    cmd.bFinished = bFinished;
    cmd.channel = channel;
    cmd.lightValue = lightValue;
    cmd.dueAt = Clock::now();
    addCmd(cmd);
}

void cmdProcessThread::run()
{
    raiseThreadPriority("Run executor");
    runCommands();
    m_leftLit.clear();
    for (int channel : m_litChannels)
        m_leftLit.append(channel);
    m_reports.send();
    // However the loop ended, nobody waits for it any longer.
    stopRun();
}

void cmdProcessThread::runCommands()
{
    m_end = RunEnd();
    m_failedChannel = 0;
    m_watch.start();
    m_litChannels.clear();
    m_lateness.clear();
    m_known.forgetAll();
    m_stepsDone = 0;
    m_bOperatorWent = false;
    HostControl* deviceControl = m_pDeviceControl;
    for (std::vector<LightCmd> cmds;;) {
        const Work work = waitForWork(cmds);
        if (work == Work::Stop) {
            switchOffWhatIsLit();
            return;
        }
        if (work == Work::OperatorCommand) {
            // The operator may have switched or set any channel.
            m_known.forgetAll();
            if (deviceControl->carryOutWaitingCommand())
                operatorCommandWaiting();
            continue;
        }
        if (work == Work::Probe) {
            if (!probeBoard())
                return;
            continue;
        }
        const bool carriedOut = carryOut(cmds);
        commandDone();
        // The commands behind a failed one would go to a board that is not
        // doing what the run says.
        if (!carriedOut) {
            if (m_end.reason == RunEndReason::SwitchFailed)
                switchOffWhatIsLit();
            return;
        }
        const LightCmd& cmd = cmds.front();
        if (cmd.bFinished && cmd.nextSeqIndex < 0)
            return;
    }
}

cmdProcessThread::Work cmdProcessThread::waitForWork(std::vector<LightCmd>& cmds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A command handed over ahead of its time waits here until it is due, so
    // that at the due instant only this thread wakes.
    const auto frontDue = [this] {
        return !m_cmdQueue.empty() && m_cmdQueue.front().dueAt <= Clock::now();
    };
    bool told = false;
    for (;;) {
        if (m_bStop)
            return Work::Stop;
        const bool runDue = frontDue();
        // Operator and run take turns, so that neither waits for more than
        // one exchange of the other.
        if (m_bOperatorWaiting && (!runDue || !m_bOperatorWent)) {
            m_bOperatorWaiting = false;
            m_bOperatorWent = true;
            return Work::OperatorCommand;
        }
        if (runDue)
            break;
        if (!told) {
            // Nothing more is due now: the window hears of this instant at once.
            told = true;
            lock.unlock();
            m_reports.send();
            lock.lock();
            continue;
        }
        Clock::time_point wakeAt = m_watch.probeDueAt();
        if (!m_cmdQueue.empty())
            wakeAt = std::min(wakeAt, m_cmdQueue.front().dueAt - AwakeLead);
        const unsigned long handedOver = m_handedOver;
        const bool woken = m_wake.wait_until(lock, wakeAt, [&] {
            return m_bStop || m_bOperatorWaiting || m_handedOver != handedOver || frontDue();
        });
        if (!woken && !m_cmdQueue.empty() && !frontDue()
            && Clock::now() >= m_cmdQueue.front().dueAt - AwakeLead) {
            const Clock::time_point dueAt = m_cmdQueue.front().dueAt;
            lock.unlock();
            waitAwakeUntil(dueAt);
            lock.lock();
            continue;
        }
        // A read of the board while it waits, unless a switch is due before
        // the read would be over.
        if (!woken && !frontDue() && Clock::now() >= m_watch.probeDueAt()
            && (m_cmdQueue.empty()
                || m_cmdQueue.front().dueAt - Clock::now()
                    > std::chrono::milliseconds(StagedExchangeBudgetMs)))
            return Work::Probe;
    }
    m_bOperatorWent = false;
    const std::size_t count =
        std::min<std::size_t>(std::max(1, m_cmdQueue.front().groupSize), m_cmdQueue.size());
    cmds.assign(m_cmdQueue.begin(), m_cmdQueue.begin() + count);
    m_cmdQueue.erase(m_cmdQueue.begin(), m_cmdQueue.begin() + count);
    m_bBusy = true;
    m_busyDueAt = cmds.front().dueAt;
    return Work::RunCommand;
}

void cmdProcessThread::commandDone()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bBusy = false;
    m_wake.notify_all();
}

bool cmdProcessThread::carryOut(const std::vector<LightCmd>& cmds)
{
    const LightCmd& cmd = cmds.front();
    if (cmd.bFinished) {
        endSequence(cmd);
        return true;
    }
    if (cmd.bIntensityOnly) {
        writeAhead(cmd);
        return true;
    }
    if (cmd.bReadBack) {
        readBack();
        return true;
    }
    if (cmd.bAllChannels)
        return switchAll(cmds);
    const double late = latenessMs(cmd);
    return cmd.bOpen ? switchOn(cmd, late) : switchOff(cmd, plannedSuffix(cmd, late), late);
}

double cmdProcessThread::latenessMs(const LightCmd& cmd)
{
    // Never early: the executor carries a switch out once it is due.
    return std::max(0.0,
                    std::chrono::duration<double, std::milli>(Clock::now() - cmd.dueAt).count());
}

QString cmdProcessThread::plannedSuffix(const LightCmd& cmd, double latenessMs)
{
    if (!cmd.bPlanned)
        return QString();
    m_lateness.add(latenessMs);
    return RunLogText::plannedSuffix(cmd.dueMs, latenessMs);
}

void cmdProcessThread::reportSwitch(const LightCmd& cmd, double latenessMs, bool carriedOut)
{
    if (!cmd.bPlanned || cmd.sequence < 0)
        return;
    m_reports.add([this, sequence = cmd.sequence, step = cmd.step, on = cmd.bOpen, latenessMs,
                   carriedOut, cause = carriedOut ? QString() : m_end.detail] {
        emit sigSwitchReported(sequence, step, on, latenessMs, carriedOut, cause);
    });
}

void cmdProcessThread::sendLog(const QString& line)
{
    m_reports.add([this, line] { emit sigSendLog(line); });
}

void cmdProcessThread::readBack()
{
    HostControl* deviceControl = m_pDeviceControl;
    // A board that does not answer shows at the next switch.
    const std::optional<std::string> states = deviceControl->switchStatesCmd();
    if (!states)
        return;
    // The panels heard what the run switched; they hear where the board
    // does otherwise, as a knob turned meanwhile.
    for (int channel = 1; channel <= int(states->size()); ++channel) {
        const char state = (*states)[std::size_t(channel) - 1];
        const bool on = state == '1';
        const std::optional<bool> known = m_known.on(channel);
        if ((state == '0' || on) && known && *known != on)
            m_reports.add([deviceControl, channel, on] {
                deviceControl->reportSwitched(channel, on, std::nullopt);
            });
    }
    m_known.readStates(*states);
}

void cmdProcessThread::writeAhead(const LightCmd& cmd)
{
    // Only to a channel that is off: a lit one would change before its time.
    // What goes wrong here is tried again with the switch-on.
    if (m_known.statesUnknown()) {
        const std::optional<std::string> states = m_pDeviceControl.load()->switchStatesCmd();
        if (!states)
            return;
        m_known.readStates(*states);
    }
    if (m_known.knownOff(cmd.channel))
        writeIntensity(cmd);
}

bool cmdProcessThread::writeIntensity(const LightCmd& cmd)
{
    long long tenths = 0;
    const bool known = ZR::tenthsOfPercent(cmd.lightValue, tenths);
    if (known && m_known.holds(cmd.channel, tenths))
        return true;
    qCDebug(lucivoTiming) << QTime::currentTime();
    const bool written =
        m_pDeviceControl.load()->lightValueCmd(cmd.channel, double(cmd.lightValue));
    qCDebug(lucivoTiming) << "....write cost time:" << QTime::currentTime();
    if (written && known)
        m_known.wrote(cmd.channel, tenths);
    else
        m_known.forget(cmd.channel);
    return written;
}

bool cmdProcessThread::switchOn(const LightCmd& cmd, double latenessMs)
{
    HostControl* deviceControl = m_pDeviceControl;
    // No switch-on at an intensity the board did not take.
    const bool written = writeIntensity(cmd);
    const bool switchedOn = written && deviceControl->lightOpenCmd(cmd.channel);
    qCDebug(lucivoTiming) << "....open cost time:" << QTime::currentTime();
    // Written after the exchange, so that nothing but the exchange stands
    // between the due time and the board.
    sendLog(RunLogText::channelLine(cmd.channel, RunLogText::switchedOn(cmd.lightValue))
            + plannedSuffix(cmd, latenessMs));
    if (!switchedOn) {
        m_known.forget(cmd.channel);
        if (written)
            countAsLit(cmd.channel);
        noteFailure(cmd.channel, true);
        reportSwitch(cmd, latenessMs, false);
        return false;
    }
    m_watch.answered();
    reportSwitch(cmd, latenessMs, true);
    reportSwitched(cmd);
    return true;
}

bool cmdProcessThread::switchOff(const LightCmd& cmd, const QString& suffix, double latenessMs)
{
    HostControl* deviceControl = m_pDeviceControl;
    qCDebug(lucivoTiming) << QTime::currentTime();
    // The end's switch-offs close the shutter too.
    const bool switchedOff = cmd.bPlanned ? deviceControl->lightCloseCmd(cmd.channel)
                                          : deviceControl->lightOffAndShutCmd(cmd.channel);
    qCDebug(lucivoTiming) << "....close cost time:" << QTime::currentTime();
    if (!switchedOff) {
        m_known.forget(cmd.channel);
        noteFailure(cmd.channel, false);
        reportSwitch(cmd, latenessMs, false);
        return false;
    }
    m_watch.answered();
    reportSwitch(cmd, latenessMs, true);
    reportSwitched(cmd);
    sendLog(RunLogText::channelLine(cmd.channel, QStringLiteral(" close")) + suffix);
    return true;
}

bool cmdProcessThread::switchAll(const std::vector<LightCmd>& cmds)
{
    const bool on = cmds.front().bOpen;
    std::vector<double> lateness;
    lateness.reserve(cmds.size());
    for (const LightCmd& cmd : cmds)
        lateness.push_back(latenessMs(cmd));
    bool switched = true;
    for (const LightCmd& cmd : cmds) {
        if (on && switched)
            switched = writeIntensity(cmd);
    }
    qCDebug(lucivoTiming) << QTime::currentTime();
    const bool written = switched;
    switched = switched && m_pDeviceControl.load()->allChannelsPowerCmd(on);
    qCDebug(lucivoTiming) << "....all channels cost time:" << QTime::currentTime();
    // The lines after the exchange, as for a single switch.
    std::vector<QString> suffixes;
    for (std::size_t index = 0; index < cmds.size(); ++index) {
        suffixes.push_back(plannedSuffix(cmds[index], lateness[index]));
        if (on)
            sendLog(RunLogText::channelLine(cmds[index].channel,
                                            RunLogText::switchedOn(cmds[index].lightValue))
                    + suffixes.back());
    }
    if (!switched) {
        for (const LightCmd& cmd : cmds) {
            m_known.forget(cmd.channel);
            if (on && written)
                countAsLit(cmd.channel);
        }
        noteFailure(cmds.front().channel, on);
        for (std::size_t index = 0; index < cmds.size(); ++index)
            reportSwitch(cmds[index], lateness[index], false);
        return false;
    }
    m_watch.answered();
    for (std::size_t index = 0; index < cmds.size(); ++index) {
        const LightCmd& cmd = cmds[index];
        reportSwitch(cmd, lateness[index], true);
        reportSwitched(cmd);
        if (!on)
            sendLog(RunLogText::channelLine(cmd.channel, QStringLiteral(" close"))
                    + suffixes[index]);
    }
    return switched;
}

void cmdProcessThread::reportSwitched(const LightCmd& cmd)
{
    HostControl* deviceControl = m_pDeviceControl;
    m_known.switched(cmd.channel, cmd.bOpen);
    if (!cmd.bOpen) {
        forgetLit(cmd.channel);
        if (cmd.bPlanned)
            ++m_stepsDone;
        m_reports.add([deviceControl, channel = cmd.channel] {
            deviceControl->reportSwitched(channel, false, std::nullopt);
        });
        return;
    }
    countAsLit(cmd.channel);
    // Polling is halted during a run, so the panels hear it from here.
    // What the board took: the step's intensity to its tenths.
    long long tenths = 0;
    ZR::tenthsOfPercent(cmd.lightValue, tenths);
    m_reports.add([deviceControl, channel = cmd.channel, percent = ZR::percentOfTenths(tenths)] {
        deviceControl->reportSwitched(channel, true, percent);
    });
}

void cmdProcessThread::endSequence(const LightCmd& marker)
{
    // A sequence that switched nothing has nothing to sum up.
    if (m_lateness.count() > 0)
        sendLog(RunLogText::sequenceSummary(marker.seqName, m_stepsDone, m_lateness));
    m_lateness.clear();
    m_stepsDone = 0;
    // Its lines before the window hears that it ended.
    if (marker.nextSeqIndex >= 0)
        m_reports.add([this, next = marker.nextSeqIndex] { emit sigSequenceDone(next); });
    m_reports.send();
}

void cmdProcessThread::countAsLit(int channel)
{
    if (std::find(m_litChannels.begin(), m_litChannels.end(), channel) == m_litChannels.end())
        m_litChannels.push_back(channel);
}

bool cmdProcessThread::noteFailure(int channel, bool switchingOn)
{
    HostControl* deviceControl = m_pDeviceControl;
    const QString cause = deviceControl->lastBoardFailure();
    if (m_watch.failed()) {
        m_end.reason = RunEndReason::BoardLost;
        m_end.detail = cause;
        return false;
    }
    // The first failure tells; a failed switch-off at the end adds nothing.
    if (m_end.reason != RunEndReason::SwitchFailed) {
        m_end.reason = RunEndReason::SwitchFailed;
        m_end.detail =
            QStringLiteral("Channel:%1 %2 failed: %3")
                .arg(channel)
                .arg(switchingOn ? QStringLiteral("open") : QStringLiteral("close"), cause);
        // A refused switch-off is not tried again at the end.
        if (!switchingOn)
            m_failedChannel = channel;
    }
    return false;
}

bool cmdProcessThread::probeBoard()
{
    HostControl* deviceControl = m_pDeviceControl;
    const RunBoardWatch::Probe probe = m_watch.probe(*deviceControl, m_litChannels);
    for (int channel : probe.foundOff) {
        // Said once: the channel is no longer the run's to watch or switch off.
        forgetLit(channel);
        m_known.forget(channel);
        sendLog(RunLogText::switchedOffAtTheBoard(channel));
        m_reports.add([deviceControl, channel] {
            deviceControl->reportSwitched(channel, false, std::nullopt);
        });
    }
    if (!probe.lost)
        return true;
    m_end.reason = RunEndReason::BoardLost;
    m_end.detail = deviceControl->lastBoardFailure();
    return false;
}

void cmdProcessThread::forgetLit(int channel)
{
    m_litChannels.erase(std::remove(m_litChannels.begin(), m_litChannels.end(), channel),
                        m_litChannels.end());
}

void cmdProcessThread::switchOffWhatIsLit()
{
    // A stop or a failed switch would otherwise leave a step lit with no
    // end. A board that fails one costs one answer timeout.
    const std::vector<int> lit = m_litChannels;
    for (int channel : lit) {
        // Just refused; it stays lit, and is said to.
        if (channel == m_failedChannel)
            continue;
        LightCmd cmd;
        cmd.channel = channel;
        if (!switchOff(cmd, RunLogText::stoppedSuffix(), 0.0))
            return;
        m_end.switchedOff.append(channel);
    }
}

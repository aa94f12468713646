#include "CmdProcessThread.h"

#include "RunLogText.h"

#include "HostControl.h"
#include "IntensityTenths.h"
#include "LogCategories.h"

#include <QTime>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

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
    runCommands();
    m_reports.send();
    // However the loop ended, nobody waits for it any longer.
    stopRun();
}

void cmdProcessThread::runCommands()
{
    m_end = RunEnd();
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
        const bool carriedOut = carryOut(cmds);
        commandDone();
        if (!carriedOut) {
            // The commands behind it would go to a board that is not doing
            // what the run says.
            m_end.reason = RunEndReason::SwitchFailed;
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
    if (!m_bStop && !m_bOperatorWaiting && m_cmdQueue.empty()) {
        // Nothing more is due now: the window hears of this instant at once.
        lock.unlock();
        m_reports.send();
        lock.lock();
    }
    m_wake.wait(lock, [this] { return m_bStop || m_bOperatorWaiting || !m_cmdQueue.empty(); });
    if (m_bStop)
        return Work::Stop;
    // Operator and run take turns, so that neither waits for more than one
    // exchange of the other.
    if (m_bOperatorWaiting && (m_cmdQueue.empty() || !m_bOperatorWent)) {
        m_bOperatorWaiting = false;
        m_bOperatorWent = true;
        return Work::OperatorCommand;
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
    if (cmd.bAllChannels)
        return switchAll(cmds);
    return cmd.bOpen ? switchOn(cmd) : switchOff(cmd, plannedSuffix(cmd));
}

QString cmdProcessThread::plannedSuffix(const LightCmd& cmd)
{
    if (!cmd.bPlanned)
        return QString();
    // Never early: the timing thread hands a switch over once it is due.
    const double latenessMs =
        std::max(0.0, std::chrono::duration<double, std::milli>(Clock::now() - cmd.dueAt).count());
    m_lateness.add(latenessMs);
    return RunLogText::plannedSuffix(cmd.dueMs, latenessMs);
}

void cmdProcessThread::sendLog(const QString& line)
{
    m_reports.add([this, line] { emit sigSendLog(line); });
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

bool cmdProcessThread::switchOn(const LightCmd& cmd)
{
    sendLog(RunLogText::channelLine(cmd.channel, RunLogText::switchedOn(cmd.lightValue))
            + plannedSuffix(cmd));
    HostControl* deviceControl = m_pDeviceControl;
    // No switch-on at an intensity the board did not take.
    const bool switchedOn = writeIntensity(cmd) && deviceControl->lightOpenCmd(cmd.channel);
    qCDebug(lucivoTiming) << "....open cost time:" << QTime::currentTime();
    if (!switchedOn) {
        m_end.detail = QStringLiteral("Channel:%1 open failed").arg(cmd.channel);
        m_known.forget(cmd.channel);
        sendLog(RunLogText::channelLine(cmd.channel, QStringLiteral(" open failed")));
        return false;
    }
    reportSwitched(cmd);
    return true;
}

bool cmdProcessThread::switchOff(const LightCmd& cmd, const QString& suffix)
{
    HostControl* deviceControl = m_pDeviceControl;
    qCDebug(lucivoTiming) << QTime::currentTime();
    const bool switchedOff = deviceControl->lightCloseCmd(cmd.channel);
    qCDebug(lucivoTiming) << "....close cost time:" << QTime::currentTime();
    if (!switchedOff) {
        m_end.detail = QStringLiteral("Channel:%1 close failed").arg(cmd.channel);
        m_known.forget(cmd.channel);
        sendLog(RunLogText::channelLine(cmd.channel, QStringLiteral(" close failed")));
        return false;
    }
    reportSwitched(cmd);
    sendLog(RunLogText::channelLine(cmd.channel, QStringLiteral(" close")) + suffix);
    return true;
}

bool cmdProcessThread::switchAll(const std::vector<LightCmd>& cmds)
{
    const bool on = cmds.front().bOpen;
    std::vector<QString> suffixes;
    for (const LightCmd& cmd : cmds) {
        suffixes.push_back(plannedSuffix(cmd));
        if (on)
            sendLog(RunLogText::channelLine(cmd.channel, RunLogText::switchedOn(cmd.lightValue))
                    + suffixes.back());
    }
    bool switched = true;
    for (const LightCmd& cmd : cmds) {
        if (on && switched)
            switched = writeIntensity(cmd);
    }
    qCDebug(lucivoTiming) << QTime::currentTime();
    switched = switched && m_pDeviceControl.load()->allChannelsPowerCmd(on);
    qCDebug(lucivoTiming) << "....all channels cost time:" << QTime::currentTime();
    for (std::size_t index = 0; index < cmds.size(); ++index) {
        const LightCmd& cmd = cmds[index];
        if (!switched) {
            if (index == 0)
                m_end.detail = QStringLiteral("Channel:%1 %2 failed")
                                   .arg(cmd.channel)
                                   .arg(on ? QStringLiteral("open") : QStringLiteral("close"));
            m_known.forget(cmd.channel);
            sendLog(RunLogText::channelLine(cmd.channel,
                                            on ? QStringLiteral(" open failed")
                                               : QStringLiteral(" close failed")));
            continue;
        }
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
        m_litChannels.erase(std::remove(m_litChannels.begin(), m_litChannels.end(), cmd.channel),
                            m_litChannels.end());
        if (cmd.bPlanned)
            ++m_stepsDone;
        m_reports.add([deviceControl, channel = cmd.channel] {
            emit deviceControl->sigUpdatePowerState(channel, false);
        });
        return;
    }
    if (std::find(m_litChannels.begin(), m_litChannels.end(), cmd.channel) == m_litChannels.end())
        m_litChannels.push_back(cmd.channel);
    // Polling is halted during a run, so the panels hear it from here.
    // What the board took: the step's intensity to its tenths.
    long long tenths = 0;
    ZR::tenthsOfPercent(cmd.lightValue, tenths);
    m_reports.add([deviceControl, channel = cmd.channel, percent = ZR::percentOfTenths(tenths)] {
        emit deviceControl->sigUpdateCurrentValue(channel, percent);
        emit deviceControl->sigUpdatePowerState(channel, true);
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
    m_reports.send();
    if (marker.nextSeqIndex >= 0)
        emit sigSequenceDone(marker.nextSeqIndex);
}

void cmdProcessThread::switchOffWhatIsLit()
{
    // A stop would otherwise leave a step lit with no end.
    const std::vector<int> lit = m_litChannels;
    for (int channel : lit) {
        LightCmd cmd;
        cmd.channel = channel;
        if (!switchOff(cmd, RunLogText::stoppedSuffix())) {
            m_end.reason = RunEndReason::SwitchFailed;
            return;
        }
        m_end.switchedOff.append(channel);
    }
}

#include "CmdProcessThread.h"

#include "RunLogText.h"

#include "HostControl.h"
#include "IntensityTenths.h"

#include <QDebug>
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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cmdQueue.push_back(cmd);
    m_wake.notify_all();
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
    // However the loop ended, nobody waits for it any longer.
    stopRun();
}

void cmdProcessThread::runCommands()
{
    m_end = RunEnd();
    m_litChannels.clear();
    m_lateness.clear();
    m_stepsDone = 0;
    m_bOperatorWent = false;
    HostControl* deviceControl = m_pDeviceControl;
    for (LightCmd cmd;;) {
        const Work work = waitForWork(cmd);
        if (work == Work::Stop) {
            switchOffWhatIsLit();
            return;
        }
        if (work == Work::OperatorCommand) {
            if (deviceControl->carryOutWaitingCommand())
                operatorCommandWaiting();
            continue;
        }
        const bool carriedOut = carryOut(cmd);
        commandDone();
        if (!carriedOut) {
            // The commands behind it would go to a board that is not doing
            // what the run says.
            m_end.reason = RunEndReason::SwitchFailed;
            return;
        }
        if (cmd.bFinished && cmd.nextSeqIndex < 0)
            return;
    }
}

cmdProcessThread::Work cmdProcessThread::waitForWork(LightCmd& cmd)
{
    std::unique_lock<std::mutex> lock(m_mutex);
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
    cmd = m_cmdQueue.front();
    m_cmdQueue.pop_front();
    m_bBusy = true;
    m_busyDueAt = cmd.dueAt;
    return Work::RunCommand;
}

void cmdProcessThread::commandDone()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bBusy = false;
    m_wake.notify_all();
}

bool cmdProcessThread::carryOut(const LightCmd& cmd)
{
    if (cmd.bFinished) {
        endSequence(cmd);
        return true;
    }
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

bool cmdProcessThread::switchOn(const LightCmd& cmd)
{
    emit sigSendLog(RunLogText::channelLine(cmd.channel, RunLogText::switchedOn(cmd.lightValue))
                    + plannedSuffix(cmd));
    HostControl* deviceControl = m_pDeviceControl;
    qDebug() << QTime::currentTime();
    // No switch-on at an intensity the board did not take.
    const bool switchedOn = deviceControl->lightValueCmd(cmd.channel, double(cmd.lightValue))
        && deviceControl->lightOpenCmd(cmd.channel);
    qDebug() << "....open cost time:" << QTime::currentTime();
    if (!switchedOn) {
        m_end.detail = QStringLiteral("Channel:%1 open failed").arg(cmd.channel);
        emit sigSendLog(RunLogText::channelLine(cmd.channel, QStringLiteral(" open failed")));
        return false;
    }
    if (std::find(m_litChannels.begin(), m_litChannels.end(), cmd.channel) == m_litChannels.end())
        m_litChannels.push_back(cmd.channel);
    // Polling is halted during a run, so the panels hear it from here.
    // What the board took: the step's intensity to its tenths.
    long long tenths = 0;
    ZR::tenthsOfPercent(cmd.lightValue, tenths);
    emit deviceControl->sigUpdateCurrentValue(cmd.channel, ZR::percentOfTenths(tenths));
    emit deviceControl->sigUpdatePowerState(cmd.channel, true);
    return true;
}

bool cmdProcessThread::switchOff(const LightCmd& cmd, const QString& suffix)
{
    HostControl* deviceControl = m_pDeviceControl;
    qDebug() << QTime::currentTime();
    const bool switchedOff = deviceControl->lightCloseCmd(cmd.channel);
    qDebug() << "....close cost time:" << QTime::currentTime();
    if (!switchedOff) {
        m_end.detail = QStringLiteral("Channel:%1 close failed").arg(cmd.channel);
        emit sigSendLog(RunLogText::channelLine(cmd.channel, QStringLiteral(" close failed")));
        return false;
    }
    m_litChannels.erase(std::remove(m_litChannels.begin(), m_litChannels.end(), cmd.channel),
                        m_litChannels.end());
    if (cmd.bPlanned)
        ++m_stepsDone;
    emit deviceControl->sigUpdatePowerState(cmd.channel, false);
    emit sigSendLog(RunLogText::channelLine(cmd.channel, QStringLiteral(" close")) + suffix);
    return true;
}

void cmdProcessThread::endSequence(const LightCmd& marker)
{
    // A sequence that switched nothing has nothing to sum up.
    if (m_lateness.count() > 0)
        emit sigSendLog(RunLogText::sequenceSummary(marker.seqName, m_stepsDone, m_lateness));
    m_lateness.clear();
    m_stepsDone = 0;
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

#include "CmdProcessThread.h"

#include "RunTimeStamp.h"

#include "HostControl.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTime>

namespace {

constexpr unsigned long commandPassPauseUs = 5;

// A run-log line about one channel, e.g. "... : Channel:3 close".
QString channelLogLine(int channel, const QString& what)
{
    return runTimeStamp() + QStringLiteral(" : Channel:") + QString::number(channel) + what;
}

} // namespace

cmdProcessThread::cmdProcessThread(QObject* parent) : RunFlagThread(parent)
{
}

void cmdProcessThread::setDeviceControl(HostControl* deviceControl)
{
    m_pDeviceControl = deviceControl;
}

void cmdProcessThread::clearQueue()
{
    QMutexLocker locker(&m_queueMutex);
    m_cmdQueue.clear();
}

bool cmdProcessThread::switchFailed() const
{
    return m_bSwitchFailed;
}

void cmdProcessThread::slotAddCmd(bool bOpen, bool bFinished, int channel, float lightValue)
{
    QMutexLocker locker(&m_queueMutex);
    m_cmdQueue.enqueue(LightCmd{bOpen, bFinished, channel, lightValue});
}

void cmdProcessThread::run()
{
    m_bSwitchFailed = false;
    while (m_bRun) {
        if (const std::optional<LightCmd> cmd = takeFrontCmd()) {
            if (cmd->bFinished) {
                m_bRun = false;
            } else if (!(cmd->bOpen ? switchOn(*cmd) : switchOff(*cmd))) {
                // The commands behind it would go to a board that
                // is not doing what the run says.
                m_bSwitchFailed = true;
                m_bRun = false;
            }
        }
        QThread::usleep(commandPassPauseUs);
    }
}

std::optional<LightCmd> cmdProcessThread::takeFrontCmd()
{
    // Not held during the board exchange, so that adding a command never
    // waits for the board; this loop is the only consumer, so the order stays.
    QMutexLocker locker(&m_queueMutex);
    if (m_cmdQueue.isEmpty())
        return std::nullopt;
    return m_cmdQueue.dequeue();
}

bool cmdProcessThread::switchOn(const LightCmd& cmd)
{
    emit sigSendLog(channelLogLine(cmd.channel,
                                   QStringLiteral(" open, current value:")
                                       + QString::number(cmd.lightValue, 'g', 6)));
    HostControl* deviceControl = m_pDeviceControl;
    qDebug() << QTime::currentTime();
    // No switch-on at an intensity the board did not take.
    const bool switchedOn = deviceControl->lightValueCmd(cmd.channel, double(cmd.lightValue))
        && deviceControl->lightOpenCmd(cmd.channel);
    qDebug() << "....open cost time:" << QTime::currentTime();
    if (!switchedOn) {
        emit sigSendLog(channelLogLine(cmd.channel, QStringLiteral(" open failed")));
        return false;
    }
    // Polling is halted during a run, so the panels hear it from here.
    emit deviceControl->sigUpdateCurrentValue(cmd.channel, static_cast<int>(cmd.lightValue));
    emit deviceControl->sigUpdatePowerState(cmd.channel, true);
    return true;
}

bool cmdProcessThread::switchOff(const LightCmd& cmd)
{
    HostControl* deviceControl = m_pDeviceControl;
    qDebug() << QTime::currentTime();
    const bool switchedOff = deviceControl->lightCloseCmd(cmd.channel);
    qDebug() << "....close cost time:" << QTime::currentTime();
    if (!switchedOff) {
        emit sigSendLog(channelLogLine(cmd.channel, QStringLiteral(" close failed")));
        return false;
    }
    emit deviceControl->sigUpdatePowerState(cmd.channel, false);
    emit sigSendLog(channelLogLine(cmd.channel, QStringLiteral(" close")));
    return true;
}

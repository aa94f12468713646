#include "CmdProcessThread.h"

#include "RunTimeStamp.h"

#include "HostControl.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTime>

namespace {

constexpr unsigned long commandPassPauseUs = 5;

} // namespace

cmdProcessThread::cmdProcessThread(QObject *parent)
    : RunFlagThread(parent)
{
}

void cmdProcessThread::setDeviceControl(HostControl *deviceControl)
{
    m_pDeviceControl = deviceControl;
}

void cmdProcessThread::clearQueue()
{
    QMutexLocker locker(&m_queueMutex);
    m_cmdQueue.clear();
}

void cmdProcessThread::slotAddCmd(bool bOpen, bool bFinished, int channel, float lightValue)
{
    QMutexLocker locker(&m_queueMutex);
    m_cmdQueue.enqueue(LightCmd{bOpen, bFinished, channel, lightValue});
}

void cmdProcessThread::run()
{
    while (m_bRun) {
        {
            // Held while the command goes to the board, so a new command
            // waits for the one ahead of it.
            QMutexLocker locker(&m_queueMutex);
            if (!m_cmdQueue.isEmpty()) {
                const LightCmd cmd = m_cmdQueue.head();
                if (cmd.bFinished)
                    m_bRun = false;
                else if (cmd.bOpen)
                    switchOn(cmd);
                else
                    switchOff(cmd);
                m_cmdQueue.dequeue();
            }
        }
        QThread::usleep(commandPassPauseUs);
    }
}

void cmdProcessThread::switchOn(const LightCmd &cmd)
{
    emit sigSendLog(runTimeStamp() + QStringLiteral(" : Channel:") + QString::number(cmd.channel)
                    + QStringLiteral(" open, current value:")
                    + QString::number(cmd.lightValue, 'g', 6));
    HostControl *deviceControl = m_pDeviceControl;
    qDebug() << QTime::currentTime();
    deviceControl->lightValueCmd(cmd.channel, double(cmd.lightValue));
    deviceControl->lightOpenCmd(cmd.channel);
    qDebug() << "....open cost time:" << QTime::currentTime();
}

void cmdProcessThread::switchOff(const LightCmd &cmd)
{
    HostControl *deviceControl = m_pDeviceControl;
    qDebug() << QTime::currentTime();
    deviceControl->lightCloseCmd(cmd.channel);
    qDebug() << "....close cost time:" << QTime::currentTime();
    emit deviceControl->sigUpdatePowerState(cmd.channel, false);
    emit sigSendLog(runTimeStamp() + QStringLiteral(" : Channel:") + QString::number(cmd.channel)
                    + QStringLiteral(" close"));
}

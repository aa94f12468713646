// Host control's lost board: found lost by polling or during a run, its
// waiting commands dropped and said, and what a lost run left lit switched
// off when the board is back.
#include "HostControl.h"

#include "CBaseBoard.h"
#include "LogCategories.h"

QList<int> HostControl::switchOffWhatALostRunLeftLit(const QString& port)
{
    if (m_runLeftovers.isEmpty())
        return {};
    return m_poller.withBoard([&](CBaseBoard* board) {
        if (!board)
            return QList<int>();
        const QList<int> switchedOff = m_runLeftovers.switchOff(*board, port);
        for (int channel : switchedOff)
            pulseOutputsOnOff(*board, channel);
        return switchedOff;
    });
}

void HostControl::keepRunLeftovers(const QList<int>& channels)
{
    m_runLeftovers.remember(m_portName, channels);
}

void HostControl::boardLostDuringRun(const QString& cause)
{
    m_poller.setConnected(false);
    boardLost(cause.toStdString(), m_poller.mailbox().closeForLoss());
}

void HostControl::onPollingEnded()
{
    if (m_poller.portBroken())
        boardLost(m_poller.lostCause(), m_poller.droppedAtLoss());
}

void HostControl::boardLost(const std::string& cause, std::size_t droppedCommands)
{
    qCWarning(lucivoHostControl).noquote()
        << QStringLiteral("Board on %1 lost: %2").arg(m_portName, QString::fromStdString(cause));
    // A run that started meanwhile may be calling the board. The outage has
    // its line; what unloading and each attempt to get the board back log
    // is for debugging.
    m_poller.withBoard([](CBaseBoard* board) {
        board->setLoggingQuiet(true);
        return board->unloadDevices();
    });
    m_reconnector.boardLost(m_portName);
    setConnected(false);
    emit sigConnectFlag(m_portName, false);
    sayCommandsDropped(droppedCommands);
}

void HostControl::sayCommandsDropped(std::size_t count)
{
    if (count == 0)
        return;
    const QString notice = tr("未执行 %1 条命令：板卡断开").arg(count);
    qCWarning(lucivoHostControl).noquote() << notice;
    emit sigCommandsDropped(notice);
}

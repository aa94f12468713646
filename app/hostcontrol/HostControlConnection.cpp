// Host control's connection to the board: an explicit connect or disconnect,
// letting the board go, and a lost board got back.
#include "HostControl.h"

#include "BoardCheck.h"
#include "BoardFactory.h"
#include "CBaseBoard.h"
#include "LogCategories.h"
#include "PortAccess.h"

#include <algorithm>
#include <utility>

bool HostControl::usartConnect(const QString& usart)
{
    if (refusedDuringRun())
        return false;
    m_poller.halt();
    // This connect supersedes a break that the GUI thread has not handled
    // yet, and the reconnection of a board lost earlier.
    m_poller.clearBreak();
    m_reconnector.cancel();
    sayCommandsDropped(m_poller.mailbox().reopen());
    m_poller.setConnected(false);
    setConnected(false);
    m_poller.replaceBoard(nullptr);
    m_poller.mailbox().forgetPulseOutputs();
    const int type = m_poller.boardType();
    m_poller.replaceBoard(createBoard(type));
    CBaseBoard* board = m_poller.board();
    if (!board) {
        m_connectError = tr("未知的板卡类型 %1").arg(type);
        return false;
    }
    if (!board->usartConnect(usart)) {
        m_connectError =
            portPermissionDenied(usart) ? portPermissionHint() : board->lastConnectError();
        return false;
    }
    const BoardCheck check = checkBoard(*board, board->kind());
    if (!check.refusal.isEmpty()) {
        m_connectError = check.refusal;
        board->unloadDevices();
        return false;
    }
    m_connectError.clear();
    m_poller.setChannelCount(check.channelCount);
    m_portWatcher.pause();
    // Set before polling starts, which may find the port broken at once.
    m_portName = usart;
    const QList<int> switchedOff = switchOffWhatALostRunLeftLit(usart);
    m_poller.setConnected(true);
    m_poller.resume();
    setConnected(true);
    emit sigBoardConnected(usart, board->kind().type);
    emit boardKindChanged();
    if (!switchedOff.isEmpty())
        emit sigRunLeftoversSwitchedOff(switchedOff);
    return true;
}

bool HostControl::disConnect()
{
    if (refusedDuringRun())
        return false;
    if (!m_poller.board()) {
        m_connectError = tr("未连接板卡");
        return false;
    }
    // Whatever state the board was in, a disconnect ends every attempt to reconnect it.
    m_reconnector.cancel();
    if (!releaseBoard()) {
        m_connectError = tr("无法卸载板卡设备");
        return false;
    }
    m_connectError.clear();
    m_portWatcher.resume();
    setConnected(false);
    emit sigBoardDisconnected();
    return true;
}

std::optional<QString> HostControl::reconnectBoard()
{
    // A failed explicit connect may have left no board (an unknown board type).
    CBaseBoard* board = m_poller.board();
    if (!board)
        return tr("未连接板卡");
    if (!board->usartConnect(m_portName))
        return board->lastConnectError();
    // Another board may have been plugged in meanwhile; the lost one is still awaited.
    const QString refusal = checkBoard(*board, board->kind()).refusal;
    if (!refusal.isEmpty()) {
        board->unloadDevices();
        return refusal;
    }
    return std::nullopt;
}

void HostControl::onBoardBack(const QString& port)
{
    m_poller.withBoard([](CBaseBoard* board) { board->setLoggingQuiet(false); });
    m_portWatcher.pause();
    m_poller.clearBreak();
    const QList<int> switchedOff = switchOffWhatALostRunLeftLit(port);
    m_poller.setConnected(true);
    m_poller.resume();
    setConnected(true);
    emit sigConnectFlag(port, true);
    if (!switchedOff.isEmpty())
        emit sigRunLeftoversSwitchedOff(switchedOff);
    sayCommandsDropped(m_poller.mailbox().reopen());
}

void HostControl::pulseOutputsOff(CBaseBoard& board, const std::vector<int>& channels)
{
    const BoardKind* kind = m_poller.kind();
    if (!kind || !kind->hasPulseWidth)
        return;
    for (int channel : channels) {
        if (!board.setDutyEnable(channel, false, 0, 0))
            return;
        m_poller.mailbox().notePulseOff(channel);
        // Queued from every caller, so that the window hears it after the
        // connection news of the same call (a board back).
        QMetaObject::invokeMethod(
            this, [this, channel] { emit sigUpdatePulseState(channel, false); },
            Qt::QueuedConnection);
    }
}

void HostControl::pulseOutputsOnOff(CBaseBoard& board, int channel)
{
    std::vector<int> on = m_poller.mailbox().pulseOutputsOn();
    if (channel != 0)
        on.erase(std::remove_if(on.begin(), on.end(), [&](int each) { return each != channel; }),
                 on.end());
    pulseOutputsOff(board, on);
}

std::vector<int> HostControl::everyPulseWidthChannel() const
{
    const BoardKind* kind = m_poller.kind();
    std::vector<int> channels;
    for (int channel = 1; kind && kind->hasPulseWidth && channel <= m_poller.channelCount();
         ++channel)
        channels.push_back(channel);
    return channels;
}

bool HostControl::refusedDuringRun()
{
    // The run's executor calls into the board: replacing or unloading it
    // under the run would pull it away in the middle of a call.
    if (!m_poller.held())
        return false;
    m_connectError = tr("序列正在运行，请先停止序列");
    return true;
}

bool HostControl::releaseBoard()
{
    m_poller.halt();
    // A break that the last pass found is no reason to reconnect a board
    // that is being let go.
    m_poller.clearBreak();
    // An unloaded board can't take the control mode; trying only logs a failure.
    if (m_poller.connected() && m_bAllOffOnRelease)
        switchEverythingOff();
    if (m_poller.connected())
        m_poller.board()->setContolMode(0);
    m_poller.setConnected(false);
    // What the operator asked of this board must not reach the next one.
    m_poller.mailbox().clear();
    sayCommandsDropped(m_poller.mailbox().reopen());
    m_poller.mailbox().forgetPulseOutputs();
    return m_poller.board()->unloadDevices();
}

void HostControl::switchEverythingOff()
{
    CBaseBoard& board = *m_poller.board();
    const int channelCount = m_poller.channelCount();
    for (int channel = 1; channel <= channelCount; ++channel) {
        if (!board.closeChannel(channel))
            return;
    }
    pulseOutputsOff(board, everyPulseWidthChannel());
    const BoardKind* kind = m_poller.kind();
    if (!kind || !kind->hasShutter)
        return;
    for (int channel = 1; channel <= channelCount; ++channel) {
        if (!board.setShutterPower(channel, false))
            return;
    }
}

void HostControl::setConnected(bool connected)
{
    if (std::exchange(m_connected, connected) != connected)
        emit connectedChanged();
}

QString HostControl::portAccessHint(const QString& port) const
{
    return portPermissionDenied(port) ? portPermissionHint() : QString();
}

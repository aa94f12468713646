/*
 * Turns the window's calls into work for the board along two routes. Operator settings are posted
 * to the poller's mailbox and announced with operatorCommandPosted, to be carried out later; the
 * methods ending in Cmd go through withBoard and have the board's answer when they return. What
 * polling finds comes back as the poller's signals, which the constructor forwards as this
 * object's own. Both routes share the one board that m_poller owns, so no pointer to it is kept
 * here.
 */
#include "HostControl.h"

#include "BoardKindFacts.h"
#include "BoardKinds.h"
#include "CBaseBoard.h"
#include "LogCategories.h"

namespace {

const int NoBoardChannelCount = 8;

} // namespace

// The reconnector gets its attempt, reconnectBoard, where an empty result means that the board is
// back, and its test for a run holding the board.
HostControl::HostControl(QObject* parent)
    : QObject(parent),
      m_reconnector([this] { return reconnectBoard(); }, [this] { return m_poller.held(); })
{
    // Direct: the poller tells them on the GUI thread, in one batch a pass
    // (or an operator's command during a run).
    connect(&m_poller, &BoardPoller::sigUpdateCurrentValue, this,
            &HostControl::sigUpdateCurrentValue, Qt::DirectConnection);
    connect(&m_poller, &BoardPoller::sigUpdatePowerState, this, &HostControl::sigUpdatePowerState,
            Qt::DirectConnection);
    connect(&m_poller, &BoardPoller::sigUpdateShutterState, this,
            &HostControl::sigUpdateShutterState, Qt::DirectConnection);
    connect(&m_poller, &BoardPoller::sigUpdatePulseState, this, &HostControl::sigUpdatePulseState,
            Qt::DirectConnection);
    connect(&m_poller, &BoardPoller::sigPollCycleDone, this, &HostControl::sigPollCycleDone,
            Qt::DirectConnection);
    connect(&m_poller, &BoardPoller::sigChannelCommandDone, this,
            &HostControl::sigChannelCommandDone, Qt::DirectConnection);
    // Queued: the poll thread emits it, and a halt that waits for the pass
    // must not run the handler inside that wait.
    connect(&m_poller, &BoardPoller::pollingEnded, this, &HostControl::onPollingEnded,
            Qt::QueuedConnection);
    connect(&m_portWatcher, &PortWatcher::portFound, this, &HostControl::serialGather);
    connect(&m_reconnector, &Reconnector::boardBack, this, &HostControl::onBoardBack);
    // A QObject with a parent can't be moved to another thread, so the poller has none.
    m_poller.moveToThread(&m_pollThread);
    m_pollThread.start(QThread::InheritPriority);
}

HostControl::~HostControl()
{
    // The board object outlives a disconnect, so releaseBoard may run a second time here; its
    // connected() checks then leave out the switch-offs and the control mode.
    if (m_poller.board())
        releaseBoard();
    // Destroying a QThread that still runs ends the program, so the thread has to finish before
    // the members go.
    m_pollThread.quit();
    m_pollThread.wait();
}

QString HostControl::lastConnectError() const
{
    return m_connectError;
}

int HostControl::getBoardType()
{
    return m_poller.withBoard(
        [](CBaseBoard* board) { return board ? board->readType() : NoBoardChannelCount; });
}

void HostControl::serialInit()
{
    m_portWatcher.scan();
}

void HostControl::setBoardType(int type)
{
    qCDebug(lucivoHostControl) << "board type" << type;
    // On false the pulse-output notes stay and no signal goes out.
    if (!m_poller.setBoardType(type))
        return;
    // What the operator set on one kind of board is nothing on another.
    m_poller.mailbox().forgetPulseOutputs();
    emit sigBoardTypeChanged(type);
    emit boardKindChanged();
}

QVariantMap HostControl::kindFacts() const
{
    return boardKindFacts(m_poller.kind());
}

QVariantMap HostControl::pulseWidthLimits() const
{
    return pulseWidthFacts();
}

void HostControl::setAllOffOnRelease(bool enabled)
{
    m_bAllOffOnRelease = enabled;
}

void HostControl::setChannelSwitch(int channel)
{
    // Posted before it is announced, here and in the setters below, so that the command already
    // waits when the poller hears of it.
    m_poller.mailbox().postSwitch(channel, true);
    operatorCommandPosted();
}

void HostControl::setCloseChannel(int channel)
{
    m_poller.mailbox().postSwitch(channel, false);
    operatorCommandPosted();
}

void HostControl::setChannelValue(int channel, double value)
{
    m_poller.mailbox().postValue(channel, value);
    operatorCommandPosted();
}

void HostControl::setChannelDuty(int channel, int value)
{
    m_poller.mailbox().postDuty(channel, value);
    operatorCommandPosted();
}

void HostControl::setChannelDutyTime(int channel, int msec)
{
    m_poller.mailbox().postDutyTime(channel, msec);
    operatorCommandPosted();
}

void HostControl::setChannelDutySwitch(int channel, bool state, int duty, int msec)
{
    m_poller.mailbox().postDutySwitch(channel, state, duty, msec);
    operatorCommandPosted();
    qCDebug(lucivoHostControl) << "pulse width of channel" << channel << (state ? "on" : "off");
}

void HostControl::setControlMode(int type)
{
    m_poller.mailbox().postControlMode(type);
    operatorCommandPosted();
}

void HostControl::setSequenceStatus(bool status)
{
    m_bSequenceStatus = status;
}

void HostControl::setShutterStatus(int channel, bool status)
{
    m_poller.mailbox().postShutter(channel, status);
    operatorCommandPosted();
}

bool HostControl::lightOpenCmd(int controlTableNum)
{
    return m_poller.withBoard(
        [&](CBaseBoard* board) { return board && board->lightOpen(controlTableNum); });
}

bool HostControl::lightCloseCmd(int controlTableNum)
{
    // The pulse-width output follows only once the board took the switch-off, within the same
    // withBoard call; after a refusal its note stays as it was.
    return m_poller.withBoard([&](CBaseBoard* board) {
        if (!board || !board->closeChannel(controlTableNum))
            return false;
        pulseOutputsOnOff(*board, controlTableNum);
        return true;
    });
}

bool HostControl::lightValueCmd(int channel, double value)
{
    return m_poller.withBoard(
        [&](CBaseBoard* board) { return board && board->setChanelCurrentValue(channel, value); });
}

bool HostControl::allChannelsPowerCmd(bool on)
{
    return m_poller.withBoard([&](CBaseBoard* board) {
        if (!board || !board->setAllChannelsPower(on))
            return false;
        // Channel 0 stands for every output noted as on: with 2 and 5 noted, both go off.
        // Switching on leaves the pulse outputs alone.
        if (!on)
            pulseOutputsOnOff(*board, 0);
        return true;
    });
}

std::optional<std::string> HostControl::switchStatesCmd()
{
    // No board gives the same empty result as a failed query; lastBoardFailure tells the two
    // apart.
    return m_poller.withBoard([](CBaseBoard* board) {
        return board ? board->readSwitchStates() : std::optional<std::string>();
    });
}

bool HostControl::lightOffAndShutCmd(int channel)
{
    return m_poller.withBoard([&](CBaseBoard* board) {
        if (!board || !switchChannelOffAndShut(*board, channel))
            return false;
        pulseOutputsOnOff(*board, channel);
        return true;
    });
}

QString HostControl::lastBoardFailure()
{
    return m_poller.withBoard([](CBaseBoard* board) {
        return board ? QString::fromStdString(board->lastFailureForOperator()) : tr("未连接板卡");
    });
}

void HostControl::allChannelsOff()
{
    const BoardKind* kind = m_poller.kind();
    const bool shutters = kind && kind->hasShutter;
    // Channels count from 1. Four channels with shutters make eight posts, off and shutter close
    // in turn, before the pulse outputs follow; a channel count of 0 posts none. One announcement
    // at the end covers them all.
    for (int channel = 1; channel <= m_poller.channelCount(); ++channel) {
        m_poller.mailbox().postSwitch(channel, false);
        if (shutters)
            m_poller.mailbox().postShutter(channel, false);
    }
    for (int channel : everyPulseWidthChannel())
        m_poller.mailbox().postPulseOff(channel);
    operatorCommandPosted();
}

void HostControl::setRunBoardCaller(RunBoardCaller* caller)
{
    m_poller.setRunBoardCaller(caller);
}

bool HostControl::carryOutWaitingCommand()
{
    return m_poller.carryOutWaitingCommand();
}

void HostControl::operatorCommandPosted()
{
    m_poller.commandPosted();
}

void HostControl::stopPolling()
{
    // While the hold lasts, refusedDuringRun turns down connects and disconnects, so each
    // stopPolling needs its startPolling.
    m_poller.hold();
}

void HostControl::startPolling()
{
    m_poller.letGo();
}

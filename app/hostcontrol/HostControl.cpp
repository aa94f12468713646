#include "HostControl.h"

#include "BoardCheck.h"
#include "BoardFactory.h"
#include "CBaseBoard.h"
#include "ChannelReading.h"
#include "PortScan.h"
#include "RunBoardCaller.h"

#include <QDebug>

namespace {

const int ReconnectIntervalMs = 2000;
const int RefreshIntervalMs = 1500;
const int FirstScanDelayMs = 1000;
const int RefreshStartDelayMs = 1500;
const int NoBoardChannelCount = 8;

} // namespace

HostControl::HostControl(QObject* parent) : QThread(parent)
{
    m_reconnectTimer.setInterval(ReconnectIntervalMs);
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &HostControl::slotReConnect);
    connect(&m_refreshTimer, &QTimer::timeout, this, &HostControl::slotRefreshPort);
    // Queued: the poll thread emits it, and a halt that waits for the thread
    // must not run the handler inside that wait.
    connect(this, &QThread::finished, this, &HostControl::slotThreadFinished, Qt::QueuedConnection);
    QTimer::singleShot(FirstScanDelayMs, this, [this] { serialInit(); });
    QTimer::singleShot(RefreshStartDelayMs, this, [this] { m_refreshTimer.start(); });
}

HostControl::~HostControl()
{
    if (m_pBoard)
        releaseBoard();
}

qlonglong HostControl::getInstance()
{
    return reinterpret_cast<qlonglong>(this);
}

bool HostControl::usartConnect(QString usart)
{
    if (refusedDuringRun())
        return false;
    haltPollThread();
    // This connect supersedes a break that the GUI thread has not handled
    // yet, and the reconnection of a board lost earlier.
    m_bPortBroken = false;
    m_reconnectTimer.stop();
    m_bConnected = false;
    m_pBoard.reset();
    m_pBoard = createBoard(m_type);
    if (!m_pBoard) {
        m_connectError = tr("未知的板卡类型 %1").arg(m_type);
        return false;
    }
    if (!m_pBoard->usartConnect(usart)) {
        m_connectError = m_pBoard->lastConnectError();
        return false;
    }
    const BoardCheck check = checkBoard(*m_pBoard, m_pBoard->kind());
    if (!check.refusal.isEmpty()) {
        m_connectError = check.refusal;
        m_pBoard->unloadDevices();
        return false;
    }
    m_connectError.clear();
    m_chCount = check.channelCount;
    m_refreshTimer.stop();
    // Set before the poll thread starts, which may find the port broken at once.
    m_portName = usart;
    m_bConnected = true;
    resumePollThread();
    emit sigBoardConnected(usart, m_type);
    return true;
}

QString HostControl::lastConnectError() const
{
    return m_connectError;
}

bool HostControl::disConnect()
{
    if (refusedDuringRun())
        return false;
    if (!m_pBoard) {
        m_connectError = tr("未连接板卡");
        return false;
    }
    // Whatever state the board was in, a disconnect ends every attempt to reconnect it.
    m_reconnectTimer.stop();
    if (!releaseBoard()) {
        m_connectError = tr("无法卸载板卡设备");
        return false;
    }
    m_connectError.clear();
    m_refreshTimer.start();
    emit sigBoardDisconnected();
    return true;
}

int HostControl::getBoardType()
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    return m_pBoard ? m_pBoard->readType() : NoBoardChannelCount;
}

void HostControl::serialInit()
{
    const QStringList ports = m_portScan.availablePortNames();
    const PortChanges changes = m_portDiff.update(ports);
    if (ports.isEmpty()) {
        qDebug() << "not find usart";
        return;
    }
    // A port that went away and came back was announced already.
    for (const QString& name : changes.added) {
        if (m_knownPorts.contains(name))
            continue;
        emit serialGather(name);
        m_knownPorts.append(name);
    }
}

void HostControl::setBoardType(int type)
{
    qDebug() << "type" << type;
    if (m_type.exchange(type) != type)
        emit sigBoardTypeChanged(type);
}

void HostControl::setAllOffOnRelease(bool enabled)
{
    m_bAllOffOnRelease = enabled;
}

void HostControl::setChannelSwitch(int channel)
{
    m_mailbox.postSwitch(channel, true);
    operatorCommandPosted();
}

void HostControl::setCloseChannel(int channel)
{
    m_mailbox.postSwitch(channel, false);
    operatorCommandPosted();
}

void HostControl::setChannelValue(int channel, double value)
{
    m_mailbox.postValue(channel, value);
    operatorCommandPosted();
}

void HostControl::setChannelDuty(int channel, int value)
{
    m_mailbox.postDuty(channel, value);
    operatorCommandPosted();
}

void HostControl::setChannelDutyTime(int channel, int msec)
{
    m_mailbox.postDutyTime(channel, msec);
    operatorCommandPosted();
}

void HostControl::setChannelDutySwitch(int channel, bool state, int duty, int msec)
{
    m_mailbox.postDutySwitch(channel, state, duty, msec);
    operatorCommandPosted();
    qDebug() << "set duty Switch";
}

void HostControl::setControlMode(int type)
{
    m_mailbox.postControlMode(type);
    operatorCommandPosted();
}

void HostControl::setSequenceStatus(bool status)
{
    m_bSequenceStatus = status;
}

void HostControl::setShutterStatus(int channel, bool status)
{
    m_mailbox.postShutter(channel, status);
    operatorCommandPosted();
}

bool HostControl::lightOpenCmd(int controlTableNum)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    return m_pBoard && m_pBoard->lightOpen(controlTableNum);
}

bool HostControl::lightCloseCmd(int controlTableNum)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    return m_pBoard && m_pBoard->closeChannel(controlTableNum);
}

bool HostControl::lightValueCmd(int channel, double value)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    return m_pBoard && m_pBoard->setChanelCurrentValue(channel, value);
}

void HostControl::allChannelsOff()
{
    const BoardKind* kind = boardKind(m_type);
    const bool shutters = kind && kind->hasShutter;
    for (int channel = 1; channel <= m_chCount; ++channel) {
        m_mailbox.postSwitch(channel, false);
        if (shutters)
            m_mailbox.postShutter(channel, false);
    }
    operatorCommandPosted();
}

void HostControl::setRunBoardCaller(RunBoardCaller* caller)
{
    std::lock_guard<std::mutex> lock(m_runCallerMutex);
    m_pRunCaller = caller;
}

bool HostControl::carryOutWaitingCommand()
{
    const std::optional<HostCommand> command = m_mailbox.takeNext(m_type);
    if (!command)
        return false;
    std::lock_guard<std::mutex> lock(m_boardMutex);
    if (!m_pBoard)
        return true;
    carryOut(*m_pBoard, *command);
    // Polling is held during a run: the panel hears what the board did from
    // here, read back, not what was clicked.
    const BoardKind* kind = boardKind(m_type);
    if (command->channel == 0 || !kind)
        return true;
    const std::atomic<bool> noHalt{false};
    const ChannelReading reading = readChannel(*m_pBoard, command->channel, *kind, noHalt);
    if (reading.isState())
        report(command->channel, reading,
               ChangedParts{true, true, reading.shutterOpen.has_value()});
    return true;
}

void HostControl::operatorCommandPosted()
{
    wakePollThread();
    std::lock_guard<std::mutex> lock(m_runCallerMutex);
    if (m_pRunCaller)
        m_pRunCaller->operatorCommandWaiting();
}

void HostControl::stopPolling()
{
    m_bPollingHeld = true;
    haltPollThread();
}

void HostControl::startPolling()
{
    m_bPollingHeld = false;
    resumePollThread();
}

void HostControl::run()
{
    qDebug() << "m_type = " << m_type.load();
    // A fresh start tells the panels every channel once.
    m_reported.forget();
    // Polling sleeps in the serial reads; without a channel to poll it
    // sleeps until there is a command.
    while (!m_bStop && !m_bPortBroken) {
        if (!pollChannels())
            waitForCommand();
    }
}

void HostControl::slotReConnect()
{
    // The run's executor is the board's one caller until the run has ended.
    if (m_bPollingHeld)
        return;
    qDebug() << "reConnectting--------------";
    // A failed explicit connect may have left no board (an unknown board type).
    if (!m_pBoard || !m_pBoard->usartConnect(m_portName))
        return;
    // Another board may have been plugged in meanwhile; the lost one is still awaited.
    if (!checkBoard(*m_pBoard, m_pBoard->kind()).refusal.isEmpty()) {
        m_pBoard->unloadDevices();
        return;
    }
    qDebug() << "reConnectting----successful";
    qInfo().noquote()
        << QStringLiteral("Board on %1 back after %2 ms").arg(m_portName).arg(m_outage.elapsed());
    m_reconnectTimer.stop();
    m_refreshTimer.stop();
    m_bPortBroken = false;
    m_bConnected = true;
    resumePollThread();
    emit sigConnectFlag(m_portName, true);
}

void HostControl::slotRefreshPort()
{
    serialInit();
}

void HostControl::slotThreadFinished()
{
    if (!m_bPortBroken)
        return;
    m_outage.start();
    qWarning().noquote() << QStringLiteral("Board on %1 lost: %2")
                                .arg(m_portName, QString::fromStdString(m_lostCause));
    {
        // A run that started meanwhile may be calling the board.
        std::lock_guard<std::mutex> lock(m_boardMutex);
        m_pBoard->unloadDevices();
    }
    m_reconnectTimer.start();
    emit sigConnectFlag(m_portName, false);
    qDebug() << "port breaked!";
}

void HostControl::haltPollThread()
{
    m_bStop = true;
    wakePollThread();
    wait();
}

void HostControl::wakePollThread()
{
    std::lock_guard<std::mutex> lock(m_pollWakeMutex);
    m_pollWake.notify_all();
}

void HostControl::waitForCommand()
{
    std::unique_lock<std::mutex> lock(m_pollWakeMutex);
    m_pollWake.wait(lock, [this] { return m_bStop || m_mailbox.countFor(m_type) > 0; });
}

void HostControl::resumePollThread()
{
    if (!m_bConnected || m_bPollingHeld || isRunning())
        return;
    m_lossJudge.reset();
    m_bStop = false;
    start(QThread::InheritPriority);
}

bool HostControl::refusedDuringRun()
{
    // The run's executor calls into the board: replacing or unloading it
    // under the run would pull it away in the middle of a call.
    if (!m_bPollingHeld)
        return false;
    m_connectError = tr("序列正在运行，请先停止序列");
    return true;
}

bool HostControl::releaseBoard()
{
    haltPollThread();
    // A break that the last pass found is no reason to reconnect a board
    // that is being let go.
    m_bPortBroken = false;
    // An unloaded board can't take the control mode; trying only logs a failure.
    if (m_bConnected && m_bAllOffOnRelease)
        switchEverythingOff();
    if (m_bConnected)
        m_pBoard->setContolMode(0);
    m_bConnected = false;
    // What the operator asked of this board must not reach the next one.
    m_mailbox.clear();
    return m_pBoard->unloadDevices();
}

void HostControl::switchEverythingOff()
{
    for (int channel = 1; channel <= m_chCount; ++channel) {
        if (!m_pBoard->closeChannel(channel))
            return;
    }
    const BoardKind* kind = boardKind(m_type);
    if (!kind || !kind->hasShutter)
        return;
    for (int channel = 1; channel <= m_chCount; ++channel) {
        if (!m_pBoard->setShutterPower(channel, false))
            return;
    }
}

void HostControl::runWaitingCommands()
{
    // One at a time, so that a halt waits for one command, not for all that
    // piled up; the rest keep waiting. Commands posted meanwhile go out in
    // the next pass.
    const int boardType = m_type;
    for (std::size_t due = m_mailbox.countFor(boardType); due > 0 && !m_bStop; --due) {
        const std::optional<HostCommand> command = m_mailbox.takeNext(boardType);
        if (!command)
            return;
        std::lock_guard<std::mutex> lock(m_boardMutex);
        carryOut(*m_pBoard, *command);
        // The panel may show what was clicked; the next read tells it what
        // the board did, even when that is what it did before.
        m_reported.forget(command->channel);
    }
}

bool HostControl::pollChannels()
{
    runWaitingCommands();
    const BoardKind* kind = boardKind(m_type);
    if (!kind || m_chCount <= 0)
        return false;
    for (int channel = 1; channel <= m_chCount; ++channel) {
        // A halt waits for the read under way, not the whole cycle. Waiting
        // commands go out between channels, so that a click waits for one
        // channel's reads.
        if (m_bStop)
            return true;
        if (channel > 1)
            runWaitingCommands();
        if (!pollChannel(channel, *kind))
            return true;
    }
    if (!m_bStop && !m_bPortBroken)
        emit sigPollCycleDone();
    return true;
}

bool HostControl::pollChannel(int channel, const BoardKind& kind)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    const ChannelReading reading = readChannel(*m_pBoard, channel, kind, m_bStop);
    for (int answered = 0; answered < reading.answeredExchanges; ++answered)
        m_lossJudge.answered();
    if (reading.failure) {
        if (m_lossJudge.failed()) {
            // What a lost board's reads gave is no state of its channels.
            m_lostCause = *reading.failure;
            m_bPortBroken = true;
            m_bConnected = false;
            if (!kind.hasShutter)
                qDebug() << "...thread exit";
        }
        return false;
    }
    if (reading.isState() && !m_mailbox.holdsChannel(channel, kind.type)) {
        // Only what changed since the last report, so that an unchanged
        // board costs the window nothing.
        report(channel, reading, m_reported.update(channel, reading));
    }
    return true;
}

void HostControl::report(int channel, const ChannelReading& reading, const ChangedParts& parts)
{
    if (parts.current)
        emit sigUpdateCurrentValue(channel, reading.current);
    if (parts.powered)
        emit sigUpdatePowerState(channel, reading.powered);
    if (parts.shutter)
        emit sigUpdateShutterState(channel, *reading.shutterOpen);
}

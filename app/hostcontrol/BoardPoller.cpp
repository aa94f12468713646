#include "BoardPoller.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"
#include "ChannelReading.h"
#include "RunBoardCaller.h"

#include <QDebug>

BoardPoller::BoardPoller() = default;

BoardPoller::~BoardPoller() = default;

void BoardPoller::replaceBoard(std::unique_ptr<CBaseBoard> board)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    m_pBoard.reset();
    m_pBoard = std::move(board);
}

void BoardPoller::halt()
{
    m_bStop = true;
    wake();
    std::unique_lock<std::mutex> lock(m_runningMutex);
    m_runningEnded.wait(lock, [this] { return !m_running; });
}

void BoardPoller::resume()
{
    std::lock_guard<std::mutex> lock(m_runningMutex);
    if (!m_bConnected || m_bPollingHeld || m_running)
        return;
    m_lossJudge.reset();
    m_bStop = false;
    m_running = true;
    QMetaObject::invokeMethod(this, &BoardPoller::pollUntilHalted, Qt::QueuedConnection);
}

bool BoardPoller::running() const
{
    std::lock_guard<std::mutex> lock(m_runningMutex);
    return m_running;
}

void BoardPoller::hold()
{
    m_bPollingHeld = true;
    halt();
}

void BoardPoller::letGo()
{
    m_bPollingHeld = false;
    resume();
}

void BoardPoller::pollUntilHalted()
{
    emit pollingStarted();
    qDebug() << "m_type = " << m_type.load();
    // A fresh start tells the panels every channel once.
    m_reported.forget();
    // Polling sleeps in the serial reads; without a channel to poll it
    // sleeps until there is a command.
    while (!m_bStop && !m_bPortBroken) {
        if (!pollChannels())
            waitForCommand();
    }
    emit pollingEnded();
    std::lock_guard<std::mutex> lock(m_runningMutex);
    m_running = false;
    m_runningEnded.notify_all();
}

void BoardPoller::commandPosted()
{
    wake();
    std::lock_guard<std::mutex> lock(m_runCallerMutex);
    if (m_pRunCaller)
        m_pRunCaller->operatorCommandWaiting();
}

void BoardPoller::setRunBoardCaller(RunBoardCaller* caller)
{
    std::lock_guard<std::mutex> lock(m_runCallerMutex);
    m_pRunCaller = caller;
}

bool BoardPoller::carryOutWaitingCommand()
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

void BoardPoller::wake()
{
    std::lock_guard<std::mutex> lock(m_pollWakeMutex);
    m_pollWake.notify_all();
}

void BoardPoller::waitForCommand()
{
    std::unique_lock<std::mutex> lock(m_pollWakeMutex);
    m_pollWake.wait(lock, [this] { return m_bStop || m_mailbox.countFor(m_type) > 0; });
}

void BoardPoller::runWaitingCommands()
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

bool BoardPoller::pollChannels()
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

bool BoardPoller::pollChannel(int channel, const BoardKind& kind)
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

void BoardPoller::report(int channel, const ChannelReading& reading, const ChangedParts& parts)
{
    if (parts.current)
        emit sigUpdateCurrentValue(channel, reading.current);
    if (parts.powered)
        emit sigUpdatePowerState(channel, reading.powered);
    if (parts.shutter)
        emit sigUpdateShutterState(channel, *reading.shutterOpen);
}

#include "BoardPoller.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"
#include "ChannelReading.h"
#include "LogCategories.h"
#include "ThreadPriority.h"

BoardPoller::BoardPoller() = default;

BoardPoller::~BoardPoller() = default;

void BoardPoller::replaceBoard(std::unique_ptr<CBaseBoard> board)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    m_pBoard.reset();
    m_pBoard = std::move(board);
    m_boardKind = m_pBoard ? &m_pBoard->kind() : nullptr;
}

const BoardKind* BoardPoller::kind() const
{
    const BoardKind* inHand = m_boardKind;
    return inHand ? inHand : boardKind(m_type);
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
    raiseThreadPriority("Poll");
    emit pollingStarted();
    qCDebug(lucivoHostControl) << "polling board type" << (kind() ? kind()->type : -1);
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

void BoardPoller::wake()
{
    std::lock_guard<std::mutex> lock(m_pollWakeMutex);
    m_pollWake.notify_all();
}

void BoardPoller::waitForCommand()
{
    std::unique_lock<std::mutex> lock(m_pollWakeMutex);
    m_pollWake.wait(lock, [this] {
        const BoardKind* kind = this->kind();
        return m_bStop || (kind && m_mailbox.countFor(kind->type) > 0);
    });
}

bool BoardPoller::pollChannels()
{
    // Counted before the commands waiting go out, so that every reading of
    // this pass comes after the commands posted before the count.
    const int pass = ++m_startedPasses;
    runWaitingCommands();
    const BoardKind* kind = this->kind();
    const bool polled = kind && m_chCount > 0;
    if (polled)
        readPass(pass, *kind);
    // The window wakes once for the pass, whatever ended it.
    m_reports.send();
    return polled;
}

void BoardPoller::readPass(int pass, const BoardKind& kind)
{
    // Every channel's intensity, then one answer for every channel's switch
    // (and shutter) state. A halt waits for the exchange under way, not the
    // whole cycle, and waiting commands go out between exchanges, so that a
    // click waits for one exchange.
    m_commandedInCycle.clear();
    m_channelsRead = 0;
    std::vector<double> currents;
    currents.reserve(std::size_t(m_chCount));
    for (int channel = 1; channel <= m_chCount; ++channel) {
        if (m_bStop)
            return;
        if (channel > 1)
            runWaitingCommands();
        std::optional<double> current;
        if (!exchange([&](CBaseBoard& board) {
                current = board.readCurrentValue(channel);
                return current.has_value();
            }))
            return;
        currents.push_back(*current);
        m_channelsRead = channel;
    }
    const std::optional<std::string> switches = readStates(&CBaseBoard::readSwitchStates);
    if (!switches)
        return;
    std::optional<std::string> shutters;
    if (kind.hasShutter && !(shutters = readStates(&CBaseBoard::readShutterStates)))
        return;
    QList<int> channelsRead;
    for (int channel = 1; channel <= m_chCount; ++channel) {
        ChannelReading reading;
        reading.current = currents[channel - 1];
        const std::optional<bool> powered = channelState(*switches, channel);
        // A channel the answer leaves out is no state the board told.
        if (!powered) {
            noteFailure("the switch states \"" + *switches + "\" leave out channel "
                        + std::to_string(channel));
            return;
        }
        reading.powered = *powered;
        if (shutters)
            reading.shutterOpen = channelState(*shutters, channel);
        // A channel commanded after its read in this cycle: the next cycle
        // tells it.
        if (!m_mailbox.holdsChannel(channel, kind.type) && !m_commandedInCycle.count(channel)) {
            // Only what changed since the last report, so that an unchanged
            // board costs the window nothing.
            reportLater(channel, reading, m_reported.update(channel, reading));
            channelsRead.append(channel);
        }
    }
    if (!m_bStop && !m_bPortBroken)
        m_reports.add([this, pass, channelsRead] { emit sigPollCycleDone(pass, channelsRead); });
}

std::optional<std::string> BoardPoller::readStates(std::optional<std::string> (CBaseBoard::*read)())
{
    if (m_bStop)
        return std::nullopt;
    runWaitingCommands();
    std::optional<std::string> states;
    exchange([&](CBaseBoard& board) {
        states = (board.*read)();
        return states.has_value();
    });
    return states;
}

std::optional<bool> BoardPoller::channelState(const std::string& states, int channel)
{
    if (channel < 1 || std::size_t(channel) > states.size())
        return std::nullopt;
    return states[std::size_t(channel) - 1] == '1';
}

bool BoardPoller::exchange(const std::function<bool(CBaseBoard&)>& call)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    if (call(*m_pBoard)) {
        m_lossJudge.answered();
        return true;
    }
    noteFailure(m_pBoard->lastFailureForOperator());
    return false;
}

void BoardPoller::noteFailure(const std::string& cause)
{
    if (!m_lossJudge.failed())
        return;
    // What a lost board's reads gave is no state of its channels.
    m_lostCause = cause;
    // Asked of a board that went away, they would go out when it came back,
    // seconds later and unasked.
    m_droppedAtLoss = m_mailbox.closeForLoss();
    m_bPortBroken = true;
    m_bConnected = false;
    if (!kind() || !kind()->hasShutter)
        qCDebug(lucivoHostControl) << "...thread exit";
}

void BoardPoller::reportLater(int channel, const ChannelReading& reading, const ChangedParts& parts)
{
    if (parts.current || parts.powered || parts.shutter)
        m_reports.add([this, channel, reading, parts] { report(channel, reading, parts); });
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

// The board poller's side of the operator's commands: carried out from the
// mailbox between polling's exchanges, or by a run's caller while a run
// holds the board, and a run's own switches told to the window.
#include "BoardPoller.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"
#include "ChannelReading.h"
#include "RunBoardCaller.h"

namespace {

// A waiting command per setting of each channel, and the control mode.
const int MostCommandsInARow = 64;

} // namespace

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
    const BoardKind* kind = this->kind();
    const std::optional<HostCommand> command = kind ? m_mailbox.takeNext(kind->type) : std::nullopt;
    if (!command)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_boardMutex);
        if (!m_pBoard)
            return true;
        carryOutAndTell(*command);
        // Polling is held during a run: the panel hears what the board did
        // from here, read back, not what was clicked.
        if (command->channel != 0) {
            const std::atomic<bool> noHalt{false};
            const ChannelReading reading = readChannel(*m_pBoard, command->channel, *kind, noHalt);
            if (reading.isState())
                reportLater(command->channel, reading,
                            ChangedParts{true, true, reading.shutterOpen.has_value()});
        }
    }
    m_reports.send();
    return true;
}

void BoardPoller::reportSwitched(int channel, bool on, std::optional<double> percent)
{
    ChannelReading reading;
    reading.powered = on;
    reading.current = percent.value_or(0.0);
    report(channel, reading, ChangedParts{percent.has_value(), true, false});
}

void BoardPoller::runWaitingCommands()
{
    // One at a time, so that a halt waits for one command, not for all that
    // piled up; the rest keep waiting. Those posted meanwhile go out too,
    // right after the exchange under way, though no more in a row than the
    // mailbox holds at once, so that a client that never pauses still lets
    // polling read on.
    const BoardKind* kind = this->kind();
    if (!kind)
        return;
    const int boardType = kind->type;
    for (int taken = 0; taken < MostCommandsInARow && !m_bStop; ++taken) {
        const std::optional<HostCommand> command = m_mailbox.takeNext(boardType);
        if (!command)
            return;
        std::lock_guard<std::mutex> lock(m_boardMutex);
        carryOutAndTell(*command);
        // The panel may show what was clicked; the next read tells it what
        // the board did, even when that is what it did before.
        m_reported.forget(command->channel);
        // Its intensity read this cycle came before the command.
        if (command->channel <= m_channelsRead)
            m_commandedInCycle.insert(command->channel);
    }
}

void BoardPoller::carryOutAndTell(const HostCommand& command)
{
    const bool accepted = carryOut(*m_pBoard, command);
    const int channel = command.channel;
    if (channel != 0)
        m_reports.add([this, channel, accepted] { emit sigChannelCommandDone(channel, accepted); });
    if (accepted && command.kind == CommandKind::DutySwitch)
        m_reports.add(
            [this, channel, on = command.pulse.enabled] { emit sigUpdatePulseState(channel, on); });
}

/*
 * Holds operator commands in posting order, behind one mutex, until the poll thread takes those
 * its board type carries out. Each post builds a command and ends in storeLocked(), which
 * overwrites a waiting command for the same channel and setting or appends a new one. Pulse-width
 * commands are stored with kind and channel only; their numbers live in m_pulseByChannel and are
 * copied in when takeNext() hands the command over. Between closeForLoss() and reopen(), posts go
 * to a second list that is only counted.
 */
#include "CommandMailbox.h"

#include <algorithm>
#include <utility>

namespace {

// Kinds that set the same thing on the board: the later one wins.
int settingOf(CommandKind kind)
{
    // An Open waiting for channel 3 and a later Close for it both map to Open, so the Close takes
    // the Open's place. Duty, DutyTime and DutySwitch map to themselves, so one of each can wait
    // for the same channel.
    switch (kind) {
    case CommandKind::Close:
        return static_cast<int>(CommandKind::Open);
    case CommandKind::ShutterClose:
        return static_cast<int>(CommandKind::ShutterOpen);
    default:
        return static_cast<int>(kind);
    }
}

// Names the kinds that takeNext() fills from m_pulseByChannel. A kind posted through postPulse()
// but missing here would go out with the default PulseSettings: duty 50, period 10, off.
bool isPulseWidth(CommandKind kind)
{
    return kind == CommandKind::Duty || kind == CommandKind::DutyTime
        || kind == CommandKind::DutySwitch;
}

HostCommand commandFor(CommandKind kind, int channel)
{
    HostCommand command;
    command.kind = kind;
    command.channel = channel;
    return command;
}

} // namespace

void CommandMailbox::postValue(int channel, double value)
{
    HostCommand command = commandFor(CommandKind::Value, channel);
    command.value = value;
    postChannelCommand(command);
}

void CommandMailbox::postSwitch(int channel, bool on)
{
    postChannelCommand(commandFor(on ? CommandKind::Open : CommandKind::Close, channel));
}

void CommandMailbox::postDuty(int channel, int duty)
{
    postPulse(CommandKind::Duty, channel, [duty](PulseSettings& pulse) { pulse.duty = duty; });
}

void CommandMailbox::postDutyTime(int channel, int periodMs)
{
    postPulse(CommandKind::DutyTime, channel,
              [periodMs](PulseSettings& pulse) { pulse.periodMs = periodMs; });
}

void CommandMailbox::postDutySwitch(int channel, bool enabled, int duty, int periodMs)
{
    postPulse(CommandKind::DutySwitch, channel, [=](PulseSettings& pulse) {
        // Overwrites all three settings, where the other pulse posts change one field and keep the
        // rest.
        pulse = PulseSettings{duty, periodMs, enabled};
    });
}

void CommandMailbox::postPulseOff(int channel)
{
    postPulse(CommandKind::DutySwitch, channel,
              [](PulseSettings& pulse) { pulse.enabled = false; });
}

void CommandMailbox::postControlMode(int mode)
{
    // Channel 0 goes straight to storeLocked(), because postChannelCommand() would drop it.
    HostCommand command = commandFor(CommandKind::ControlMode, 0);
    command.controlMode = mode;
    std::lock_guard<std::mutex> lock(m_mutex);
    storeLocked(command);
}

void CommandMailbox::postShutter(int channel, bool open)
{
    postChannelCommand(
        commandFor(open ? CommandKind::ShutterOpen : CommandKind::ShutterClose, channel));
}

std::optional<HostCommand> CommandMailbox::takeNext(int boardType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto next = std::find_if(m_waiting.begin(), m_waiting.end(),
                             [&](const HostCommand& c) { return boardHandles(boardType, c.kind); });
    if (next == m_waiting.end())
        return std::nullopt;
    // Copied before the erase, which invalidates the iterator.
    HostCommand taken = *next;
    m_waiting.erase(next);
    // With duty 20 and then period 5 posted for a channel, the waiting Duty command already leaves
    // with both 20 and 5, since the settings are read here and not at posting.
    if (isPulseWidth(taken.kind))
        taken.pulse = m_pulseByChannel[taken.channel];
    return taken;
}

std::size_t CommandMailbox::countFor(int boardType) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::count_if(m_waiting.begin(), m_waiting.end(),
                         [&](const HostCommand& c) { return boardHandles(boardType, c.kind); });
}

void CommandMailbox::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting.clear();
}

std::size_t CommandMailbox::closeForLoss()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_droppedWhileClosed.clear();
    // The exchange empties m_waiting and yields the old list, so the count and the clearing happen
    // under one lock.
    return std::exchange(m_waiting, {}).size();
}

std::size_t CommandMailbox::reopen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = false;
    return std::exchange(m_droppedWhileClosed, {}).size();
}

std::vector<int> CommandMailbox::pulseOutputsOn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> channels;
    for (const auto& [channel, pulse] : m_pulseByChannel) {
        if (pulse.enabled)
            channels.push_back(channel);
    }
    return channels;
}

void CommandMailbox::notePulseOff(int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A channel never posted to gets an entry here with default duty and period, which counts as
    // off.
    m_pulseByChannel[channel].enabled = false;
}

void CommandMailbox::forgetPulseOutputs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_pulseByChannel)
        entry.second.enabled = false;
}

bool CommandMailbox::holdsChannel(int channel, int boardType) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_waiting.begin(), m_waiting.end(), [&](const HostCommand& c) {
        return c.channel == channel && boardHandles(boardType, c.kind);
    });
}

void CommandMailbox::postChannelCommand(const HostCommand& command)
{
    if (command.channel == 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    storeLocked(command);
}

void CommandMailbox::postPulse(CommandKind kind, int channel,
                               const std::function<void(PulseSettings&)>& update)
{
    if (channel == 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The update runs under the mutex, so takeNext() cannot copy half-changed settings. While
    // closed it is skipped, but the command is still stored so that reopen() can count it.
    if (!m_closed)
        update(m_pulseByChannel[channel]);
    storeLocked(commandFor(kind, channel));
}

void CommandMailbox::storeLocked(const HostCommand& command)
{
    // The caller must hold m_mutex, which is not recursive. Overwriting keeps the place in the
    // queue: value 10 for channel 1, value 5 for channel 2, then value 30 for channel 1 leaves 30
    // for channel 1 first and 5 for channel 2 second.
    std::vector<HostCommand>& commands = m_closed ? m_droppedWhileClosed : m_waiting;
    auto waiting = std::find_if(commands.begin(), commands.end(), [&](const HostCommand& c) {
        return c.channel == command.channel && settingOf(c.kind) == settingOf(command.kind);
    });
    if (waiting != commands.end())
        *waiting = command;
    else
        commands.push_back(command);
}

// Operator commands waiting for the poll thread. Posted from the GUI thread
// or the sequencer's command thread, taken by the poll thread between polling
// cycles. Each waiting command keeps its own channel and arguments; a later
// command for the same setting of the same channel replaces the waiting one
// in its place, so a slider drag sends only its last value.
#pragma once

#include "HostCommand.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

class CommandMailbox {
public:
    // Channel commands for channel 0 address no channel and are dropped.
    void postValue(int channel, double value);
    void postSwitch(int channel, bool on);
    void postDuty(int channel, int duty);
    void postDutyTime(int channel, int periodMs);
    void postDutySwitch(int channel, bool enabled, int duty, int periodMs);
    // Switches the channel's pulse-width output off, its duty and period kept.
    void postPulseOff(int channel);
    void postControlMode(int mode);
    void postShutter(int channel, bool open);

    // Removes and returns the first posted of the waiting commands that
    // boardType carries out; the others stay waiting. A pulse-width command
    // carries its channel's settings as they stand now.
    std::optional<HostCommand> takeNext(int boardType);
    // How many waiting commands boardType carries out.
    std::size_t countFor(int boardType) const;
    // Drops every waiting command; pulse settings stay.
    void clear();

    // At a board's loss: drops every waiting command and gives how many
    // waited; until reopen() every posted command is dropped as well, and
    // leaves the pulse settings as they were, so that nothing asked of the
    // lost board reaches it when it comes back.
    std::size_t closeForLoss();
    // Takes commands again; gives how many were dropped since closeForLoss(),
    // a later one for the same setting counting as the one it replaced.
    std::size_t reopen();

    // Channels whose pulse-width output was last asked to be on.
    std::vector<int> pulseOutputsOn() const;
    // The output was switched off other than by a posted command.
    void notePulseOff(int channel);
    // A new connection or board knows of no output that is on.
    void forgetPulseOutputs();

    // A command that boardType carries out waits for this channel.
    bool holdsChannel(int channel, int boardType) const;

private:
    void postChannelCommand(const HostCommand& command);
    void postPulse(CommandKind kind, int channel,
                   const std::function<void(PulseSettings&)>& update);
    // Replaces the waiting (or, while closed, dropped) command for the same
    // setting, or appends.
    void storeLocked(const HostCommand& command);

    mutable std::mutex m_mutex;
    std::vector<HostCommand> m_waiting;
    bool m_closed = false;
    std::vector<HostCommand> m_droppedWhileClosed;
    std::map<int, PulseSettings> m_pulseByChannel;
};

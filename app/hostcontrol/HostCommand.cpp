/*
 * Decides by board type which commands a board carries out, and turns a command into a call on the
 * board. The mailbox asks boardHandles() before handing a command over; carryOut() does not check
 * again, so its caller must pass a command that suits the board.
 */
#include "HostCommand.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"

bool boardHandles(int boardType, CommandKind kind)
{
    // An unknown board type handles nothing, so takeNext() leaves every command waiting for it.
    const BoardKind* board = boardKind(boardType);
    if (!board)
        return false;
    switch (kind) {
    case CommandKind::Value:
    case CommandKind::Open:
    case CommandKind::Close:
        return true;
    case CommandKind::Duty:
    case CommandKind::DutyTime:
    case CommandKind::DutySwitch:
    case CommandKind::ControlMode:
        return board->hasPulseWidth;
    case CommandKind::ShutterOpen:
    case CommandKind::ShutterClose:
        return board->hasShutter;
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return false;
}

bool carryOut(CBaseBoard& board, const HostCommand& command)
{
    const int channel = command.channel;
    const PulseSettings& pulse = command.pulse;
    switch (command.kind) {
    case CommandKind::Value:
        return board.setChanelCurrentValue(channel, command.value);
    case CommandKind::Open:
        return board.lightOpen(channel);
    case CommandKind::Close:
        return board.closeChannel(channel);
    case CommandKind::Duty:
        // Duty is sent whether the output is on or off, unlike the period below.
        return board.setChannelDuty(channel, pulse.duty);
    case CommandKind::DutyTime:
        // The board takes a period while its output is on; while off, the
        // period waits for the switch-on, which sends it.
        return !pulse.enabled || board.setChannelDutyPeriod(channel, pulse.periodMs);
    case CommandKind::DutySwitch:
        return board.setDutyEnable(channel, pulse.enabled, pulse.duty, pulse.periodMs);
    case CommandKind::ControlMode:
        return board.setContolMode(command.controlMode);
    case CommandKind::ShutterOpen:
        return board.setShutterPower(channel, true);
    case CommandKind::ShutterClose:
        return board.setShutterPower(channel, false);
    }
    return false;
}

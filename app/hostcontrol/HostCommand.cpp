#include "HostCommand.h"

#include "BoardKinds.h"
#include "CBaseBoard.h"

bool boardHandles(int boardType, CommandKind kind)
{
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
    return false;
}

void carryOut(CBaseBoard& board, const HostCommand& command)
{
    const int channel = command.channel;
    const PulseSettings& pulse = command.pulse;
    switch (command.kind) {
    case CommandKind::Value:
        board.setChanelCurrentValue(channel, command.value);
        break;
    case CommandKind::Open:
        board.lightOpen(channel);
        break;
    case CommandKind::Close:
        board.closeChannel(channel);
        break;
    case CommandKind::Duty:
        board.setChannelDuty(channel, pulse.duty);
        break;
    case CommandKind::DutyTime:
        board.setDutyEnable(channel, false, pulse.duty, pulse.periodMs);
        board.setDutyEnable(channel, pulse.enabled, pulse.duty, pulse.periodMs);
        break;
    case CommandKind::DutySwitch:
        board.setDutyEnable(channel, pulse.enabled, pulse.duty, pulse.periodMs);
        break;
    case CommandKind::ControlMode:
        board.setContolMode(command.controlMode);
        break;
    case CommandKind::ShutterOpen:
        board.setShutterPower(channel, true);
        break;
    case CommandKind::ShutterClose:
        board.setShutterPower(channel, false);
        break;
    }
}

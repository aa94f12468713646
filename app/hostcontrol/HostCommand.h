// One operator command waiting for the poll thread, which board type carries
// it out, and how a board carries it out.
#pragma once

class CBaseBoard;

enum class CommandKind {
    Value,
    Open,
    Close,
    Duty,
    DutyTime,
    DutySwitch,
    ControlMode,
    ShutterOpen,
    ShutterClose
};

// Pulse-width output settings of one channel, as last posted by the operator.
struct PulseSettings {
    int duty = 50;
    int periodMs = 10;
    bool enabled = false;
};

struct HostCommand {
    CommandKind kind = CommandKind::Value;
    // 0 for the control mode, which addresses the whole board.
    int channel = 0;
    double value = 0.0;
    PulseSettings pulse;
    int controlMode = 0;
};

bool boardHandles(int boardType, CommandKind kind);

// False when the board did not take the command; what went wrong is in the
// log, and the next poll shows what the board does.
bool carryOut(CBaseBoard& board, const HostCommand& command);

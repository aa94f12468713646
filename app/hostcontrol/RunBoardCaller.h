// The thread that talks to the board while a sequence run holds it. Host
// control tells it when an operator command waits, and it carries the command
// out between its own (HostControl::carryOutWaitingCommand).
#pragma once

class RunBoardCaller {
public:
    // Called on the posting thread; must not wait for the board.
    virtual void operatorCommandWaiting() = 0;

protected:
    ~RunBoardCaller() = default;
};

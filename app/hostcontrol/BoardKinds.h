// What each kind of board is and can do, in one table that the factory, the
// command mailbox and the poll loop read.
#pragma once

#include <memory>

class CBaseBoard;

// The board type chosen in the user interface.
enum BoardType : int { LedBoardType = 0, LaserBoardType = 1 };

struct BoardKind {
    int type;
    // The board device in the board's own core.
    const char* label;
    const char* moduleName;
    const char* deviceName;
    bool hasShutter;
    // Pulse-width output and the intensity control mode.
    bool hasPulseWidth;
    // The channel counts a board of this kind can report.
    int minChannels;
    int maxChannels;
    std::unique_ptr<CBaseBoard> (*make)();
};

// Null for a type that is no board.
const BoardKind* boardKind(int type);

// What each kind of board is and can do, in one table that the factory, the
// command mailbox, the poll loop, the control socket and the window read.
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
    // The intensity it takes, in tenths of a percent from 0.
    int maxIntensityTenths;
    // The pulse width's duty in percent and period in ms, where it has one.
    int minDutyPercent;
    int maxDutyPercent;
    int minPeriodMs;
    int maxPeriodMs;
    std::unique_ptr<CBaseBoard> (*make)();

    bool takesDuty(int percent) const;
    bool takesPeriod(int ms) const;
};

// Null for a type that is no board.
const BoardKind* boardKind(int type);
// The kind that has a pulse width, whose limits a setting is checked against before the board
// is known.
const BoardKind& pulseWidthKind();
// The most channels, and the highest intensity in percent, a board of any kind has.
int mostChannelsOfAnyKind();
double mostIntensityPercentOfAnyKind();

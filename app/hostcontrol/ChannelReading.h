// Reading one channel of a board and judging what the reads mean: its state,
// an unknown shutter, or an exchange with the board that went wrong.
#pragma once

#include <atomic>
#include <optional>
#include <string>

class CBaseBoard;
struct BoardKind;

struct ChannelReading {
    // Intensity in percent, to the board's tenths.
    double current = 0.0;
    bool powered = false;
    // Boards with a shutter only; empty while the board has not reported it.
    std::optional<bool> shutterOpen;
    // Exchanges with the board that went through.
    int answeredExchanges = 0;
    // What went wrong when an exchange failed; the reading ends there, and
    // what it holds is no state of the channel.
    std::optional<std::string> failure;
    // False when a halt came between the reads: nothing is known then.
    bool complete = true;

    bool isState() const { return complete && !failure; }
};

// Reads current, switch and (where the kind has one) the shutter. A halt
// raised meanwhile ends the reading after the read under way.
ChannelReading readChannel(CBaseBoard& board, int channel, const BoardKind& kind,
                           const std::atomic<bool>& halt);

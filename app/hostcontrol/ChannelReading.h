// Reading one channel of a board and judging what the reads mean: its state,
// an unknown shutter, or a board that no longer answers.
#pragma once

#include <atomic>
#include <optional>

class CBaseBoard;
struct BoardKind;

struct ChannelReading {
    // Intensity in whole percent, as the panels show it.
    int current = 0;
    bool powered = false;
    // Boards with a shutter only; empty while the board has not reported it.
    std::optional<bool> shutterOpen;
    // The switch read failed: the board no longer answers, and the other
    // reads are no state of the channel.
    bool lost = false;
    // False when a halt came between the reads: nothing is known then.
    bool complete = true;
};

// Reads current, switch and (where the kind has one) the shutter. A halt
// raised meanwhile ends the reading after the read under way.
ChannelReading readChannel(CBaseBoard& board, int channel, const BoardKind& kind,
                           const std::atomic<bool>& halt);

// Whether the board behind a freshly connected port is one the host can
// drive as the chosen kind: its channel count within the kind's limits, and
// its answer to the kind's own switch query.
#pragma once

#include <QString>

class CBaseBoard;
struct BoardKind;

struct BoardCheck {
    int channelCount = 0;
    // Empty when the board passed; else why it is refused, for the operator.
    QString refusal;
};

BoardCheck checkBoard(CBaseBoard& board, const BoardKind& kind);

// What the editor marks and what a start refuses: steps that no board could
// carry out, steps the connected board can't, and a run that would switch
// nothing. One check for the editor, the window's start and the socket's.
#pragma once

#include "SeqChannelItem.h"

#include <QString>

// The board a run would go to: its channel count, 0 when none is connected.
struct RunBoard {
    int channelCount = 0;
};

// Why the step can't be carried out (a channel outside what any board has,
// or that the connected board lacks; an intensity outside 0 to 100 %; a time
// below 0 or beyond a day), for the operator; empty when it can.
QString stepProblem(const SeqChannelItem& step, const RunBoard& board);

// Why a run of the sequences is refused before anything is sent: no board,
// the first used step with a problem ("序列“序列1”第 2 步：板卡无通道 9"), or
// no used step at all; empty when it may start.
QString runRefusal(const SequenceList& sequences, const RunBoard& board);

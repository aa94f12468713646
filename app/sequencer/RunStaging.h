#pragma once

#include "RunPlan.h"

#include <vector>

// What a run sends for one sequence and when, so that at a due instant only
// the switch requests go out: each switch-on's intensity is written ahead,
// while its channel is off, in a gap of the sequence's timeline that no due
// switch needs; and when every channel of the board switches the same way at
// one instant, one all-channel request carries them.
struct StagedAction {
    // ReadBack: every channel's switch state read (RunReadBack.h).
    enum class Kind { Intensity, Switch, ReadBack };
    Kind kind = Kind::Switch;
    // From the sequence's start.
    qint64 atMs = 0;
    // Intensity: the one switch-on it prepares. Switch: the switches due at
    // atMs that this action carries out, more than one only for bAllChannels.
    std::vector<PlannedSwitch> switches;
    bool bAllChannels = false;
};

// What one exchange may take, on the wire at 115200 baud and in the program,
// when an intensity is written ahead of its switch-on.
constexpr qint64 StagedExchangeBudgetMs = 2;

// The plan's switches (planSequence) on a board of channelCount channels;
// exchangeBudgetMs is what one exchange may take on the wire and in the
// program. Actions come in the order they go out; an intensity no gap has room
// for is written with its switch-on, as without staging.
std::vector<StagedAction> stagePlan(const std::vector<PlannedSwitch>& plan, int channelCount,
                                    qint64 exchangeBudgetMs);

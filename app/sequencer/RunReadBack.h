// When a run reads every channel's switch state back from the board, so
// that the panels hear what the board does rather than only what it took:
// once after a due instant's switches, in the gap before whatever goes out
// next, where one exchange fits after the instant's own requests. Never at
// a due instant, so that a read-back delays no switch.
#pragma once

#include "RunStaging.h"

#include <vector>

// actions (stagePlan) with a ReadBack action after each instant that has
// such a gap; exchangeBudgetMs as for stagePlan.
std::vector<StagedAction> withReadBacks(const std::vector<StagedAction>& actions,
                                        qint64 exchangeBudgetMs);

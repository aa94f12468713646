// The reference for a sequence run: a plain program that replays the run's
// plan on a port of its own, waiting for each action with clock_nanosleep to
// its absolute time and then exchanging the same request lines as the run
// (an intensity written ahead, the switch requests at the due time, one
// all-channel request where every channel switches), nothing else.
#pragma once

#include "RunPlan.h"

#include <chrono>
#include <string>
#include <vector>

struct RawReplayRun {
    // The plan of each sequence of the run, in order.
    std::vector<std::vector<PlannedSwitch>> sequences;
    int passes = 1;
    int channelCount = 8;
};

// Replays run on the port from startedAt; false when an exchange failed.
bool rawReplay(const std::string& portPath, const RawReplayRun& run,
               std::chrono::steady_clock::time_point startedAt);

/*
 * Turns stored steps into timed switches, first for one sequence, then for a whole pass by
 * shifting each sequence by the lengths before it.
 */
#include "RunPlan.h"

#include <algorithm>

std::vector<PlannedSwitch> planSequence(const SeqChannelList& steps)
{
    std::vector<PlannedSwitch> plan;
    for (int index = 0; index < steps.size(); ++index) {
        const SeqChannelItem& step = steps.at(index);
        if (!step.bUse)
            continue;
        const qint64 onMs = std::max<qint64>(0, step.waitTimeMs);
        plan.push_back({true, step.channel, step.value, onMs, index});
        // A wait of 500 with a run time of -200 gives max(500, 300) = 500.
        plan.push_back(
            {false, step.channel, step.value, std::max(onMs, onMs + step.runTimeMs), index});
    }
    // Must stay stable: a plain sort could put a zero-length step's switch-off before its
    // switch-on.
    std::stable_sort(plan.begin(), plan.end(), [](const PlannedSwitch& a, const PlannedSwitch& b) {
        return a.dueMs < b.dueMs;
    });
    return plan;
}

qint64 plannedLengthMs(const std::vector<PlannedSwitch>& plan)
{
    return plan.empty() ? 0 : std::max<qint64>(0, plan.back().dueMs);
}

PlannedRun planRun(const SequenceList& sequences)
{
    PlannedRun run;
    for (int index = 0; index < sequences.size(); ++index) {
        const std::vector<PlannedSwitch> plan = planSequence(sequences.at(index));
        run.sequenceStartMs.push_back(run.lengthMs);
        for (const PlannedSwitch& planned : plan)
            run.switches.push_back({index, planned, run.lengthMs + planned.dueMs});
        // Lengths of 3000 and 2000 ms give starts at 0 and 3000 and a pass of 5000.
        run.lengthMs += plannedLengthMs(plan);
    }
    return run;
}

#include "RunPlan.h"

#include <algorithm>

std::vector<PlannedSwitch> planSequence(const SeqChannelList& steps)
{
    std::vector<PlannedSwitch> plan;
    for (const SeqChannelItem& step : steps) {
        if (!step.bUse)
            continue;
        const qint64 onMs = std::max<qint64>(0, step.waitTimeMs);
        plan.push_back({true, step.channel, step.value, onMs});
        plan.push_back({false, step.channel, step.value, std::max(onMs, onMs + step.runTimeMs)});
    }
    std::stable_sort(plan.begin(), plan.end(), [](const PlannedSwitch& a, const PlannedSwitch& b) {
        return a.dueMs < b.dueMs;
    });
    return plan;
}

qint64 plannedLengthMs(const std::vector<PlannedSwitch>& plan)
{
    return plan.empty() ? 0 : std::max<qint64>(0, plan.back().dueMs);
}

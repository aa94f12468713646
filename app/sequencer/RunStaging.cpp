#include "RunStaging.h"

#include <algorithm>
#include <set>

namespace {

struct Interval {
    qint64 fromMs;
    qint64 toMs;
};

bool coversEveryChannel(std::vector<PlannedSwitch>::const_iterator begin,
                        std::vector<PlannedSwitch>::const_iterator end, int channelCount)
{
    if (channelCount < 2 || end - begin != channelCount)
        return false;
    std::set<int> channels;
    for (auto planned = begin; planned != end; ++planned) {
        if (planned->bOpen != begin->bOpen || planned->channel < 1
            || planned->channel > channelCount)
            return false;
        channels.insert(planned->channel);
    }
    return int(channels.size()) == channelCount;
}

// The earliest start at or after fromMs where an exchange fits between the
// busy intervals.
qint64 firstGap(const std::vector<Interval>& busy, qint64 fromMs, qint64 lengthMs)
{
    qint64 startMs = fromMs;
    for (bool moved = true; moved;) {
        moved = false;
        for (const Interval& interval : busy) {
            if (startMs < interval.toMs && interval.fromMs < startMs + lengthMs) {
                startMs = interval.toMs;
                moved = true;
            }
        }
    }
    return startMs;
}

} // namespace

std::vector<StagedAction> stagePlan(const std::vector<PlannedSwitch>& plan, int channelCount,
                                    qint64 exchangeBudgetMs)
{
    std::vector<StagedAction> actions;
    // Each due instant keeps the line for its switches and, should none of
    // its intensities be staged, their writes as well.
    std::vector<Interval> busy;
    for (auto begin = plan.begin(); begin != plan.end();) {
        const auto end = std::find_if(begin, plan.end(), [&](const PlannedSwitch& planned) {
            return planned.dueMs != begin->dueMs;
        });
        const qint64 switchOns =
            std::count_if(begin, end, [](const PlannedSwitch& planned) { return planned.bOpen; });
        if (coversEveryChannel(begin, end, channelCount)) {
            actions.push_back({StagedAction::Kind::Switch, begin->dueMs, {begin, end}, true});
            busy.push_back({begin->dueMs, begin->dueMs + (1 + switchOns) * exchangeBudgetMs});
        } else {
            for (auto planned = begin; planned != end; ++planned)
                actions.push_back({StagedAction::Kind::Switch, begin->dueMs, {*planned}, false});
            busy.push_back(
                {begin->dueMs, begin->dueMs + ((end - begin) + switchOns) * exchangeBudgetMs});
        }
        begin = end;
    }

    std::vector<StagedAction> staged;
    for (auto planned = plan.begin(); planned != plan.end(); ++planned) {
        if (!planned->bOpen)
            continue;
        // Only while the channel is off: after its last switch-off before
        // this switch-on, or from the start when the sequence has none.
        qint64 fromMs = 0;
        bool lit = false;
        for (auto before = plan.begin(); before != planned; ++before) {
            if (before->channel != planned->channel)
                continue;
            lit = before->bOpen;
            fromMs = before->dueMs;
        }
        if (lit)
            continue;
        const qint64 startMs = firstGap(busy, fromMs, exchangeBudgetMs);
        if (startMs + exchangeBudgetMs > planned->dueMs)
            continue;
        busy.push_back({startMs, startMs + exchangeBudgetMs});
        staged.push_back({StagedAction::Kind::Intensity, startMs, {*planned}, false});
    }

    actions.insert(actions.end(), staged.begin(), staged.end());
    // At one instant the due switches go first.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const StagedAction& a, const StagedAction& b) { return a.atMs < b.atMs; });
    return actions;
}

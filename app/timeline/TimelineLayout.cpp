/*
 * Turns the plan of one pass over the sequences into data a painter can draw: a span per sequence
 * and a bar per switch-on, closed by the matching switch-off. The times come from planRun, so the
 * picture follows the run's own schedule. Nothing is kept between calls.
 */
#include "TimelineLayout.h"

#include "RunPlan.h"

#include <map>
#include <utility>

TimelineLayout layoutTimeline(const SequenceList& sequences, int boardChannels)
{
    TimelineLayout layout;
    layout.channels = boardChannels;
    const PlannedRun run = planRun(sequences);
    layout.lengthMs = run.lengthMs;
    for (int index = 0; index < sequences.size(); ++index) {
        const SeqChannelList& steps = sequences.at(index);
        const qint64 startMs = run.sequenceStartMs.at(std::size_t(index));
        // A sequence ends where the next one starts, the last one with the pass: starts of 0 and
        // 4000 ms in a pass of 9000 ms give spans of 4000 and 5000 ms.
        const qint64 endMs = std::size_t(index) + 1 < run.sequenceStartMs.size()
            ? run.sequenceStartMs.at(std::size_t(index) + 1)
            : run.lengthMs;
        layout.sequences.push_back(
            {steps.isEmpty() ? QString() : steps.first().seqName, startMs, endMs - startMs});
    }
    // A step's switch-on comes before its switch-off in the plan.
    std::map<std::pair<int, int>, std::size_t> openBars;
    for (const RunSwitch& planned : run.switches) {
        const auto key = std::make_pair(planned.sequence, planned.planned.step);
        if (planned.planned.bOpen) {
            TimelineBar bar;
            bar.sequence = planned.sequence;
            bar.step = planned.planned.step;
            bar.channel = planned.planned.channel;
            bar.onMs = planned.atMs;
            bar.offMs = planned.atMs;
            bar.intensity = planned.planned.value;
            const bool onBoard = bar.channel >= 1 && bar.channel <= boardChannels;
            bar.row = onBoard ? bar.channel - 1 : boardChannels;
            layout.hasForeignRow = layout.hasForeignRow || !onBoard;
            // Kept as an index, because push_back can move the bars and leave a pointer dangling.
            openBars[key] = layout.bars.size();
            layout.bars.push_back(bar);
        } else if (const auto open = openBars.find(key); open != openBars.end()) {
            layout.bars[open->second].offMs = planned.atMs;
            openBars.erase(open);
        }
    }
    return layout;
}

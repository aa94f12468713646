/*
 * Copies the staged actions in order and adds a read-back where the gap behind an instant's
 * switches is long enough.
 */
#include "RunReadBack.h"

std::vector<StagedAction> withReadBacks(const std::vector<StagedAction>& actions,
                                        qint64 exchangeBudgetMs)
{
    std::vector<StagedAction> result;
    for (std::size_t index = 0; index < actions.size(); ++index) {
        const StagedAction& action = actions[index];
        result.push_back(action);
        // Relies on actions being sorted by time with switches first, so another kind at the same
        // time also ends the instant's switches.
        const bool instantEnds = index + 1 == actions.size()
            || actions[index + 1].atMs != action.atMs
            || actions[index + 1].kind != StagedAction::Kind::Switch;
        if (action.kind != StagedAction::Kind::Switch || !instantEnds)
            continue;
        // The last instant needs none: what follows the sequence reads the board.
        if (index + 1 == actions.size())
            continue;
        // Each switch of the instant, and its intensity where none was written ahead.
        qint64 requests = 0;
        for (std::size_t at = index + 1; at-- > 0 && actions[at].atMs == action.atMs;) {
            if (actions[at].kind != StagedAction::Kind::Switch)
                break;
            requests += actions[at].bAllChannels ? 1 : qint64(actions[at].switches.size());
            for (const PlannedSwitch& planned : actions[at].switches)
                requests += planned.bOpen ? 1 : 0;
        }
        // With a budget of 2 ms, two single switch-ons at 1000 count 4 requests: the read is set
        // at 1008 and added only if the next action is at 1010 or later.
        const qint64 readAtMs = action.atMs + requests * exchangeBudgetMs;
        if (readAtMs + exchangeBudgetMs <= actions[index + 1].atMs)
            result.push_back({StagedAction::Kind::ReadBack, readAtMs, {}, false});
    }
    return result;
}

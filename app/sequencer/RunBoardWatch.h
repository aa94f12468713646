// How a sequence run's executor, the board's one caller during the run,
// keeps an eye on the board: the polling's loss rule over the run's own
// exchanges, and a read of the board's switch states whenever the run
// has waited for ProbeInterval, so that a board lost or switched by hand
// during a long step is noticed within a second.
#pragma once

#include "LossJudge.h"

#include <QString>

#include <chrono>
#include <vector>

class HostControl;

class RunBoardWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds ProbeInterval{500};

    // A fresh run: no history; the first read is due an interval from now.
    void start();
    // An exchange of the run went through, or failed; failed gives true when
    // the board now counts as lost.
    void answered();
    bool failed();
    // An interval after the last exchange of the run or the last read.
    Clock::time_point probeDueAt() const { return m_lastExchangeAt + ProbeInterval; }

    struct Probe {
        bool lost = false;
        // Lit channels the board reports off: switched off at the board.
        std::vector<int> foundOff;
    };
    // Reads every channel's switch state in one exchange; after a failed
    // read the next one is due at once.
    Probe probe(HostControl& host, const std::vector<int>& litChannels);

private:
    LossJudge m_judge;
    Clock::time_point m_lastExchangeAt{};
};

// Decides from a board's last exchanges whether it is lost: two failures
// among the last three. One failure alone is a glitch; and a board that
// answers later than the answer timeout gets answers meant for earlier
// requests taken as its own, so its failures need not come in a row.
#pragma once

class LossJudge {
public:
    void answered();
    // True when the board counts as lost with this failure.
    bool failed();
    // A fresh connection starts with no history.
    void reset();

private:
    void push(bool failure);

    // Bit 0 is the last exchange, set when it failed; three exchanges kept.
    unsigned m_recentFailures = 0;
};

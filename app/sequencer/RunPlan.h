#pragma once

#include "SeqChannelItem.h"

#include <vector>

// One switch of a sequence run, planned from the sequence's start.
struct PlannedSwitch {
    bool bOpen = false;
    int channel = 0;
    float value = 0.0f;
    qint64 dueMs = 0;
    // The step's place in its sequence.
    int step = 0;
};

// The switches of one sequence in the order they go out: by due time, those
// due together in file order, a step's switch-on before its switch-off. A
// switch-off planned before its switch-on is due with it. Steps that take no
// part are left out; a wait below 0 counts as 0.
std::vector<PlannedSwitch> planSequence(const SeqChannelList& steps);

// When the sequence ends and the next one starts: its last switch; 0 when
// nothing is switched.
qint64 plannedLengthMs(const std::vector<PlannedSwitch>& plan);

// One switch of a run's pass, from the pass's start.
struct RunSwitch {
    int sequence = 0;
    PlannedSwitch planned;
    qint64 atMs = 0;
};

// A pass over every sequence as the run carries it out: each sequence starts
// when the one before it was planned to end.
struct PlannedRun {
    std::vector<RunSwitch> switches;
    std::vector<qint64> sequenceStartMs;
    qint64 lengthMs = 0;
};
PlannedRun planRun(const SequenceList& sequences);

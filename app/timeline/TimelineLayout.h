// What a timeline shows of a pass over the sequences: a bar per used step
// from its switch-on to its switch-off, the sequences' spans, and the row of
// each channel, taken from the run's own plan.
#pragma once

#include "SeqChannelItem.h"

#include <QString>

#include <vector>

struct TimelineBar {
    int sequence = 0;
    int step = 0;
    int channel = 0;
    qint64 onMs = 0;
    qint64 offMs = 0;
    float intensity = 0.0f;
    // Rows 0 .. channels-1 are the board's channels; the row after them holds
    // the steps on channels the board lacks.
    int row = 0;
};

struct TimelineSpan {
    QString name;
    qint64 startMs = 0;
    qint64 lengthMs = 0;
};

struct TimelineLayout {
    std::vector<TimelineBar> bars;
    std::vector<TimelineSpan> sequences;
    qint64 lengthMs = 0;
    int channels = 0;
    bool hasForeignRow = false;

    int rowCount() const { return channels + (hasForeignRow ? 1 : 0); }
    bool isForeignRow(int row) const { return row >= channels; }
};

TimelineLayout layoutTimeline(const SequenceList& sequences, int boardChannels);

// The time axis of a timeline: ticks at a round step that leaves room for
// their labels, in ms, s or min as the step asks.
#pragma once

#include <QString>

#include <vector>

struct TimelineTick {
    qint64 atMs = 0;
    QString label;
};

// The round step (1, 2, 5 × a power of ten in ms, then 15 s, 30 s and
// minutes) whose ticks stand at least minGapPx apart.
qint64 tickStepMs(double msPerPixel, double minGapPx);

QString tickLabel(qint64 atMs, qint64 stepMs);

std::vector<TimelineTick> axisTicks(double startMs, double spanMs, double widthPx, double minGapPx);

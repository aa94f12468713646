#pragma once

#include "RunLateness.h"

#include <QString>

// The run log's lines: the time of day, " : " and what happened.
namespace RunLogText {

// "2026-12-18 18:51:10.980 : Channel:2" followed by what.
QString channelLine(int channel, const QString& what);
// " open, current value:50"
QString switchedOn(float value);
// " (+10.000 s, 0.8 ms late)": when the switch was due from the sequence's
// start, and how late it went out.
QString plannedSuffix(qint64 dueMs, double latenessMs);

// " (run stopped)": a channel that a stop switched off.
QString stoppedSuffix();
// "... : Sequence seq1 done: 4 steps carried out, lateness median 0.6 ms,
// largest 1.2 ms"
QString sequenceSummary(const QString& seqName, int stepsDone, const RunLateness& lateness);

} // namespace RunLogText

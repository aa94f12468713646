#pragma once

#include "RunEnd.h"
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

// "... : 通道 2 在运行中被外部关闭": a channel the run had lit was found off.
QString switchedOffAtTheBoard(int channel);

// How the run ended, for the operator, such as "Channel:9 open failed:
// unexpected answer "@ERR" to "@AE09T"；运行中止，已关闭通道 1"; leftLit are
// the run's channels still lit.
QString endText(const RunEnd& end, const QList<int>& leftLit);
// The end text as the run log's line, with the time stamp.
QString endLine(const RunEnd& end, const QList<int>& leftLit);
// "板卡恢复：已关闭运行留下的通道 1、2、3", without the time stamp.
QString leftoversSwitchedOff(const QList<int>& channels);
// "... : " and the text.
QString stamped(const QString& text);

} // namespace RunLogText

// How a sequence run ended, told once per end: to the window, the run log
// and the control socket alike.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

enum class RunEndReason { Completed, Stopped, AllOff, Refused, SwitchFailed, BoardLost };

struct RunEnd {
    RunEndReason reason = RunEndReason::Completed;
    // What the operator is told beyond the reason: the refusal, the failed
    // switch and its cause, the loss's cause; empty when there is nothing.
    QString detail;
    // The channels the end switched off, in the order it did.
    QList<int> switchedOff;
};

Q_DECLARE_METATYPE(RunEnd)

// "completed", "stopped", "all_off", "refused", "switch_failed", "board_lost".
QString runEndReasonName(RunEndReason reason);

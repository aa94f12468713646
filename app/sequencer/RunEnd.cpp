/*
 * Maps each run end reason to a fixed, untranslated name, so that the text doesn't vary with the
 * interface language.
 */
#include "RunEnd.h"

QString runEndReasonName(RunEndReason reason)
{
    switch (reason) {
    case RunEndReason::Completed:
        return QStringLiteral("completed");
    case RunEndReason::Stopped:
        return QStringLiteral("stopped");
    case RunEndReason::AllOff:
        return QStringLiteral("all_off");
    case RunEndReason::Refused:
        return QStringLiteral("refused");
    case RunEndReason::SwitchFailed:
        return QStringLiteral("switch_failed");
    case RunEndReason::BoardLost:
        return QStringLiteral("board_lost");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

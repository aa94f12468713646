/*
 * Turns calls for the LED board into property writes on the device. Duty and period are checked
 * against the board kind's limits first, and a refused value ends the call before the device is
 * touched. A single channel value then goes through writeChannelProperty, while writes that belong
 * together run in one lambda under guarded, which supplies the core and the device label.
 */
#include "ZevErive.h"

#include "BoardKinds.h"
#include "CZRCore.h"
#include "LogCategories.h"

namespace {

// A setting outside the board kind's limits is refused before anything is written.
bool refusedOutside(const char* operation, bool within, const char* what, int value)
{
    if (!within)
        qCWarning(lucivoBoard) << operation << "refused:" << what << value
                               << "is outside the board's limits";
    // True tells the caller to stop. In setDutyEnable the || then skips the period check, so one
    // call logs at most one refusal.
    return !within;
}

} // namespace

ZevErive::ZevErive() : CBaseBoard(*boardKind(LedBoardType))
{
}

bool ZevErive::setChannelDuty(int channel, int duty)
{
    const char* operation = "ZevErive::setChannelDuty";
    if (refusedOutside(operation, kind().takesDuty(duty), "duty", duty))
        return false;
    return writeChannelProperty(operation, channel, "outputDuty", duty);
}

bool ZevErive::setChannelDutyPeriod(int channel, int period)
{
    const char* operation = "ZevErive::setChannelDutyPeriod";
    if (refusedOutside(operation, kind().takesPeriod(period), "period", period))
        return false;
    return writeChannelProperty(operation, channel, "outputPeriod", period);
}

bool ZevErive::setDutyEnable(int channel, bool enable, int duty, int period)
{
    const char* operation = "ZevErive::setDutyEnable";
    // Switching off writes neither.
    if (enable
        && (refusedOutside(operation, kind().takesDuty(duty), "duty", duty)
            || refusedOutside(operation, kind().takesPeriod(period), "period", period)))
        return false;
    return guarded(operation, [&](CZRCore& core, const char* label) {
        // The property names below carry no channel number, so the channel has to be selected
        // before them.
        selectChannel(core, label, channel);
        if (enable) {
            // Written ahead of outputEnable, so that the output does not start with values left
            // from an earlier call.
            core.setProperty(label, "outputPeriod", period);
            core.setProperty(label, "outputDuty", duty);
        }
        core.setProperty(label, "outputEnable", enable ? 1 : 0);
    });
}

bool ZevErive::setContolMode(int mode)
{
    return guarded("ZevErive::setContolMode", [mode](CZRCore& core, const char* label) {
        core.setProperty(label, "controlMode", mode);
    });
}

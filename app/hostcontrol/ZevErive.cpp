#include "ZevErive.h"

#include "BoardKinds.h"
#include "CZRCore.h"
#include "LogCategories.h"

ZevErive::ZevErive() : CBaseBoard(*boardKind(LedBoardType))
{
}

bool ZevErive::setChannelDuty(int channel, int duty)
{
    if (!kind().takesDuty(duty))
        return false;
    return writeChannelProperty("ZevErive::setChannelDuty", channel, "outputDuty", duty);
}

bool ZevErive::setChannelDutyPeriod(int channel, int period)
{
    if (!kind().takesPeriod(period))
        return false;
    return writeChannelProperty("ZevErive::setChannelDutyPeriod", channel, "outputPeriod", period);
}

bool ZevErive::setDutyEnable(int channel, bool enable, int duty, int period)
{
    // Switching off writes neither.
    if (enable && (!kind().takesDuty(duty) || !kind().takesPeriod(period)))
        return false;
    return guarded(
        [&](CZRCore& core, const char* label) {
            selectChannel(core, label, channel);
            if (enable) {
                core.setProperty(label, "outputPeriod", period);
                core.setProperty(label, "outputDuty", duty);
            }
            core.setProperty(label, "outputEnable", enable ? 1 : 0);
        },
        [](const std::string&) { qCWarning(lucivoBoard) << "setDutyEnable: failed!"; });
}

bool ZevErive::setContolMode(int mode)
{
    return guarded(
        [mode](CZRCore& core, const char* label) { core.setProperty(label, "controlMode", mode); },
        [](const std::string&) { qCWarning(lucivoBoard) << "setContolMode: failed!"; });
}

#include "ZevErive.h"

#include "BoardKinds.h"
#include "CZRCore.h"
#include "LogCategories.h"

namespace {

const unsigned MaxDuty = 100;
const unsigned MaxPeriod = 10000;

} // namespace

ZevErive::ZevErive() : CBaseBoard(*boardKind(LedBoardType))
{
}

bool ZevErive::setChannelDuty(int channel, int duty)
{
    // Unsigned, so that a negative duty is out of range as well.
    if (static_cast<unsigned>(duty) > MaxDuty)
        return false;
    return writeChannelProperty("ZevErive::setChannelDuty", channel, "outputDuty", duty);
}

bool ZevErive::setChannelDutyPeriod(int channel, int period)
{
    if (static_cast<unsigned>(period) > MaxPeriod)
        return false;
    return writeChannelProperty("ZevErive::setChannelDutyPeriod", channel, "outputPeriod", period);
}

bool ZevErive::setDutyEnable(int channel, bool enable, int duty, int period)
{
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

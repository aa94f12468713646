#include "ZevErive.h"

#include "CZRCore.h"
#include "CZRError.h"

#include <QDebug>

namespace {

const unsigned MaxDuty = 100;
const unsigned MaxPeriod = 10000;

} // namespace

ZevErive::ZevErive() : CBaseBoard("LedControlDevice", "ZEVErive", "ZEVErive")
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
    try {
        core().setProperty(deviceLabel(), "chnID", channel);
        if (enable) {
            core().setProperty(deviceLabel(), "outputPeriod", period);
            core().setProperty(deviceLabel(), "outputDuty", duty);
        }
        core().setProperty(deviceLabel(), "outputEnable", enable ? 1 : 0);
        return true;
    } catch (const CZRError&) {
        qWarning() << "setDutyEnable: failed!";
        return false;
    }
}

bool ZevErive::setContolMode(int mode)
{
    try {
        core().setProperty(deviceLabel(), "controlMode", mode);
        return true;
    } catch (const CZRError&) {
        qWarning() << "setContolMode: failed!";
        return false;
    }
}

/*
 * Builds the request texts that only the LED board takes. Each function turns plain numbers into a
 * letter, a channel field and a data field, and buildRequest joins them; nothing is sent or stored
 * here.
 */
#include "ZEVEriveProtocol.h"

#include "BoardProtocol.h"

#include <algorithm>

using namespace ZR::BoardProtocol;

namespace ZEVEriveProtocol {

namespace {

constexpr std::size_t DataFieldWidth = 4;
constexpr const char* AllChannels = "FF";

} // namespace

std::string allChannelPowerRequest(int value)
{
    return buildRequest('E', AllChannels, onOffField(value));
}

std::string periodRequest(int channel, int period)
{
    // The clamp also covers callers that bypass the property's limits: a period of 0 becomes 1.
    return buildRequest('P', formatChannel(channel),
                        padNumber(std::clamp(period, MinPeriod, MaxPeriod), DataFieldWidth));
}

std::string dutyRequest(int channel, int duty, int boardType)
{
    // Worked in tenths, then divided back for the type that takes whole percent: duty 35 gives
    // 350, sent as 0035 for board type 1 and as 0350 for any other type. The largest value, 1000,
    // just fills the four digits.
    const int dutyTenths = std::clamp(duty, MinDuty, MaxDuty) * 10;
    const int dutyField = boardType == PercentDutyBoardType ? dutyTenths / 10 : dutyTenths;
    return buildRequest('D', formatChannel(channel), padNumber(dutyField, DataFieldWidth));
}

std::string outputEnableRequest(int channel, int value)
{
    return buildRequest('I', formatChannel(channel), onOffField(value));
}

std::string controlModeRequest(int value)
{
    return buildRequest('M', std::string(), value == 1 ? "1" : "0");
}

std::string switchStatesRequest()
{
    return buildRequest('B');
}

} // namespace ZEVEriveProtocol

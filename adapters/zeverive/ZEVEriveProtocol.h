// Requests only the LED board knows; the shared framing and answer reading
// are in BoardProtocol.
#pragma once

#include <string>

namespace ZEVEriveProtocol {

constexpr int MinPeriod = 1;
constexpr int MaxPeriod = 10000;
constexpr int MinDuty = 0;
constexpr int MaxDuty = 100;
// The board type the LED board starts with; it takes the duty in whole
// percent, every other type in tenths of a percent.
constexpr int PercentDutyBoardType = 1;

// "@AEFF" + "T"/"F": every channel at once.
std::string allChannelPowerRequest(int value);

// "@AP" + channel + period clamped to 1..10000, padded to four digits.
std::string periodRequest(int channel, int period);

// "@AD" + channel + duty clamped to 0..100, in the unit the board type takes.
std::string dutyRequest(int channel, int duty, int boardType);

// "@AI" + channel + "T"/"F".
std::string outputEnableRequest(int channel, int value);

// "@AM1" when the value is 1, else "@AM0".
std::string controlModeRequest(int value);

// "@AB": the on/off state of every channel.
std::string switchStatesRequest();

} // namespace ZEVEriveProtocol

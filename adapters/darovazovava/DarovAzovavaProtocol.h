// Requests only the laser control board knows; the shared framing and
// answer reading are in BoardProtocol. Letters are case-sensitive: E and B
// set one channel, e and b read all channels.
#pragma once

#include <string>

namespace DarovAzovavaProtocol {

// "@AE-1" + "T"/"F": every channel at once.
std::string allChannelPowerRequest(int value);

// "@AB" + channel + "T"/"F": opens or closes one shutter.
std::string shutterRequest(int channel, int value);

// "@Ae": the power state of every channel.
std::string powerStatesRequest();

// "@Ab": the shutter state of every channel.
std::string shutterStatesRequest();

// "@AG": the "hardwave" query; its answer has no defined format.
std::string hardwareRequest();

} // namespace DarovAzovavaProtocol

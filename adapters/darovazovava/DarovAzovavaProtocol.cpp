#include "DarovAzovavaProtocol.h"

#include "BoardProtocol.h"

using namespace ZR::BoardProtocol;

namespace DarovAzovavaProtocol {

namespace {

// Takes the place of the channel and data fields: all channels.
constexpr const char* AllChannels = "-1";

} // namespace

std::string allChannelPowerRequest(int value)
{
    return buildRequest('E', std::string(), AllChannels + onOffField(value));
}

std::string shutterRequest(int channel, int value)
{
    return buildRequest('B', formatChannel(channel), onOffField(value));
}

std::string powerStatesRequest()
{
    return buildRequest('e');
}

std::string shutterStatesRequest()
{
    return buildRequest('b');
}

std::string hardwareRequest()
{
    return buildRequest('G');
}

} // namespace DarovAzovavaProtocol

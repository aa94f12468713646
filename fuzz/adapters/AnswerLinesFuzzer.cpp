// Feeds arbitrary board answers through every answer reader of the light
// boards: the input is split at the first line feed into the two lines a
// query receives.
#include "BoardProtocol.h"
#include "IntensityTenths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ZR::BoardProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string firstLine = input.substr(0, split);
    const std::string secondLine =
        split == std::string::npos ? std::string() : input.substr(split + 1);
    std::string dataLine;
    if (!selectDataLine(firstLine, secondLine, dataLine))
        dataLine = firstLine;

    // Every intensity the board can give goes back to it unchanged.
    int tenths = 0;
    long long writtenTenths = 0;
    if (parseIntensity(dataLine, tenths)
        && (!ZR::tenthsOfPercent(ZR::percentOfTenths(tenths), writtenTenths)
            || writtenTenths != tenths))
        std::abort();
    std::string states;
    if (parseStates(dataLine, states) && states.size() >= dataLine.size())
        std::abort();
    int boardType = 0;
    if (parseBoardType(dataLine, boardType) && (boardType < -9 || boardType > 99))
        std::abort();
    for (int channel = -1; channel <= static_cast<int>(states.size()) + 1; ++channel) {
        int state = 0;
        if (channelState(states, channel, state) && state != 0 && state != 1)
            std::abort();
    }
    return 0;
}

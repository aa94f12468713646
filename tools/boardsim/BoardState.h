// What a simulated board remembers between requests.
#pragma once

#include <string>
#include <vector>

namespace boardsim {

enum class BoardKind { Led, Laser };

struct ChannelState {
    bool powered = false; // E
    int intensityTenths = 0; // W, reported by R
    bool shutterOpen = false; // laser B, reported by b
    int duty = 0; // D, the number as sent (whole percent or tenths)
    int period = 0; // P
    bool outputEnabled = false; // I
};

struct BoardState {
    explicit BoardState(int channelCount = 8) : channels(channelCount) {}

    std::vector<ChannelState> channels; // channel 1 first
    int controlMode = 0; // M
    int saveCount = 0; // S
};

} // namespace boardsim

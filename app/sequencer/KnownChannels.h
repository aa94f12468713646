#pragma once

#include <map>
#include <optional>
#include <string>

// What a run knows of each channel on the board: whether it is off and which
// intensity (tenths of a percent) it holds, from the run's own exchanges and
// one read of every channel's switch state. What the run does not know, it
// does not assume: an intensity is then written, and not ahead of time.
class KnownChannels {
public:
    // Nothing known, as at a run's start or after an operator's command.
    void forgetAll();
    // Whether the switch states are to be read before anything is written ahead.
    bool statesUnknown() const { return !m_bStatesRead; }
    // "1010": channel 1 on, 2 off, ...; the read went through.
    void readStates(const std::string& states);
    bool knownOff(int channel) const;
    // Empty while not known.
    std::optional<bool> on(int channel) const;
    bool holds(int channel, long long tenths) const;
    void switched(int channel, bool on);
    void wrote(int channel, long long tenths);
    void forget(int channel);

private:
    struct Known {
        std::optional<bool> on;
        std::optional<long long> tenths;
    };
    std::map<int, Known> m_channels;
    bool m_bStatesRead = false;
};

/*
 * Keeps switch state and intensity per channel as separate facts, each empty until recorded, so
 * that an unknown channel counts neither as off nor as holding an intensity.
 */
#include "KnownChannels.h"

void KnownChannels::forgetAll()
{
    m_channels.clear();
    m_bStatesRead = false;
}

void KnownChannels::readStates(const std::string& states)
{
    m_bStatesRead = true;
    for (std::size_t index = 0; index < states.size(); ++index) {
        const char state = states[index];
        // Any other character leaves what was known of that channel as it is.
        if (state == '0' || state == '1')
            m_channels[int(index) + 1].on = state == '1';
    }
}

bool KnownChannels::knownOff(int channel) const
{
    const auto known = m_channels.find(channel);
    // An empty optional compares unequal to false, so unknown is not off.
    return known != m_channels.end() && known->second.on == false;
}

std::optional<bool> KnownChannels::on(int channel) const
{
    const auto known = m_channels.find(channel);
    return known == m_channels.end() ? std::nullopt : known->second.on;
}

bool KnownChannels::holds(int channel, long long tenths) const
{
    const auto known = m_channels.find(channel);
    return known != m_channels.end() && known->second.tenths == tenths;
}

void KnownChannels::switched(int channel, bool on)
{
    m_channels[channel].on = on;
}

void KnownChannels::wrote(int channel, long long tenths)
{
    m_channels[channel].tenths = tenths;
}

// Drops both facts, yet statesUnknown stays as it was.
void KnownChannels::forget(int channel)
{
    m_channels.erase(channel);
}

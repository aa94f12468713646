/*
 * Compares each reading with the channel's last record, then overwrites that record; a forgotten
 * channel has none.
 */
#include "ReportedChannels.h"

void ReportedChannels::forget()
{
    m_reported.clear();
}

void ReportedChannels::forget(int channel)
{
    m_reported.erase(channel);
}

ChangedParts ReportedChannels::update(int channel, const ChannelReading& reading)
{
    const auto reported = m_reported.find(channel);
    ChangedParts changed;
    if (reported == m_reported.end()) {
        // With nothing to compare, current and power count as changed, the shutter only if known.
        changed = {true, true, reading.shutterOpen.has_value()};
        m_reported.emplace(channel, reading);
        return changed;
    }
    ChannelReading& last = reported->second;
    changed.current = reading.current != last.current;
    changed.powered = reading.powered != last.powered;
    changed.shutter = reading.shutterOpen && reading.shutterOpen != last.shutterOpen;
    last.current = reading.current;
    last.powered = reading.powered;
    // An unknown state keeps the last known one: open, unknown, open reports no second change.
    if (reading.shutterOpen)
        last.shutterOpen = reading.shutterOpen;
    return changed;
}

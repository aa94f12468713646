// What the panels last heard of each channel, so that polling tells them only
// what changed. A plain record of the poll thread's.
#pragma once

#include "ChannelReading.h"

#include <map>

// The parts of a reading that differ from the last report of its channel.
struct ChangedParts {
    bool current = false;
    bool powered = false;
    bool shutter = false; // only a known shutter state counts
};

class ReportedChannels {
public:
    // Everything counts as changed again, as before the first report.
    void forget();
    // The channel's next reading counts as changed in every part.
    void forget(int channel);
    // Records reading as reported and tells which parts changed.
    ChangedParts update(int channel, const ChannelReading& reading);

private:
    std::map<int, ChannelReading> m_reported;
};

/*
 * Points the channel model and sequencer at one host; destruction first waits out runs.
 */
#include "ControlObjectSet.h"

ControlObjectSet::ControlObjectSet()
{
    channels.follow(host);
    sequencer.setDeviceControl(&host);
    sequencer.setLogMode(&runLog);
    sequencer.setSequenceRunModel(&runList);
}

ControlObjectSet::~ControlObjectSet()
{
    sequencer.sequenceStopAndWait();
}

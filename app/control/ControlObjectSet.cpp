#include "ControlObjectSet.h"

ControlObjectSet::ControlObjectSet()
{
    sequencer.setDeviceControl(&host);
    sequencer.setLogMode(&runLog);
    sequencer.setSequenceRunModel(&runList);
}

ControlObjectSet::~ControlObjectSet()
{
    sequencer.sequenceStopAndWait();
}

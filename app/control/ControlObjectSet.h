// The program's control objects, made and wired once, for the window, the
// control socket and the command line alike. Whoever shows them (the QML
// scene, the socket) must go before this set does.
#pragma once

#include "ChannelStateModel.h"
#include "ControlObjects.h"
#include "HostControl.h"
#include "LoggerMode.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

class ControlObjectSet {
public:
    ControlObjectSet();
    // Stops a run and waits for it before the objects it calls go.
    ~ControlObjectSet();
    ControlObjectSet(const ControlObjectSet&) = delete;
    ControlObjectSet& operator=(const ControlObjectSet&) = delete;

    ControlObjects objects() { return {&host, &sequencer, &runLog, &runList, &channels}; }

    // Declared in this order so that the sequencer, which calls the others,
    // goes first, and the channel model after host control's threads ended.
    ChannelStateModel channels;
    HostControl host;
    LoggerMode runLog;
    SequenceRunModel runList;
    sequenceThread sequencer;
};

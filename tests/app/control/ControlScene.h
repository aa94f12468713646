// The program's control objects with the control socket in front of them,
// for tests without a window.
#pragma once

#include "ControlObjectSet.h"
#include "ControlServer.h"

struct ControlScene {
    explicit ControlScene(const QString& socketPath) : server(set.objects(), socketPath) {}
    ControlObjects objects() { return set.objects(); }

    ControlObjectSet set;
    HostControl& host = set.host;
    LoggerMode& runLog = set.runLog;
    SequenceRunModel& runList = set.runList;
    sequenceThread& sequencer = set.sequencer;
    ControlServer server;
};

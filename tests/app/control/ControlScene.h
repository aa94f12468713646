// The window's control objects wired as main.qml wires them, with the
// control socket in front of them, for tests without a window.
#pragma once

#include "ControlServer.h"
#include "HostControl.h"
#include "LoggerMode.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

struct ControlScene {
    explicit ControlScene(const QString& socketPath) : server(objects(), socketPath)
    {
        sequencer.setDeviceControlPtr(host.getInstance());
        sequencer.setLogModePtr(runLog.getInstance());
        sequencer.setSequenceRunModel(runList.getInstance());
    }
    ~ControlScene() { sequencer.sequenceStopAndWait(); }
    ControlObjects objects() { return {&host, &sequencer, &runLog, &runList}; }

    HostControl host;
    LoggerMode runLog;
    SequenceRunModel runList;
    sequenceThread sequencer;
    ControlServer server;
};

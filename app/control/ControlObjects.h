// The window's control objects that the control socket drives; the QML
// engine (or the command line's own set-up) owns them.
#pragma once

class HostControl;
class LoggerMode;
class SequenceRunModel;
class sequenceThread;

struct ControlObjects {
    HostControl* host = nullptr;
    sequenceThread* sequencer = nullptr;
    LoggerMode* runLog = nullptr;
    SequenceRunModel* runList = nullptr;
};

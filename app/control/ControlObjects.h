// The window's control objects that the control socket drives; a
// ControlObjectSet owns them.
#pragma once

class ChannelStateModel;
class HostControl;
class LoggerMode;
class SequenceRunModel;
class sequenceThread;

struct ControlObjects {
    HostControl* host = nullptr;
    sequenceThread* sequencer = nullptr;
    LoggerMode* runLog = nullptr;
    SequenceRunModel* runList = nullptr;
    ChannelStateModel* channels = nullptr;
};

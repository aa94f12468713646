// The command set on this process's own control objects, wired as the
// window wires them, for driving a board without a window or a display.
#pragma once

#include "ControlLink.h"
#include "HostControl.h"
#include "LoggerMode.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

class LocalLink : public ControlLink {
    Q_OBJECT
public:
    LocalLink();
    // Stops a run and waits for it before the objects go.
    ~LocalLink() override;

    MethodOutcome call(const QString& method, const QJsonObject& params = {}) override;
    void settle() override;

private:
    HostControl m_host;
    LoggerMode m_runLog;
    SequenceRunModel m_runList;
    sequenceThread m_sequencer;
    ControlCommands m_commands;
};

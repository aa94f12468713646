// The command set on this process's own control objects, wired as the
// window wires them, for driving a board without a window or a display.
#pragma once

#include "ControlLink.h"
#include "ControlObjectSet.h"

class LocalLink : public ControlLink {
    Q_OBJECT
public:
    LocalLink();

    MethodOutcome call(const QString& method, const QJsonObject& params = {}) override;
    void settle() override;

private:
    ControlObjectSet m_objects;
    ControlCommands m_commands;
};

#include "SceneControl.h"

#include "ControlSocketPath.h"
#include "HostControl.h"
#include "LogCategories.h"
#include "LoggerMode.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

std::unique_ptr<ControlServer> serveControlSocket(QObject& root)
{
    ControlObjects objects;
    objects.host = root.findChild<HostControl*>();
    objects.sequencer = root.findChild<sequenceThread*>();
    objects.runLog = root.findChild<LoggerMode*>();
    objects.runList = root.findChild<SequenceRunModel*>();
    if (!objects.host || !objects.sequencer) {
        qCWarning(lucivoControl)
            << "control socket: not served: the window has no host control or sequencer";
        return nullptr;
    }
    auto server = std::make_unique<ControlServer>(objects, controlSocketPath());
    if (!server->listen())
        return nullptr;
    return server;
}

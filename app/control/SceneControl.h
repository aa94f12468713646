// Serves the control socket for the window's own control objects.
#pragma once

#include "ControlServer.h"

#include <memory>

class QObject;

// Finds the control objects under the window's root object and serves them
// on controlSocketPath(); nothing when the scene lacks them or the socket
// can't be served (the window goes on without it).
std::unique_ptr<ControlServer> serveControlSocket(QObject& root);

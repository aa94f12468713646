// Serves the control socket for the window's own control objects.
#pragma once

#include "ControlObjects.h"
#include "ControlServer.h"

#include <memory>

// Serves objects on controlSocketPath(); nothing when the socket can't be
// served (the window goes on without it).
std::unique_ptr<ControlServer> serveControlSocket(const ControlObjects& objects);

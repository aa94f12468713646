/*
 * Starts a control server and hands its ownership to the caller; when listening fails, the server
 * is destroyed and null returned.
 */
#include "SceneControl.h"

#include "ControlSocketPath.h"

std::unique_ptr<ControlServer> serveControlSocket(const ControlObjects& objects)
{
    auto server = std::make_unique<ControlServer>(objects, controlSocketPath());
    if (!server->listen())
        return nullptr;
    return server;
}

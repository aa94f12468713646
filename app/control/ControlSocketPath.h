// Where the program serves its control socket.
#pragma once

#include <QString>

// $XDG_RUNTIME_DIR/lucivo/control.sock, or /tmp/lucivo-<uid>/control.sock.
QString controlSocketPath();

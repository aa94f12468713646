// Where the program serves its control socket.
#pragma once

#include <QString>

// "control.sock" in the runtime folder: $XDG_RUNTIME_DIR/lucivo, else
// /run/user/<uid>/lucivo when that is ours alone, else /tmp/lucivo-<uid>.
QString controlSocketPath();

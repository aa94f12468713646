// Folders of this user that other users must not be able to change: the
// virtual-port folder and the folder of the program's control socket.
#pragma once

#include <string>

namespace comlink {

// $XDG_RUNTIME_DIR/lucivo, or /tmp/lucivo-<uid> without it.
std::string runtimeFolder();

// Creates the folder (mode 0700) and its missing parents. Throws
// std::runtime_error (or std::system_error) when it is not a folder of this
// user closed to others, or when its parent lets others replace it.
void ensurePrivateFolder(const std::string& folder);

} // namespace comlink

// Folders of this user that other users must not be able to change: the
// virtual-port folder and the folder of the program's control socket.
#pragma once

#include <string>
#include <vector>

namespace comlink {

// $XDG_RUNTIME_DIR/lucivo; without it /run/user/<uid>/lucivo when
// /run/user/<uid> is a folder of this user closed to others; else
// /tmp/lucivo-<uid>.
std::string runtimeFolder();

// Creates the folder (mode 0700) and its missing parents. Throws
// std::runtime_error (or std::system_error) when it, or a folder between it
// and the runtime root (or its nearest existing parent), is not a folder of
// this user closed to others, or a link; nothing is created below a folder
// that fails. The root must keep others from replacing what it holds.
void ensurePrivateFolder(const std::string& folder);

// The full paths of the entries of `folder` that this user owns (links
// judged by their own owner), sorted by name; none when the folder would not
// pass ensurePrivateFolder, and then `refusal` (when given) gets the reason.
// Creates nothing.
std::vector<std::string> ownEntriesOfPrivateFolder(const std::string& folder,
                                                   std::string* refusal = nullptr);

} // namespace comlink

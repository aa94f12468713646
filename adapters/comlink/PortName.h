// Where a port's device name points in the file system.
#pragma once

#include <optional>
#include <string>

namespace comlink {

// A bare name such as "ttyUSB0" (what the port list shows) means
// /dev/ttyUSB0; an absolute path (a pseudo-terminal, a port link) is used as
// it is. Anything else, a relative path among it, names no port.
std::optional<std::string> portPathFor(const std::string& portName);

// The folder in which board simulators announce their ports as links:
// "ports" in the runtime folder (PrivateFolder.h).
std::string virtualPortFolder();

} // namespace comlink

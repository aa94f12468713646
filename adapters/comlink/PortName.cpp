/*
 * Maps a device name to a path from its text alone, without asking the file system.
 */
#include "PortName.h"

#include "PrivateFolder.h"

namespace comlink {

std::optional<std::string> portPathFor(const std::string& portName)
{
    if (portName.empty())
        return std::nullopt;
    if (portName[0] == '/')
        return portName;
    // Otherwise "../x" would lead out of /dev.
    if (portName.find('/') != std::string::npos || portName == "." || portName == "..")
        return std::nullopt;
    return "/dev/" + portName;
}

std::string virtualPortFolder()
{
    return runtimeFolder() + "/ports";
}

} // namespace comlink

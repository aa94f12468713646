#include "PortName.h"

#include <cstdlib>

#include <unistd.h>

namespace comlink {

std::optional<std::string> portPathFor(const std::string& portName)
{
    if (portName.empty())
        return std::nullopt;
    if (portName[0] == '/')
        return portName;
    if (portName.find('/') != std::string::npos || portName == "." || portName == "..")
        return std::nullopt;
    return "/dev/" + portName;
}

std::string virtualPortFolder()
{
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder && runtimeFolder[0] == '/')
        return std::string(runtimeFolder) + "/lucivo/ports";
    return "/tmp/lucivo-" + std::to_string(getuid()) + "/ports";
}

} // namespace comlink

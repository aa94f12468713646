// Arbitrary labels, module names and device names through the core's load
// path, and arbitrary port names through the serial module's port lookup: a
// bad name is refused with the core's error, and a port name never points
// anywhere but /dev or the absolute path it spells. Input: label, module name
// and device name, separated by zero bytes.
#include "CZRCore.h"
#include "CZRError.h"
#include "PortName.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> zeroSeparated(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    parts.resize(3);
    return parts;
}

void checkPortPath(const std::string& portName)
{
    const std::optional<std::string> path = comlink::portPathFor(portName);
    if (!path)
        return;
    const bool absolute = !portName.empty() && portName[0] == '/' && *path == portName;
    const bool inDev = *path == "/dev/" + portName && portName.find('/') == std::string::npos
        && portName != "." && portName != ".." && !portName.empty();
    if (!absolute && !inDev)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One core for the whole run: its log thread starts once.
    static CZRCore core;
    const std::vector<std::string> names = zeroSeparated(data, size);
    const std::string& label = names[0];
    try {
        core.loadDevice(label.c_str(), names[1].c_str(), names[2].c_str());
        core.unloadDevice(label.c_str());
    } catch (const CZRError& error) {
        if (error.getCode() == 0)
            std::abort();
    }
    for (const std::string& name : names)
        checkPortPath(name);
    return 0;
}

// The module exports of "ZRDevice_ComLinkAdapter": one serial-port device per
// port name.
#include "ComLinkPort.h"
#include "ModuleExports.h"
#include "PortName.h"

// Registers nothing. Any port name is a device name, and the set of ports
// changes while the module stays loaded (USB adapters come and go, board
// simulators start later), so a list taken here would go stale. The core asks
// the device itself for its type when GetDeviceType knows no name.
void InitializeModuleData()
{
}

// Null rather than an exception across the export.
ZR::Device* CreateDevice(const char* name)
{
    if (!name)
        return nullptr;
    try {
        const std::optional<std::string> path = comlink::portPathFor(name);
        return path ? new ComLinkPort(name, *path) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

#include "PortModule.h"

#include "ModuleExports.h"

#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>

namespace {

struct Exports {
    ZR::CreateDeviceFn createDevice;
    ZR::DeleteDeviceFn deleteDevice;
};

// Loaded once and kept, as the core keeps every module it loads.
const Exports& exports()
{
    static const Exports bound = [] {
        const auto path = std::filesystem::read_symlink("/proc/self/exe").parent_path()
            / "ZRDevice_ComLinkAdapter.so";
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            throw std::runtime_error(dlerror());
        return Exports{reinterpret_cast<ZR::CreateDeviceFn>(dlsym(module, "CreateDevice")),
                       reinterpret_cast<ZR::DeleteDeviceFn>(dlsym(module, "DeleteDevice"))};
    }();
    return bound;
}

} // namespace

void PortModule::Deleter::operator()(ZR::Serial* device) const
{
    exports().deleteDevice(device);
}

PortModule::Port PortModule::create(const std::string& portName)
{
    // The module's devices are serial ports; the core relies on that too.
    return Port(static_cast<ZR::Serial*>(exports().createDevice(portName.c_str())));
}

std::string PortModule::errorText(const ZR::Device& device, int code)
{
    char text[ZR::MaxStrLength] = {};
    device.GetErrorText(code, text);
    return text;
}

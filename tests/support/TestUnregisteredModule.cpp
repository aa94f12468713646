// A module that registers no device, so its GetDeviceType answers false;
// the core must ask the device itself.
#include "ModuleExports.h"
#include "TestDevice.h"

#include <string>

namespace {

class UnregisteredShutter : public testsupport::TestDevice<ZR::Shutter> {
public:
    UnregisteredShutter() : TestDevice("Unregistered", ZR::ShutterDevice) {}
    int SetOpen(bool) override { return ZR::Ok; }
    int GetOpen(bool&) override { return ZR::Ok; }
    int Pulse(double) override { return ZR::Ok; }
};

} // namespace

void InitializeModuleData()
{
}

ZR::Device* CreateDevice(const char* name)
{
    return name && std::string(name) == "Unregistered" ? new UnregisteredShutter : nullptr;
}

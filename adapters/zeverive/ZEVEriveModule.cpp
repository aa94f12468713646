// The module's two own exports; the other seven come from the kit.
#include "DeviceFactory.h"
#include "ModuleExports.h"
#include "ModuleRegistry.h"
#include "ZEVErive.h"

void InitializeModuleData()
{
    ZR::RegisterDevice(ZEVErive::DeviceName, ZR::ShutterDevice, ZEVErive::DeviceName);
}

ZR::Device* CreateDevice(const char* name)
{
    return ZR::createDeviceNamed<ZEVErive>(name, ZEVErive::DeviceName);
}

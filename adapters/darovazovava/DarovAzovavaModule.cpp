// The module's two own exports; the other seven come from the kit.
#include "DarovAzovavaBoard.h"
#include "DeviceFactory.h"
#include "ModuleExports.h"
#include "ModuleRegistry.h"

void InitializeModuleData()
{
    ZR::RegisterDevice(DarovAzovavaBoard::DeviceName, ZR::ShutterDevice,
                       DarovAzovavaBoard::DeviceName);
}

ZR::Device* CreateDevice(const char* name)
{
    return ZR::createDeviceNamed<DarovAzovavaBoard>(name, DarovAzovavaBoard::DeviceName);
}

// A module that creates devices but cannot delete them: its build hides
// DeleteDevice, so the core must refuse it before any device exists.
#include "ModuleExports.h"
#include "ModuleRegistry.h"
#include "TestDevice.h"

#include <string>

void InitializeModuleData()
{
    ZR::RegisterDevice("Undeletable", ZR::GenericDevice, "Made without a way back");
}

ZR::Device* CreateDevice(const char* name)
{
    if (!name || std::string(name) != "Undeletable")
        return nullptr;
    return new testsupport::TestDevice<ZR::Generic>(name, ZR::GenericDevice);
}

// A good module built outside the program's folder, to be found through
// "../lib/lucivo" or the system loader's own search.
#include "ModuleExports.h"
#include "ModuleRegistry.h"
#include "TestDevice.h"

#include <string>

void InitializeModuleData()
{
    ZR::RegisterDevice("Elsewhere", ZR::GenericDevice, "Found outside the program folder");
}

ZR::Device* CreateDevice(const char* name)
{
    if (!name || std::string(name) != "Elsewhere")
        return nullptr;
    return new testsupport::TestDevice<ZR::Generic>(name, ZR::GenericDevice);
}

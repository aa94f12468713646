// Modules that fail the core's checks, one per build of this file:
// TEST_MODULE_VERSION and TEST_INTERFACE_VERSION give the versions they
// report (no TEST_INTERFACE_VERSION: no such export), TEST_WITH_INITIALIZE
// exports InitializeModuleData. None creates a device, so DeleteDevice has
// nothing to do. Every one writes one byte too many when asked for a
// description.
#include "ModuleExports.h"

#include <cstring>

int GetModuleVersion()
{
    return TEST_MODULE_VERSION;
}

#ifdef TEST_INTERFACE_VERSION
int GetDeviceInterfaceVersion()
{
    return TEST_INTERFACE_VERSION;
}
#endif

#ifdef TEST_WITH_INITIALIZE
void InitializeModuleData()
{
}
#endif

bool GetDeviceDescription(const char*, char* description, unsigned bufferLength)
{
    std::memset(description, 'x', bufferLength + 1);
    return true;
}

void DeleteDevice(ZR::Device*)
{
}

// The default role devices of the core: which core property names each,
// the device type it takes and the lines the core writes about it.
#pragma once

#include "CZRCore.h"

struct CZRCore::RoleSpec {
    const char* propertyName;
    int deviceType;
    const char* setText;
    const char* unsetText;
    // Null for a role that initializeAllDevices never assigns.
    const char* defaultAssignedText;
};

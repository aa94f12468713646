// CreateDevice for a module that offers one device class.
#pragma once

#include "Device.h"

#include <cstring>

namespace ZR {

// A new Board when the requested name is its device name, byte for byte;
// null otherwise, and null rather than an exception across the export.
template <class Board>
Device* createDeviceNamed(const char* requested, const char* deviceName)
{
    if (!requested || std::strcmp(requested, deviceName) != 0)
        return nullptr;
    try {
        return new Board();
    } catch (...) {
        return nullptr;
    }
}

} // namespace ZR

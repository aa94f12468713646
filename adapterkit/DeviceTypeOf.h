// The device type number each device interface reports through GetType.
#pragma once

#include "Device.h"

namespace ZR {

template <class Interface>
struct DeviceTypeOf;

template <>
struct DeviceTypeOf<Shutter> {
    static constexpr int value = ShutterDevice;
};

template <>
struct DeviceTypeOf<Serial> {
    static constexpr int value = SerialDevice;
};

} // namespace ZR

// A device instance of one family: checks at construction that the device
// reports the family's type number.
#pragma once

#include "CZRError.h"
#include "DeviceInstance.h"
#include "DeviceTypeName.h"
#include "Quoted.h"

template <typename Family, int ExpectedType>
class DeviceInstanceBase : public DeviceInstance {
public:
    // Lets code read the family's type number from the class, without an instance.
    static constexpr int expectedType = ExpectedType;

    DeviceInstanceBase(OwnedDevice device, std::shared_ptr<LoadedDeviceAdapter> adapter,
                       const std::string& requestedName, const std::string& label,
                       zr::logging::Logger deviceLogger, zr::logging::Logger coreLogger,
                       const std::string& moduleName)
        : DeviceInstance(std::move(device), std::move(adapter), requestedName, label,
                         std::move(deviceLogger), std::move(coreLogger))
    {
        // The check sits in the body because the base must hold the device before it can be asked.
        // When it throws, the finished base part is destroyed, and the device goes back to its
        // deleter. The module name serves only this message.
        const int actualType = getType();
        if (actualType != ExpectedType)
            throw CZRError("Device " + quoted(requestedName) + " of device adapter "
                               + quoted(moduleName) + " was expected to be type "
                               + deviceTypeName(ExpectedType) + " but turned out to be type "
                               + deviceTypeName(actualType),
                           zr::CoreErrGeneric);
    }

protected:
    // The cast isn't checked at run time; it relies on the constructor having refused any device
    // that reports another type.
    Family& family() const { return static_cast<Family&>(*raw()); }
};

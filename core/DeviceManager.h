// The registry of loaded devices: instances under unique labels in load
// order, and an index from the raw device pointer that devices pass when
// they call back into the core.
#pragma once

#include "CZRError.h"
#include "DeviceInstance.h"
#include "Quoted.h"

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class LoadedDeviceAdapter;

namespace zr {

class DeviceManager {
public:
    DeviceManager() = default;
    // Unloads every device still registered, as unloadAllDevices does.
    ~DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // Creates, checks and registers a device; the registry is unchanged on failure.
    std::shared_ptr<DeviceInstance>
    loadDevice(const std::shared_ptr<LoadedDeviceAdapter>& adapter, const std::string& deviceName,
               const std::string& label, logging::Logger deviceLogger, logging::Logger coreLogger);

    std::shared_ptr<DeviceInstance> getDevice(const char* label) const;
    // Empty when the instance is already gone; throws for a pointer never
    // registered or no longer registered.
    std::shared_ptr<DeviceInstance> getDevice(const ZR::Device* device) const;
    std::vector<std::string> getDeviceList(int type) const;

    // The instance under the label, when the device reports that type.
    std::shared_ptr<DeviceInstance> getDeviceOfType(const char* label, int type) const;
    template <typename Instance>
    std::shared_ptr<Instance> getDeviceOfType(const char* label) const
    {
        auto typed =
            std::dynamic_pointer_cast<Instance>(getDeviceOfType(label, Instance::expectedType));
        if (!typed)
            throw wrongTypeError(label);
        return typed;
    }

    // Shuts the device down (a failure leaves it registered), then forgets it.
    void unloadDevice(const std::shared_ptr<DeviceInstance>& instance);
    // Shuts down and releases serial ports after every other device.
    void unloadAllDevices();
    // As unloadAllDevices, but a failed shutdown does not keep a device.
    void releaseAllDevices();

private:
    using Entry = std::pair<std::string, std::shared_ptr<DeviceInstance>>;

    static CZRError duplicateLabelError(const std::string& label);
    static CZRError wrongTypeError(const char* label);
    // The entry under the label, or null; the caller holds registryMutex_.
    const Entry* findEntry(std::string_view label) const;
    std::vector<Entry> snapshot() const;
    // Every device but the serial ports last loaded first, then the ports.
    std::vector<Entry> unloadOrder() const;
    // Forgets the devices, then drops the references in the given order.
    void release(std::vector<Entry>& order);

    // Guards the containers only, never a call into a device, because
    // devices look themselves up from their own threads while being driven.
    mutable std::shared_mutex registryMutex_;
    std::vector<Entry> devices_;
    std::map<const ZR::Device*, std::weak_ptr<DeviceInstance>> pointerIndex_;
};

} // namespace zr

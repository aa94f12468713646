// The core's side of one loaded device: owns the raw device (deleted by its
// own module), knows its label, module and loggers, and turns every failing
// device code into a logged CZRError.
#pragma once

#include "CZRError.h"
#include "Device.h"
#include "Logger.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class LoadedDeviceAdapter;

// A device created by a module and handed back to that module's DeleteDevice.
using OwnedDevice = std::unique_ptr<ZR::Device, std::function<void(ZR::Device*)>>;

class DeviceInstance {
public:
    // Asks the device its name (warning when it differs from the requested
    // one) and gives it its label.
    DeviceInstance(OwnedDevice device, std::shared_ptr<LoadedDeviceAdapter> adapter,
                   const std::string& requestedName, const std::string& label,
                   zr::logging::Logger deviceLogger, zr::logging::Logger coreLogger);
    virtual ~DeviceInstance();
    DeviceInstance(const DeviceInstance&) = delete;
    DeviceInstance& operator=(const DeviceInstance&) = delete;

    ZR::Device* raw() const { return device_.get(); }
    const std::string& label() const { return label_; }
    const std::string& description() const { return description_; }
    void setDescription(const std::string& description) { description_ = description; }
    std::recursive_mutex& moduleLock() const;

    void initialize();
    void shutdown();
    int getType() const;
    std::string getName() const;
    // The device's text for the code, or "(Error message unavailable)".
    std::string getErrorText(int code) const;
    std::string getProperty(const char* name) const;
    void setProperty(const char* name, const char* value);
    bool isBusy();
    void setCallback(ZR::Core* callback);
    int logMessage(const char* text, bool debugOnly) const;

    // The label and the device's text for the code.
    DeviceFault deviceFault(int code) const;

protected:
    // A non-zero code is logged at error level and thrown.
    void check(int code) const;

private:
    template <typename Call>
    std::string readGuarded(const char* operationName, Call call) const;

    OwnedDevice device_;
    std::shared_ptr<LoadedDeviceAdapter> adapter_;
    std::string label_;
    std::string description_;
    zr::logging::Logger deviceLogger_;
    zr::logging::Logger coreLogger_;
};

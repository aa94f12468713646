// The device core: loads devices from adapter modules under labels, drives
// their lifecycle and properties, owns the core properties and the record of
// settings, and routes the devices' serial traffic to serial-port devices.
// Every operation runs on the caller's thread and throws CZRError on failure.
#pragma once

#include "CZRError.h"
#include "Configuration.h"
#include "Logger.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPluginManager;
class CoreCallback;
class CorePropertyCollection;
class ConfigGroupCollection;
class DeviceInstance;
class PostedErrorQueue;
class SerialInstance;

namespace zr {
class DeviceManager;
class LogManager;
} // namespace zr

class CZRCore {
public:
    CZRCore();
    // Resets (waiting for busy devices up to the timeout) and unloads all devices.
    ~CZRCore();
    CZRCore(const CZRCore&) = delete;
    CZRCore& operator=(const CZRCore&) = delete;

    // Lifecycle
    void loadDevice(const char* label, const char* moduleName, const char* deviceName);
    void initializeDevice(const char* label);
    void initializeAllDevices();
    void unloadDevice(const char* label);
    void unloadAllDevices();
    void reset();
    void waitForDevice(const char* label);
    void waitForDeviceType(int type);
    // Labels in load order; type 1 lists every device, type 9 gives "Core".
    std::vector<std::string> getLoadedDevicesOfType(int type) const;
    // Empty for a code without a text.
    std::string getCoreErrorText(int code) const;

    // Properties; the label "Core" addresses the core properties.
    void setProperty(const char* label, const char* propName, const char* value);
    void setProperty(const char* label, const char* propName, int value);
    // Formatted "%f" with a point, whatever the process locale.
    void setProperty(const char* label, const char* propName, double value);
    std::string getProperty(const char* label, const char* propName);
    std::string getPropertyFromCache(const char* label, const char* propName) const;

    // Serial routing to a serial-port device loaded under portLabel.
    void setSerialProperties(const char* portLabel, const char* answerTimeout, const char* baudRate,
                             const char* delayBetweenCharsMs, const char* handshaking,
                             const char* parity, const char* stopBits);
    void setSerialPortCommand(const char* portLabel, const char* command, const char* terminator);
    std::string getSerialPortAnswer(const char* portLabel, const char* terminator);

    // Configuration groups. defineConfig adds (or replaces) one setting of a
    // preset, creating the group and the preset when they are new.
    void defineConfig(const char* groupName, const char* presetName, const char* label,
                      const char* propName, const char* value);
    void setConfig(const char* groupName, const char* presetName);
    void waitForConfig(const char* groupName, const char* presetName);
    Configuration getConfig(const char* groupName, const char* presetName);
    std::vector<std::string> getAvailableConfigs(const char* groupName) const;
    std::string getCurrentConfig(const char* groupName);
    Configuration getConfigGroupState(const char* groupName, bool fromCache);

    // The logging core's owner; a sink installed here sees every core entry.
    zr::LogManager& getLogManager() { return *logManager_; }

private:
    friend class CoreCallback;

    enum Role {
        CameraRole,
        ShutterRole,
        FocusRole,
        XYStageRole,
        ImageProcessorRole,
        SLMRole,
        RoleCount
    };
    struct RoleSpec;
    static const RoleSpec& roleSpec(Role role);

    // CoreProperties.cpp
    void setCoreProperty(const char* propName, const char* value);
    std::string coreProperty(const char* propName) const;
    void setRole(Role role, const char* label);
    void setChannelGroup(const char* name);
    void refreshCoreProperties();
    void refreshRoleProperties();
    std::string roleLabel(Role role) const;

    // Properties.cpp
    void applyCoreSetting(const char* propName, const char* value);
    void applyDeviceSetting(DeviceInstance& instance, const char* propName, const char* value);
    void record(const std::string& label, const std::string& propName, const std::string& value);

    // Lifecycle.cpp
    void assignDefaultRole(const std::shared_ptr<DeviceInstance>& instance);
    void waitForInstance(DeviceInstance& instance);
    void logDeviceError(const std::string& name, const std::string& text) const;

    // SerialRouting.cpp
    std::shared_ptr<SerialInstance> getSerialPort(const char* portLabel) const;
    [[noreturn]] void throwPortError(const DeviceInstance& port, const char* portLabel,
                                     int code) const;

    // Configurations.cpp
    void applyPreset(const Configuration& preset);

    std::shared_ptr<zr::LogManager> logManager_;
    zr::logging::Logger coreLogger_;
    std::atomic<long long> timeoutMs_;
    std::array<std::weak_ptr<DeviceInstance>, RoleCount> roles_;
    std::string channelGroup_;
    std::shared_ptr<CPluginManager> pluginManager_;
    std::shared_ptr<zr::DeviceManager> deviceManager_;
    std::map<int, std::string> errorTexts_;
    mutable std::recursive_mutex settingsLock_;
    Configuration settings_;
    std::unique_ptr<PostedErrorQueue> postedErrors_;
    std::unique_ptr<ConfigGroupCollection> configGroups_;
    std::unique_ptr<CoreCallback> callback_;
    std::unique_ptr<CorePropertyCollection> properties_;
};

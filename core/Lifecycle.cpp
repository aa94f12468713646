// Loading, initialising, waiting for, unloading and resetting devices.
#include "CZRCore.h"

#include "CPluginManager.h"
#include "ConfigGroupCollection.h"
#include "CoreCallback.h"
#include "CoreRoles.h"
#include "DeviceManager.h"
#include "GenericLogStream.h"
#include "LogManager.h"
#include "NameChecks.h"
#include "Quoted.h"

#include <chrono>
#include <thread>

using zr::logging::GenericLogStream;
using zr::logging::LogDebug;
using zr::logging::LogInfo;

namespace {

// The pause between two busy polls; a wait can notice the end of a movement up to about this much
// late.
constexpr std::chrono::milliseconds waitPollIntervalMs(10);

} // namespace

void CZRCore::loadDevice(const char* label, const char* moduleName, const char* deviceName)
{
    checkLabel(label);
    // Both names are appended to strings below, which is undefined for a null pointer.
    if (!moduleName)
        throw CZRError("Null device adapter name", zr::CoreErrGeneric);
    if (!deviceName)
        throw CZRError("Null device name", zr::CoreErrGeneric);

    zr::logging::Logger deviceLogger = logManager_->newLogger(std::string("dev:") + label);
    zr::logging::Logger coreDeviceLogger = logManager_->newLogger(std::string("Core:dev:") + label);
    coreLogger_(LogDebug, std::string("Will load device ") + deviceName + " from " + moduleName);
    // Any failure is wrapped with the device and module names, and the original error is passed
    // along as its cause.
    try {
        const auto adapter = pluginManager_->getDeviceAdapter(moduleName);
        const auto instance = deviceManager_->loadDevice(
            adapter, deviceName, label, std::move(deviceLogger), std::move(coreDeviceLogger));
        // Set only after registration, so when the device calls back, the core can already find it
        // by its pointer. The device is not initialised here; that is a separate call.
        instance->setCallback(callback_.get());
    } catch (const CZRError& error) {
        throw CZRError(std::string("Failed to load device ") + quoted(deviceName)
                           + " from adapter module " + quoted(moduleName),
                       error);
    }
    coreLogger_(LogInfo,
                std::string("Did load device ") + deviceName + " from " + moduleName
                    + "; label = " + label);
}

// Unlike initializeAllDevices, this assigns no default role to the device.
void CZRCore::initializeDevice(const char* label)
{
    const auto instance = deviceManager_->getDevice(label);
    // Held for the whole initialisation, so no other thread that takes this lock can enter a
    // device of the same module. It is recursive, so the same thread may take it again.
    std::lock_guard<std::recursive_mutex> moduleLock(instance->moduleLock());
    coreLogger_(LogInfo, std::string("Will initialize device ") + label);
    instance->initialize();
    coreLogger_(LogInfo, std::string("Did initialize device ") + label);
    refreshRoleProperties();
}

// Works through the devices in load order and stops at the first failure: earlier devices stay
// initialised, later ones are not tried, and the final refresh is skipped.
void CZRCore::initializeAllDevices()
{
    const std::vector<std::string> labels = deviceManager_->getDeviceList(ZR::AnyType);
    GenericLogStream(coreLogger_, LogInfo) << "Will initialize " << labels.size() << " devices";
    for (const std::string& label : labels) {
        std::shared_ptr<DeviceInstance> instance;
        try {
            // The labels are a copy, so a device unloaded by another thread since then makes this
            // look-up throw.
            instance = deviceManager_->getDevice(label.c_str());
        } catch (const CZRError& error) {
            logDeviceError(label, error.getMessage());
            throw;
        }
        // Taken anew for each device, so one module is not blocked while devices of another are
        // initialising.
        std::lock_guard<std::recursive_mutex> moduleLock(instance->moduleLock());
        coreLogger_(LogInfo, "Will initialize device " + label);
        instance->initialize();
        coreLogger_(LogInfo, "Did initialize device " + label);
        assignDefaultRole(instance);
    }
    GenericLogStream(coreLogger_, LogInfo)
        << "Finished initializing " << labels.size() << " devices";
    refreshRoleProperties();
}

void CZRCore::assignDefaultRole(const std::shared_ptr<DeviceInstance>& instance)
{
    const int type = instance->getType();
    for (int role = 0; role < RoleCount; ++role) {
        const RoleSpec& spec = roleSpec(static_cast<Role>(role));
        // Only roles with a text for default assignment are filled. An earlier holder is replaced:
        // with cameras A and B loaded in that order, a default camera role ends with B.
        if (spec.deviceType == type && spec.defaultAssignedText) {
            roles_[role] = instance;
            coreLogger_(LogInfo, spec.defaultAssignedText + instance->label());
        }
    }
}

void CZRCore::unloadDevice(const char* label)
{
    try {
        // Declared before the lock guard, so it is destroyed after it. This may be the last
        // reference to the device once it is unregistered, and the mutex must still exist when the
        // guard releases it.
        const auto instance = deviceManager_->getDevice(label);
        std::lock_guard<std::recursive_mutex> moduleLock(instance->moduleLock());
        coreLogger_(LogDebug, std::string("Will unload device ") + label);
        deviceManager_->unloadDevice(instance);
        coreLogger_(LogDebug, std::string("Did unload device ") + label);
    } catch (const CZRError& error) {
        logDeviceError("ZRCore::unloadDevice", error.getMessage());
        throw;
    }
}

void CZRCore::unloadAllDevices()
{
    try {
        // The groups go before the devices and stay cleared even if a shutdown below throws.
        configGroups_->clear();
        coreLogger_(LogDebug, "Will unload all devices");
        deviceManager_->unloadAllDevices();
        coreLogger_(LogInfo, "Did unload all devices");
        refreshCoreProperties();
    } catch (const CZRError& error) {
        logDeviceError("ZRCore::unloadAllDevices", error.getMessage());
        throw;
    }
}

// The shutdown preset and the wait are attempts only and their CZRError is swallowed. A failure
// while unloading does leave this method, and then no reset is logged.
void CZRCore::reset()
{
    try {
        if (configGroups_->findPreset("System", "Shutdown"))
            setConfig("System", "Shutdown");
    } catch (const CZRError&) {
        logDeviceError("ZRCore::reset", "problem setting System Shutdown configuration");
    }
    try {
        // The first device to time out ends the whole wait, so devices after it in load order may
        // still be busy when unloading begins.
        waitForDeviceType(ZR::AnyType);
    } catch (const CZRError&) {
        // A device that stays busy is unloaded all the same.
    }
    unloadAllDevices();
    refreshCoreProperties();
    coreLogger_(LogInfo, "System reset");
}

void CZRCore::waitForDevice(const char* label)
{
    // Tested before the string is built from it, and reported with a more specific code than the
    // one getDevice gives for a null label.
    if (!label)
        throw CZRError("Null device label", zr::CoreErrNullPointer);
    // The core itself is not in the device registry, so a look-up would throw; it counts as never
    // busy.
    if (std::string(label) == "Core")
        return;
    // The temporary shared pointer lasts until the call returns, so the device cannot be destroyed
    // while it is being waited for.
    waitForInstance(*deviceManager_->getDevice(label));
}

void CZRCore::waitForInstance(DeviceInstance& instance)
{
    const std::string& label = instance.label();
    coreLogger_(LogDebug, "Waiting for device " + label + "...");
    const auto start = std::chrono::steady_clock::now();
    // Read once, so a changed timeout applies to the next wait and not to this one.
    const long long timeoutMs = timeoutMs_.load();
    for (;;) {
        bool busy;
        {
            // Held for one poll only. Keeping it across the sleep would shut other threads out of
            // the module for the whole wait.
            std::lock_guard<std::recursive_mutex> moduleLock(instance.moduleLock());
            busy = instance.isBusy();
        }
        if (!busy)
            break;
        // Checked only after a busy answer, so an idle device passes even with a timeout of 0.
        // With 25 ms and quick polls at about 0, 10, 20 and 30 ms, the wait fails at the fourth
        // poll.
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
            const std::string timeoutText = std::to_string(timeoutMs);
            logDeviceError(label, "wait timed out after " + timeoutText + " ms. ");
            throw CZRError("Wait for device " + quoted(label) + " timed out after " + timeoutText
                               + "ms",
                           zr::CoreErrWaitTimedOut);
        }
        std::this_thread::sleep_for(waitPollIntervalMs);
    }
    coreLogger_(LogDebug, "Finished waiting for device " + label);
}

void CZRCore::waitForDeviceType(int type)
{
    // Devices are waited for one after another and each gets the full timeout, so with 5000 ms and
    // three devices the total can approach 15 seconds.
    for (const std::string& label : deviceManager_->getDeviceList(type))
        if (label != "Core")
            waitForDevice(label.c_str());
}

// One loaded adapter module: its checked versions, its exports bound by
// name on first use, and the lock that serialises calls into its devices.
#pragma once

#include "LoadedModule.h"
#include "ModuleExports.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class LoadedDeviceAdapter {
public:
    // Loads the library, checks module and interface versions, binds
    // DeleteDevice and runs InitializeModuleData; throws CZRError on failure.
    LoadedDeviceAdapter(const std::string& moduleName, const std::string& libraryPath);
    LoadedDeviceAdapter(const LoadedDeviceAdapter&) = delete;
    LoadedDeviceAdapter& operator=(const LoadedDeviceAdapter&) = delete;

    const std::string& getName() const { return moduleName_; }
    std::recursive_mutex& moduleLock() { return moduleLock_; }

    // Null when the module cannot create the device.
    ZR::Device* createDevice(const std::string& deviceName);
    void deleteDevice(ZR::Device* device) noexcept;
    // The type the module registered; throws when it answers false or 0.
    int getDeviceType(const std::string& deviceName);
    std::string getDeviceDescription(const std::string& deviceName);

private:
    // An export looked up on first use; a failed look-up is retried next time.
    template <typename Fn>
    struct CachedExport {
        const char* name;
        std::atomic<Fn> function{nullptr};
    };

    template <typename Fn>
    Fn bind(CachedExport<Fn>& cached);
    void checkInterfaceVersion();

    std::string moduleName_;
    std::recursive_mutex moduleLock_;
    CachedExport<ZR::InitializeModuleDataFn> initializeModuleData_{"InitializeModuleData"};
    CachedExport<ZR::CreateDeviceFn> createDevice_{"CreateDevice"};
    CachedExport<ZR::DeleteDeviceFn> deleteDevice_{"DeleteDevice"};
    CachedExport<ZR::GetModuleVersionFn> getModuleVersion_{"GetModuleVersion"};
    CachedExport<ZR::GetDeviceInterfaceVersionFn> getDeviceInterfaceVersion_{
        "GetDeviceInterfaceVersion"};
    CachedExport<ZR::GetDeviceTypeFn> getDeviceType_{"GetDeviceType"};
    CachedExport<ZR::GetDeviceDescriptionFn> getDeviceDescription_{"GetDeviceDescription"};
    std::shared_ptr<LoadedModule> module_;
};

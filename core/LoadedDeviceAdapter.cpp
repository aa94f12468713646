/*
 * Loads an adapter module, refuses it unless both version numbers match, and forwards creation,
 * deletion and queries to its exported functions. The exports are reached through bind, which
 * looks each name up once and keeps the address. Deletion alone reads the kept address directly
 * and relies on the constructor having bound it.
 */
#include "LoadedDeviceAdapter.h"

#include "CZRError.h"
#include "GuardedBuffer.h"
#include "Quoted.h"

LoadedDeviceAdapter::LoadedDeviceAdapter(const std::string& moduleName,
                                         const std::string& libraryPath)
    : moduleName_(moduleName)
{
    try {
        module_ = std::make_shared<LoadedModule>(libraryPath);
    } catch (const CZRError& error) {
        throw CZRError("Failed to load device adapter " + quoted(moduleName_), error);
    }
    // A separate try block, so that a version failure also names the library path that was loaded.
    try {
        checkInterfaceVersion();
    } catch (const CZRError& error) {
        throw CZRError("Failed to load device adapter " + quoted(moduleName_) + " from "
                           + quoted(libraryPath),
                       error);
    }
    // Bound now: devices are deleted from destructors, which must not throw.
    bind(deleteDevice_);
    // Runs only once the versions are accepted and before any caller can ask for a device. An
    // exception here fails the constructor, so no half-prepared adapter exists.
    bind(initializeModuleData_)();
}

template <typename Fn>
Fn LoadedDeviceAdapter::bind(CachedExport<Fn>& cached)
{
    // Two threads may both find null and look the name up; they store the same address, so no lock
    // is needed. If the look-up throws, null stays in place.
    Fn function = cached.function.load();
    if (!function) {
        function = reinterpret_cast<Fn>(module_->getFunction(cached.name));
        cached.function.store(function);
    }
    return function;
}

void LoadedDeviceAdapter::checkInterfaceVersion()
{
    int moduleVersion;
    int interfaceVersion;
    // A module lacking either export is refused just like one with a wrong number, because its
    // compatibility cannot be established.
    try {
        moduleVersion = bind(getModuleVersion_)();
        interfaceVersion = bind(getDeviceInterfaceVersion_)();
    } catch (const CZRError& error) {
        throw CZRError("Cannot verify interface compatibility of device adapter", error);
    }
    // Only an exact match passes, so a newer module is refused as well as an older one. The module
    // version is judged first and is the one reported when both differ.
    if (moduleVersion != ZR::ModuleVersion)
        throw CZRError("Incompatible module interface version (required = "
                           + std::to_string(ZR::ModuleVersion)
                           + "; found = " + std::to_string(moduleVersion) + ")",
                       zr::CoreErrGeneric);
    if (interfaceVersion != ZR::DeviceInterfaceVersion)
        throw CZRError("Incompatible device interface version (required = "
                           + std::to_string(ZR::DeviceInterfaceVersion)
                           + "; found = " + std::to_string(interfaceVersion) + ")",
                       zr::CoreErrGeneric);
}

ZR::Device* LoadedDeviceAdapter::createDevice(const std::string& deviceName)
{
    return bind(createDevice_)(deviceName.c_str());
}

void LoadedDeviceAdapter::deleteDevice(ZR::Device* device) noexcept
{
    // Does not go through bind, whose look-up can throw; an exception in a noexcept function would
    // end the program.
    deleteDevice_.function.load()(device);
}

int LoadedDeviceAdapter::getDeviceType(const std::string& deviceName)
{
    // Preset so that a module which answers true without writing a type is treated as a failure.
    // loadDevice catches that error and asks the device itself.
    int type = ZR::UnknownType;
    if (!bind(getDeviceType_)(deviceName.c_str(), &type) || type == ZR::UnknownType)
        throw CZRError("Cannot get type of device " + quoted(deviceName)
                           + " of device adapter module " + quoted(moduleName_),
                       zr::CoreErrGeneric);
    return type;
}

std::string LoadedDeviceAdapter::getDeviceDescription(const std::string& deviceName)
{
    GuardedBuffer buffer;
    // The capacity passed leaves out the guard byte, so a module that keeps to it cannot change
    // that byte.
    if (!bind(getDeviceDescription_)(deviceName.c_str(), buffer.data(), buffer.capacity()))
        throw CZRError("Cannot get description for device " + quoted(deviceName)
                           + " of device adapter module " + quoted(moduleName_),
                       zr::CoreErrGeneric);
    // Catches a non-zero byte just past the capacity. Text that fills the capacity exactly and
    // puts its terminator on the guard byte still passes and is returned whole.
    if (buffer.overflowed())
        throw CZRError("Buffer overflow in device adapter module " + quoted(moduleName_)
                           + " while calling GetDeviceDescription(); this is most likely a "
                             "bug in the device adapter",
                       zr::CoreErrGeneric);
    return buffer.text();
}

/*
 * Creates devices through an adapter module, registers them by label and by raw pointer, finds
 * them again and takes them down. loadDevice fills both containers in one step under the exclusive
 * lock, and unloadDevice and release empty them the same way, so a reader under the shared lock
 * sees the two in agreement. Work that calls into devices runs on a shared pointer or on a
 * snapshot after the lock is released. Unloading has two stages: shutdown in the order from
 * unloadOrder, then dropping the references in that same order.
 */
#include "DeviceManager.h"

#include "DeviceInstances.h"
#include "LoadedDeviceAdapter.h"

#include <algorithm>
#include <mutex>

namespace zr {

DeviceManager::~DeviceManager()
{
    // Takes the variant that swallows a CZRError from shutdown, because an exception leaving a
    // destructor would end the program.
    releaseAllDevices();
}

std::shared_ptr<DeviceInstance>
DeviceManager::loadDevice(const std::shared_ptr<LoadedDeviceAdapter>& adapter,
                          const std::string& deviceName, const std::string& label,
                          logging::Logger deviceLogger, logging::Logger coreLogger)
{
    {
        // An early refusal, so that no device is made for a label already in use. The block ends
        // the shared lock before the calls into the module below, which may take long or look
        // devices up.
        std::shared_lock<std::shared_mutex> lock(registryMutex_);
        if (findEntry(label))
            throw duplicateLabelError(label);
    }
    const std::string& moduleName = adapter->getName();
    // The deleter holds its own copy of the adapter pointer, so the module stays loaded until the
    // device has been deleted through it.
    OwnedDevice device(adapter->createDevice(deviceName),
                       [adapter](ZR::Device* created) { adapter->deleteDevice(created); });
    if (!device)
        throw CZRError("Device adapter " + quoted(moduleName) + " failed to instantiate device "
                           + quoted(deviceName),
                       CoreErrGeneric);

    int type;
    // The type registered by the module wins. Only when the module gives none, which getDeviceType
    // reports by throwing, is the created device asked itself.
    try {
        type = adapter->getDeviceType(deviceName);
    } catch (const CZRError&) {
        type = device->GetType();
    }

    // Ownership of the device moves into the instance here, so device must not be used after this
    // call.
    std::shared_ptr<DeviceInstance> instance =
        makeDeviceInstance(type, std::move(device), adapter, deviceName, label,
                           std::move(deviceLogger), std::move(coreLogger), moduleName);
    if (!instance)
        throw CZRError("Device " + quoted(deviceName) + " of device adapter " + quoted(moduleName)
                           + " has invalid or unknown type (" + quoted(deviceTypeName(type)) + ")",
                       CoreErrGeneric);

    try {
        instance->setDescription(adapter->getDeviceDescription(deviceName));
    } catch (const CZRError&) {
        // The description is informative only; a device without one still loads.
    }

    // Declared after instance, so if the label turns out to be taken the lock is released first
    // and only then is the new instance destroyed, outside the lock.
    std::unique_lock<std::shared_mutex> lock(registryMutex_);
    // Again: another thread may have taken the label while this device was made.
    if (findEntry(label))
        throw duplicateLabelError(label);
    // This list owns the device and its order is the load order, which getDeviceList and
    // unloadOrder depend on. The index below holds weak pointers and keeps no device alive.
    devices_.emplace_back(label, instance);
    pointerIndex_.emplace(instance->raw(), instance);
    return instance;
}

std::shared_ptr<DeviceInstance> DeviceManager::getDevice(const char* label) const
{
    // Must precede the look-up: findEntry takes a string_view, and building one from a null
    // pointer is undefined.
    if (!label)
        throw CZRError("Null device label", CoreErrGeneric);
    std::shared_lock<std::shared_mutex> lock(registryMutex_);
    if (const Entry* entry = findEntry(label))
        return entry->second;
    throw CZRError("No device with label " + quoted(label), CoreErrGeneric);
}

std::shared_ptr<DeviceInstance> DeviceManager::getDevice(const ZR::Device* device) const
{
    std::shared_lock<std::shared_mutex> lock(registryMutex_);
    const auto found = pointerIndex_.find(device);
    if (found == pointerIndex_.end())
        throw CZRError("Invalid device pointer", CoreErrGeneric);
    return found->second.lock();
}

// A linear search by exact, case-sensitive comparison. The pointer returned leads into devices_,
// so it is valid only while the caller still holds the lock.
const DeviceManager::Entry* DeviceManager::findEntry(std::string_view label) const
{
    for (const Entry& entry : devices_)
        if (entry.first == label)
            return &entry;
    return nullptr;
}

CZRError DeviceManager::duplicateLabelError(const std::string& label)
{
    return CZRError("The specified device label " + quoted(label) + " is already in use",
                    CoreErrDuplicateLabel);
}

CZRError DeviceManager::wrongTypeError(const char* label)
{
    return CZRError("Device " + quoted(label) + " is of the wrong type for the requested operation",
                    CoreErrGeneric);
}

std::shared_ptr<DeviceInstance> DeviceManager::getDeviceOfType(const char* label, int type) const
{
    std::shared_ptr<DeviceInstance> instance = getDevice(label);
    // Compares the type the instance reports. The template overload in the header then casts to
    // the class as well, so both must match there.
    if (instance->getType() != type)
        throw wrongTypeError(label);
    return instance;
}

std::vector<DeviceManager::Entry> DeviceManager::snapshot() const
{
    std::shared_lock<std::shared_mutex> lock(registryMutex_);
    // The copied entries share ownership, so each device in the copy stays alive even if another
    // thread unloads it meanwhile.
    return devices_;
}

std::vector<std::string> DeviceManager::getDeviceList(int type) const
{
    std::vector<std::string> labels;
    for (const Entry& entry : snapshot())
        if (type == ZR::AnyType || entry.second->getType() == type)
            labels.push_back(entry.first);
    return labels;
}

void DeviceManager::unloadDevice(const std::shared_ptr<DeviceInstance>& instance)
{
    // Comes first and outside the lock: if it throws, both containers are still untouched and the
    // device can be found as before.
    instance->shutdown();
    std::unique_lock<std::shared_mutex> lock(registryMutex_);
    pointerIndex_.erase(instance->raw());
    // Matches the instance itself, not its label. The caller's reference keeps the device alive
    // past this line, so it is not destroyed under the lock.
    devices_.erase(std::remove_if(devices_.begin(), devices_.end(),
                                  [&](const Entry& entry) { return entry.second == instance; }),
                   devices_.end());
}

std::vector<DeviceManager::Entry> DeviceManager::unloadOrder() const
{
    const std::vector<Entry> devices = snapshot();
    std::vector<Entry> others;
    std::vector<Entry> serialPorts;
    // Walks backwards to get last loaded first. Loaded as port P1, camera C, port P2, stage S, the
    // result is S, C, P2, P1: ports go last because other devices may still talk through them
    // while shutting down.
    for (auto entry = devices.rbegin(); entry != devices.rend(); ++entry)
        (entry->second->getType() == ZR::SerialDevice ? serialPorts : others).push_back(*entry);
    others.insert(others.end(), serialPorts.begin(), serialPorts.end());
    return others;
}

void DeviceManager::unloadAllDevices()
{
    std::vector<Entry> order = unloadOrder();
    // The first failure leaves the loop before release, so every device stays registered, also
    // those already shut down.
    for (const Entry& entry : order)
        entry.second->shutdown();
    release(order);
}

void DeviceManager::releaseAllDevices()
{
    std::vector<Entry> order = unloadOrder();
    for (const Entry& entry : order) {
        try {
            entry.second->shutdown();
        } catch (const CZRError&) {
            // Logged by the instance; the device goes all the same.
        }
    }
    release(order);
}

void DeviceManager::release(std::vector<Entry>& order)
{
    {
        std::unique_lock<std::shared_mutex> lock(registryMutex_);
        pointerIndex_.clear();
        // Drops no last reference, since order still holds each instance from its snapshot; device
        // destructors therefore do not run under the lock.
        devices_.clear();
    }
    // Reset one by one because a vector does not promise the order in which it destroys its
    // elements. A device still referenced elsewhere lives on until that reference goes.
    for (Entry& entry : order)
        entry.second.reset();
}

} // namespace zr

// Device and core property reads and writes, and the record of settings.
#include "CZRCore.h"

#include "CorePropertyCollection.h"
#include "DeviceManager.h"
#include "NameChecks.h"
#include "Quoted.h"

#include <charconv>
#include <cstring>

using zr::logging::LogDebug;

namespace {

// This label selects the core's own properties instead of a device's. The comparison is
// case-sensitive, so "core" is looked up as a device.
const char* const coreLabel = "Core";

bool isCoreLabel(const char* label)
{
    return std::strcmp(label, coreLabel) == 0;
}

} // namespace

// All three arguments are checked before anything is compared, logged or changed, so a bad one
// leaves both the target and the record untouched. The int and double overloads turn their value
// into text and end up here.
void CZRCore::setProperty(const char* label, const char* propName, const char* value)
{
    checkLabel(label);
    checkPropertyName(propName);
    checkPropertyValue(value);
    if (isCoreLabel(label)) {
        const std::string setting = std::string(propName) + " = " + value;
        coreLogger_(LogDebug, "Will set Core property: " + setting);
        applyCoreSetting(propName, value);
        // Reached only when applyCoreSetting did not throw, so a "Will set" line without its "Did
        // set" marks a failed write.
        coreLogger_(LogDebug, "Did set Core property: " + setting);
        return;
    }
    applyDeviceSetting(*deviceManager_->getDevice(label), propName, value);
}

void CZRCore::setProperty(const char* label, const char* propName, int value)
{
    setProperty(label, propName, std::to_string(value).c_str());
}

void CZRCore::setProperty(const char* label, const char* propName, double value)
{
    // "%f" would follow the process locale; to_chars always writes a point.
    char text[400];
    // Six decimals are written, so 0.5 becomes "0.500000". The largest double needs a sign, 309
    // digits, a point and 6 decimals, 317 characters in all, which fits; the last byte is kept for
    // the terminator.
    const auto result =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
    *result.ptr = '\0';
    setProperty(label, propName, text);
}

// The record follows the write, so if the write throws, the earlier recorded value stays.
void CZRCore::applyCoreSetting(const char* propName, const char* value)
{
    setCoreProperty(propName, value);
    record(coreLabel, propName, value);
}

void CZRCore::applyDeviceSetting(DeviceInstance& instance, const char* propName, const char* value)
{
    // Held across both the write and the record, so another thread taking the same module lock
    // cannot slip in between and leave the record out of step. The settings lock is taken inside
    // the module lock; keep that order to avoid deadlock.
    std::lock_guard<std::recursive_mutex> moduleLock(instance.moduleLock());
    instance.setProperty(propName, value);
    record(instance.label(), propName, value);
}

// Takes the settings lock itself, for the update alone.
void CZRCore::record(const std::string& label, const std::string& propName,
                     const std::string& value)
{
    std::lock_guard<std::recursive_mutex> settingsLock(settingsLock_);
    settings_.setValue(label, propName, value);
}

std::string CZRCore::getProperty(const char* label, const char* propName)
{
    if (!label)
        throw CZRError("Null device label", zr::CoreErrNullPointer);
    if (isCoreLabel(label))
        return coreProperty(propName);
    const auto instance = deviceManager_->getDevice(label);
    checkPropertyName(propName);
    std::lock_guard<std::recursive_mutex> moduleLock(instance->moduleLock());
    std::string value = instance->getProperty(propName);
    // A read refreshes the record with what the device reported, whereas a write records the text
    // that was requested.
    record(label, propName, value);
    return value;
}

// Answers from the record without calling the device or taking its module lock, so it does not
// wait for a busy device. A property with no recorded setting throws. Core properties are read
// directly, as in getProperty.
std::string CZRCore::getPropertyFromCache(const char* label, const char* propName) const
{
    if (!label)
        throw CZRError("Null device label", zr::CoreErrNullPointer);
    if (isCoreLabel(label))
        return coreProperty(propName);
    checkLabel(label);
    checkPropertyName(propName);
    std::lock_guard<std::recursive_mutex> settingsLock(settingsLock_);
    const PropertySetting* setting =
        settings_.findSetting(PropertySetting::makeKey(label, propName));
    if (!setting)
        throw CZRError("Property " + quoted(propName) + " of device " + quoted(label)
                           + " not found in cache",
                       zr::CoreErrNotInCache);
    // The returned string is copied before the lock is released, so a later change to the settings
    // cannot affect it.
    return setting->value;
}

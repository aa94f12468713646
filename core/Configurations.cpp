// Configuration groups: defining, applying, waiting for and matching presets.
#include "CZRCore.h"

#include "ConfigGroupCollection.h"
#include "DeviceManager.h"
#include "NameChecks.h"
#include "Quoted.h"

using zr::logging::LogDebug;

namespace {

void checkGroupAndPreset(const char* groupName, const char* presetName)
{
    checkConfigGroupName(groupName);
    checkConfigPresetName(presetName);
}

} // namespace

void CZRCore::defineConfig(const char* groupName, const char* presetName, const char* label,
                           const char* propName, const char* value)
{
    // The arguments are checked before anything is stored. The preset keeps only the label, and
    // the device is looked up by it when the preset is applied.
    checkGroupAndPreset(groupName, presetName);
    checkLabel(label);
    checkPropertyName(propName);
    checkPropertyValue(value);
    configGroups_->define(groupName, presetName, PropertySetting(label, propName, value));
}

Configuration CZRCore::getConfig(const char* groupName, const char* presetName)
{
    checkGroupAndPreset(groupName, presetName);
    const Configuration* preset = configGroups_->findPreset(groupName, presetName);
    // Null stands for a missing group as well as a missing preset, so one message covers both.
    if (!preset) {
        logDeviceError(std::string(groupName) + "/" + presetName,
                       getCoreErrorText(zr::CoreErrNoConfiguration));
        throw CZRError("Configuration group " + quoted(groupName) + " or its preset "
                           + quoted(presetName) + " does not exist",
                       zr::CoreErrNoConfiguration);
    }
    return *preset;
}

void CZRCore::setConfig(const char* groupName, const char* presetName)
{
    checkGroupAndPreset(groupName, presetName);
    const Configuration* found = configGroups_->findPreset(groupName, presetName);
    if (!found)
        throw CZRError("Preset " + quoted(presetName) + " of configuration group "
                           + quoted(groupName) + " does not exist",
                       zr::CoreErrNoConfiguration);
    // A copy: a preset may unload all devices, which empties the groups.
    const Configuration preset = *found;
    const std::string group = groupName;
    coreLogger_(LogDebug, "Config group " + group + ": will apply preset " + presetName);
    applyPreset(preset);
    coreLogger_(LogDebug, "Config group " + group + ": did apply preset " + presetName);
}

void CZRCore::applyPreset(const Configuration& preset)
{
    // Holds pointers into the preset, so the caller's preset must stay unchanged until this
    // returns; setConfig passes its own copy.
    std::vector<const PropertySetting*> failed;
    for (const PropertySetting& setting : preset.settings()) {
        // Core settings are applied in their place in the list and are not retried: an error from
        // one ends the whole preset.
        if (setting.deviceLabel == "Core") {
            applyCoreSetting(setting.propertyName.c_str(), setting.value.c_str());
            continue;
        }
        // Looked up anew for each setting, since an earlier Core setting may have changed which
        // devices are loaded. The lookup stands outside the try, so its error is not collected for
        // a retry but leaves at once.
        const auto instance = deviceManager_->getDevice(setting.deviceLabel.c_str());
        try {
            applyDeviceSetting(*instance, setting.propertyName.c_str(), setting.value.c_str());
        } catch (const CZRError&) {
            // Not logged yet, because a later setting in this pass may be what this one needs.
            failed.push_back(&setting);
        }
    }
    // Settings may depend on one another: retry while each pass gets further.
    while (!failed.empty()) {
        // If X needs Y and Y needs Z, and the preset lists X, Y, Z, the first pass applies Z, the
        // next one Y and the last one X. Each further pass needs a shorter list than the one
        // before, so the loop ends.
        std::vector<const PropertySetting*> stillFailing;
        std::string lastMessage;
        for (const PropertySetting* setting : failed) {
            const auto instance = deviceManager_->getDevice(setting->deviceLabel.c_str());
            try {
                applyDeviceSetting(*instance, setting->propertyName.c_str(),
                                   setting->value.c_str());
            } catch (const CZRError& error) {
                stillFailing.push_back(setting);
                lastMessage = error.getFullMessage();
                logDeviceError(setting->deviceLabel, lastMessage);
            }
        }
        // No setting got through in this pass, so another would bring nothing new. The error
        // carries the message of the last failure; settings already applied stay applied.
        if (stillFailing.size() == failed.size())
            throw CZRError(lastMessage, zr::CoreErrDevice);
        failed.swap(stillFailing);
    }
}

void CZRCore::waitForConfig(const char* groupName, const char* presetName)
{
    // Stands outside the try, so a missing preset still throws, while a failed wait is only
    // logged. Callers therefore cannot take a normal return as proof that the devices are idle.
    const Configuration preset = getConfig(groupName, presetName);
    try {
        for (const PropertySetting& setting : preset.settings())
            waitForDevice(setting.deviceLabel.c_str());
    } catch (const CZRError& error) {
        logDeviceError("waitForConfig", error.getMessage());
    }
}

std::vector<std::string> CZRCore::getAvailableConfigs(const char* groupName) const
{
    checkConfigGroupName(groupName);
    std::vector<std::string> names;
    // An unknown group gives an empty list, not an error.
    if (const ConfigGroup* group = configGroups_->find(groupName))
        for (const auto& preset : group->presets())
            names.push_back(preset.first);
    return names;
}

Configuration CZRCore::getConfigGroupState(const char* groupName, bool fromCache)
{
    checkConfigGroupName(groupName);
    Configuration state;
    const ConfigGroup* found = configGroups_->find(groupName);
    if (!found)
        return state;
    // A copy, because reading a property may run device code that calls back into the core and
    // changes the groups.
    const ConfigGroup group = *found;
    for (const auto& preset : group.presets()) {
        for (const PropertySetting& setting : preset.second.settings()) {
            // Presets of one group often name the same properties; the first mention reads the
            // value and later ones skip it, so a slow device is asked once per property.
            if (state.isPropertyIncluded(setting.deviceLabel, setting.propertyName))
                continue;
            const char* label = setting.deviceLabel.c_str();
            const char* propName = setting.propertyName.c_str();
            // Only the label and name come from the preset; the value is the one the device or the
            // cache holds now.
            state.addSetting(PropertySetting(setting.deviceLabel, setting.propertyName,
                                             fromCache ? getPropertyFromCache(label, propName)
                                                       : getProperty(label, propName)));
        }
    }
    return state;
}

std::string CZRCore::getCurrentConfig(const char* groupName)
{
    checkConfigGroupName(groupName);
    const ConfigGroup* found = configGroups_->find(groupName);
    if (!found || found->presets().empty())
        return "";
    const ConfigGroup group = *found;
    // Reads the devices rather than the cache, so a failing read throws out of here.
    const Configuration state = getConfigGroupState(groupName, false);
    // The first match in byte order of the names wins. With preset "A" asking for X=1 and "B" for
    // X=1 and Y=2, a state of X=1, Y=2 matches both and gives "A".
    for (const auto& preset : group.presets())
        if (state.isConfigurationIncluded(preset.second))
            return preset.first;
    return "";
}

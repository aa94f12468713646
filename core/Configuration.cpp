/*
 * Keeps settings in the order they were first added, with a map from key to list position for
 * lookups. Entries are replaced in place and not removed, so a stored position stays right.
 */
#include "Configuration.h"

PropertySetting::PropertySetting(const std::string& label, const std::string& name,
                                 const std::string& settingValue, bool isReadOnly)
    : deviceLabel(label),
      propertyName(name),
      value(settingValue),
      key(makeKey(label, name)),
      readOnly(isReadOnly)
{
}

std::string PropertySetting::makeKey(const std::string& deviceLabel,
                                     const std::string& propertyName)
{
    return deviceLabel + "-" + propertyName;
}

void Configuration::setValue(const std::string& deviceLabel, const std::string& propertyName,
                             const std::string& value)
{
    const auto found = indexByKey_.find(PropertySetting::makeKey(deviceLabel, propertyName));
    // Only the value changes here, so the entry keeps its readOnly flag; addSetting would
    // overwrite that too.
    if (found != indexByKey_.end())
        settings_[found->second].value = value;
    else
        addSetting(PropertySetting(deviceLabel, propertyName, value));
}

void Configuration::addSetting(const PropertySetting& setting)
{
    const auto found = indexByKey_.find(setting.key);
    if (found != indexByKey_.end()) {
        settings_[found->second] = setting;
        return;
    }
    // Taken before the push, size() is the position the new entry will get: 0 for the first.
    indexByKey_.emplace(setting.key, settings_.size());
    settings_.push_back(setting);
}

bool Configuration::isPropertyIncluded(const std::string& deviceLabel,
                                       const std::string& propertyName) const
{
    return findSetting(PropertySetting::makeKey(deviceLabel, propertyName)) != nullptr;
}

const PropertySetting* Configuration::findSetting(const std::string& key) const
{
    const auto found = indexByKey_.find(key);
    // Points into the vector, so adding a setting may leave it dangling.
    return found == indexByKey_.end() ? nullptr : &settings_[found->second];
}

bool Configuration::isConfigurationIncluded(const Configuration& other) const
{
    // Values are compared as text, so "1" and "1.0" differ. An empty `other` is included in
    // everything.
    for (const PropertySetting& wanted : other.settings_) {
        const PropertySetting* present = findSetting(wanted.key);
        if (!present || present->value != wanted.value)
            return false;
    }
    return true;
}

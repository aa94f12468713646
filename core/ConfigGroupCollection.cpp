/*
 * Looks groups and presets up without creating them, and creates both when a first setting is
 * defined.
 */
#include "ConfigGroupCollection.h"

const ConfigGroup* ConfigGroupCollection::find(const std::string& groupName) const
{
    const auto found = groups_.find(groupName);
    return found == groups_.end() ? nullptr : &found->second;
}

const Configuration* ConfigGroupCollection::findPreset(const std::string& groupName,
                                                       const std::string& presetName) const
{
    const ConfigGroup* group = find(groupName);
    return group ? group->find(presetName) : nullptr;
}

void ConfigGroupCollection::define(const std::string& groupName, const std::string& presetName,
                                   const PropertySetting& setting)
{
    // A new name gets an empty entry at either step. An existing preset keeps its other settings.
    groups_[groupName].findOrAdd(presetName).addSetting(setting);
}

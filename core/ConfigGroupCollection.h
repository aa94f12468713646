// Named groups of named presets, both in byte order of their names.
#pragma once

#include "Configuration.h"

#include <map>
#include <string>
#include <vector>

template <typename Preset>
class ConfigGroupBase {
public:
    const Preset* find(const std::string& presetName) const
    {
        const auto found = presets_.find(presetName);
        return found == presets_.end() ? nullptr : &found->second;
    }
    Preset& findOrAdd(const std::string& presetName) { return presets_[presetName]; }
    const std::map<std::string, Preset>& presets() const { return presets_; }

private:
    std::map<std::string, Preset> presets_;
};

using ConfigGroup = ConfigGroupBase<Configuration>;

class ConfigGroupCollection {
public:
    // Null when the group is not defined.
    const ConfigGroup* find(const std::string& groupName) const;
    const Configuration* findPreset(const std::string& groupName,
                                    const std::string& presetName) const;
    // Adds the setting to the preset, creating group and preset as needed.
    void define(const std::string& groupName, const std::string& presetName,
                const PropertySetting& setting);
    void clear() { groups_.clear(); }

private:
    std::map<std::string, ConfigGroup> groups_;
};

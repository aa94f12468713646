// An ordered list of property settings with an index by key; serves both as
// the core's record of device settings and as a configuration preset.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct PropertySetting {
    PropertySetting(const std::string& label, const std::string& name,
                    const std::string& settingValue, bool isReadOnly = false);

    // label + "-" + property name
    static std::string makeKey(const std::string& deviceLabel, const std::string& propertyName);

    std::string deviceLabel;
    std::string propertyName;
    std::string value;
    std::string key;
    bool readOnly;
};

class Configuration {
public:
    // A setting whose key is present replaces that entry in place.
    void addSetting(const PropertySetting& setting);
    // As addSetting; an entry already present only takes the new value.
    void setValue(const std::string& deviceLabel, const std::string& propertyName,
                  const std::string& value);
    bool isPropertyIncluded(const std::string& deviceLabel, const std::string& propertyName) const;
    // Null when the key is not present.
    const PropertySetting* findSetting(const std::string& key) const;
    // True when every setting of `other` is present here with an equal value.
    bool isConfigurationIncluded(const Configuration& other) const;

    const std::vector<PropertySetting>& settings() const { return settings_; }
    std::size_t size() const { return settings_.size(); }

private:
    std::vector<PropertySetting> settings_;
    std::map<std::string, std::size_t> indexByKey_;
};

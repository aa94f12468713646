// The core's own properties, addressed through the label "Core". This
// collection only stores and checks; the core applies each write's effect.
// None of them is read-only.
#pragma once

#include <map>
#include <set>
#include <string>

class CorePropertyCollection {
public:
    // An empty set of allowed values allows every value.
    void define(const std::string& name, const std::string& value,
                const std::set<std::string>& allowedValues);

    // Throws 34 for an unknown name, 35 for a value that is not allowed.
    void set(const std::string& name, const std::string& value);
    std::string get(const std::string& name) const;
    void clearAllowedValues(const std::string& name);
    void addAllowedValue(const std::string& name, const std::string& value);

private:
    struct CoreProperty {
        std::string value;
        std::set<std::string> allowedValues;
    };

    CoreProperty& find(const std::string& name);

    std::map<std::string, CoreProperty> properties_;
};

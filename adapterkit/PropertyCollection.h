// The properties of one device, by name in byte-wise order; owns them.
#pragma once

#include "Property.h"

#include <map>
#include <memory>
#include <string>

class PropertyCollection {
public:
    // 0; 4 when the name is taken (the action is then deleted, not adopted);
    // 5 for a type other than text, float or integer.
    int CreateProperty(const std::string& name, const std::string& initialValue,
                       ZR::PropertyType type, bool readOnly, ZR::ActionFunctor* action = nullptr,
                       bool preInit = false);

    ZR::Property* Find(const std::string& name) const;

    // Runs the BeforeRead action first; its non-zero result is returned and
    // the value is not read. 2 for an unknown name.
    int GetValue(const std::string& name, std::string& value) const;

    // 2 unknown name; 0 for a read-only property (nothing stored); 3 when the
    // value is refused; otherwise the AfterWrite action's result.
    int SetValue(const std::string& name, const std::string& value);

    // The index-th name in byte-wise order; false past the end.
    bool GetNameAt(unsigned index, std::string& name) const;

    unsigned Count() const;

private:
    std::map<std::string, std::unique_ptr<ZR::Property>> m_properties;
};

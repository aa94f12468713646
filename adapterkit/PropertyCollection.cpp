/*
 * Holds a device's properties and wraps each read and write in the checks and actions that belong
 * to it. CreateProperty builds the matching kind and stores it under its name; GetValue and
 * SetValue find it again and run its action, before a read and after a write. Code that uses Find
 * and calls the property directly bypasses the read-only flag, the allowed values and the action.
 */
#include "PropertyCollection.h"

#include <iterator>

using namespace ZR;

namespace {

std::unique_ptr<Property> makeProperty(const std::string& name, PropertyType type)
{
    switch (type) {
    case StringType:
        return std::make_unique<StringProperty>(name);
    case FloatType:
        return std::make_unique<FloatProperty>(name);
    case IntegerType:
        return std::make_unique<IntegerProperty>(name);
    }
    // Reached for a type outside the three cases; CreateProperty turns the null into
    // ErrInvalidPropertyType.
    return nullptr;
}

} // namespace

int PropertyCollection::CreateProperty(const std::string& name, const std::string& initialValue,
                                       PropertyType type, bool readOnly, ActionFunctor* action,
                                       bool preInit)
{
    // Takes ownership before the first check, so each early return deletes the action.
    std::unique_ptr<ActionFunctor> ownedAction(action);
    if (m_properties.count(name) != 0)
        return ErrDuplicateProperty;
    std::unique_ptr<Property> property = makeProperty(name, type);
    if (!property)
        return ErrInvalidPropertyType;
    // The initial value goes in before readOnly, so read-only properties get it.
    property->SetFromText(initialValue);
    property->SetReadOnly(readOnly);
    property->SetPreInit(preInit);
    // Attached after the initial value is set; creation therefore runs no action, and state that
    // mirrors the value needs its own starting value.
    property->RegisterAction(ownedAction.release());
    m_properties.emplace(name, std::move(property));
    return Ok;
}

Property* PropertyCollection::Find(const std::string& name) const
{
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? nullptr : found->second.get();
}

int PropertyCollection::GetValue(const std::string& name, std::string& value) const
{
    Property* property = Find(name);
    if (!property)
        return ErrInvalidProperty;
    const int actionResult = property->CallAction(BeforeRead);
    if (actionResult != Ok)
        return actionResult;
    property->GetAsText(value);
    return Ok;
}

int PropertyCollection::SetValue(const std::string& name, const std::string& value)
{
    Property* property = Find(name);
    if (!property)
        return ErrInvalidProperty;
    // Reports success although nothing changes, and does so before the value is checked, so even
    // an invalid text gives Ok here.
    if (property->IsReadOnly())
        return Ok;
    if (!property->IsAllowed(value) || !property->SetFromText(value))
        return ErrInvalidPropertyValue;
    // The new value is already stored when the action runs, and a failing action does not undo it;
    // an action that rejects the value has to restore the old one itself.
    return property->CallAction(AfterWrite);
}

bool PropertyCollection::GetNameAt(unsigned index, std::string& name) const
{
    if (index >= m_properties.size())
        return false;
    name = std::next(m_properties.begin(), index)->first;
    return true;
}

unsigned PropertyCollection::Count() const
{
    return static_cast<unsigned>(m_properties.size());
}

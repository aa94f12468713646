/*
 * Keeps each property's value together with its set of allowed values in one map. Entries are
 * created by define alone; the other methods throw for a name that isn't there. Values are checked
 * only at the moment of a set, so changing the allowed list later doesn't re-examine the value
 * already stored.
 */
#include "CorePropertyCollection.h"

#include "CZRError.h"
#include "Quoted.h"

void CorePropertyCollection::define(const std::string& name, const std::string& value,
                                    const std::set<std::string>& allowedValues)
{
    // Defining a name again replaces both its value and its list, and the initial value isn't
    // checked against the list.
    properties_[name] = CoreProperty{value, allowedValues};
}

void CorePropertyCollection::set(const std::string& name, const std::string& value)
{
    const auto found = properties_.find(name);
    if (found == properties_.end())
        throw CZRError("Cannot set invalid Core property (" + name + ") to value " + quoted(value),
                       zr::CoreErrUnknownCoreProperty);
    CoreProperty& property = found->second;
    // With the list {"", "Cam"}, the value "Cam2" is refused; with an empty list it is accepted.
    if (!property.allowedValues.empty() && property.allowedValues.count(value) == 0)
        throw CZRError("Cannot set Core property " + name + " to invalid value " + quoted(value),
                       zr::CoreErrInvalidCorePropertyValue);
    property.value = value;
}

std::string CorePropertyCollection::get(const std::string& name) const
{
    const auto found = properties_.find(name);
    if (found == properties_.end())
        throw CZRError("Cannot get value of invalid Core property (" + name + ")",
                       zr::CoreErrUnknownCoreProperty);
    return found->second.value;
}

CorePropertyCollection::CoreProperty& CorePropertyCollection::find(const std::string& name)
{
    const auto found = properties_.find(name);
    if (found == properties_.end())
        throw CZRError("Invalid Core property (" + name + ")", zr::CoreErrUnknownCoreProperty);
    return found->second;
}

void CorePropertyCollection::clearAllowedValues(const std::string& name)
{
    // Until the first addAllowedValue that follows, the property accepts every value.
    find(name).allowedValues.clear();
}

void CorePropertyCollection::addAllowedValue(const std::string& name, const std::string& value)
{
    find(name).allowedValues.insert(value);
}

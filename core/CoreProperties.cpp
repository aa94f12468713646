// The effects of core property writes: roles, the wait timeout, the channel
// group and initialising or unloading every device.
#include "CZRCore.h"

#include "CorePropertyCollection.h"
#include "CoreRoles.h"
#include "DeviceManager.h"
#include "NameChecks.h"

#include <cctype>
#include <charconv>
#include <cstring>

using zr::logging::LogInfo;

namespace {

// The leading decimal digits of the text; none, zero or too many give 0.
long long leadingPositiveNumber(const char* text)
{
    // This turns away an empty text, a leading blank and a minus sign, which from_chars alone
    // would accept. The cast is needed because isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return 0;
    long long number = 0;
    // Parsing stops at the first character that isn't a digit, so "5000ms" gives 5000. A number
    // too large for long long sets an error code and ends up as 0.
    const auto result = std::from_chars(text, text + std::strlen(text), number);
    return result.ec == std::errc() ? number : 0;
}

} // namespace

// Core properties are looked up by name as they are: a name with a comma is
// simply not one of them.
std::string CZRCore::coreProperty(const char* propName) const
{
    if (!propName)
        throw CZRError("Null property name", zr::CoreErrNullPointer);
    return properties_->get(propName);
}

void CZRCore::setCoreProperty(const char* propName, const char* value)
{
    // Storing comes first because it throws for an unknown name or a value that isn't allowed, so
    // no effect below runs for a refused write.
    properties_->set(propName, value);
    const std::string name = propName;
    if (name == "Initialize") {
        // Only the exact text "0" unloads; any other accepted value initialises.
        if (std::string(value) == "0")
            unloadAllDevices();
        else
            initializeAllDevices();
        return;
    }
    if (name == "TimeoutMs") {
        const long long timeoutMs = leadingPositiveNumber(value);
        // A text without a positive leading number leaves the wait timeout as it was. The property
        // keeps the text as written until refreshCoreProperties replaces it with the number in
        // use.
        if (timeoutMs > 0)
            timeoutMs_ = timeoutMs;
        return;
    }
    if (name == "ChannelGroup") {
        setChannelGroup(value);
        return;
    }
    for (int role = 0; role < RoleCount; ++role)
        if (name == roleSpec(static_cast<Role>(role)).propertyName)
            setRole(static_cast<Role>(role), value);
}

std::string CZRCore::roleLabel(Role role) const
{
    // The role doesn't keep its device alive; once the device is gone, the role reads as an empty
    // label.
    const auto instance = roles_[role].lock();
    return instance ? instance->label() : std::string();
}

void CZRCore::setRole(Role role, const char* label)
{
    if (!label)
        throw CZRError("Null device label", zr::CoreErrNullPointer);
    // An empty label is valid here and means that the role is to be cleared, so it skips the label
    // check.
    if (*label)
        checkLabel(label);
    // Setting the same device again writes no log line and records no change.
    if (roleLabel(role) == label)
        return;
    const RoleSpec& spec = roleSpec(role);
    if (*label) {
        // The look-up comes before the log line, so if it throws, the role keeps its former device
        // and nothing is reported.
        roles_[role] = deviceManager_->getDeviceOfType(label, spec.deviceType);
        coreLogger_(LogInfo, spec.setText + std::string(label));
    } else {
        roles_[role].reset();
        coreLogger_(LogInfo, spec.unsetText);
    }
    refreshCoreProperties();
    record("Core", spec.propertyName, roleLabel(role));
}

void CZRCore::setChannelGroup(const char* name)
{
    if (channelGroup_ == name)
        return;
    // The property is set before the member, so a refused name leaves channelGroup_ unchanged.
    properties_->set("ChannelGroup", name);
    channelGroup_ = name;
    coreLogger_(LogInfo, std::string("Channel group set to ") + name);
    record("Core", "ChannelGroup", name);
}

void CZRCore::refreshCoreProperties()
{
    // These writes go through the same allowed-value check as any other, so the label a role holds
    // must be in its list.
    for (int role = 0; role < RoleCount; ++role)
        properties_->set(roleSpec(static_cast<Role>(role)).propertyName,
                         roleLabel(static_cast<Role>(role)));
    properties_->set("TimeoutMs", std::to_string(timeoutMs_.load()));
    properties_->set("ChannelGroup", channelGroup_);
}

void CZRCore::refreshRoleProperties()
{
    static const Role refreshOrder[] = {CameraRole, ShutterRole, ImageProcessorRole,
                                        SLMRole,    XYStageRole, FocusRole};
    for (Role role : refreshOrder) {
        const RoleSpec& spec = roleSpec(role);
        properties_->clearAllowedValues(spec.propertyName);
        for (const std::string& label : deviceManager_->getDeviceList(spec.deviceType))
            properties_->addAllowedValue(spec.propertyName, label);
        // The empty label lets a role be cleared. It also keeps the list from being empty when no
        // device of the type is loaded, since an empty list would allow every value.
        properties_->addAllowedValue(spec.propertyName, "");
    }
    // This has to follow the loop, because the current labels are checked against the new lists.
    refreshCoreProperties();
}

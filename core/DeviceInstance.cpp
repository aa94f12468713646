#include "DeviceInstance.h"

#include "CZRError.h"
#include "GuardedBuffer.h"
#include "LoadedDeviceAdapter.h"
#include "PortFailureRecord.h"
#include "Quoted.h"

#include <cstring>

using zr::logging::LogDebug;
using zr::logging::LogError;
using zr::logging::LogInfo;
using zr::logging::LogWarning;

DeviceInstance::DeviceInstance(OwnedDevice device, std::shared_ptr<LoadedDeviceAdapter> adapter,
                               const std::string& requestedName, const std::string& label,
                               zr::logging::Logger deviceLogger, zr::logging::Logger coreLogger)
    : device_(std::move(device)),
      adapter_(std::move(adapter)),
      label_(label),
      deviceLogger_(std::move(deviceLogger)),
      coreLogger_(std::move(coreLogger))
{
    // The name is read in the body because readGuarded needs device_ and, for its overflow
    // message, label_. A differing name is only a warning; the device is still used.
    const std::string actualName = getName();
    if (actualName != requestedName)
        coreLogger_(LogWarning,
                    "Requested device named " + quoted(requestedName)
                        + " but the actual device is named " + quoted(actualName));
    device_->SetLabel(label_.c_str());
}

DeviceInstance::~DeviceInstance() = default;

// Devices from the same module share this lock. The methods here don't take it themselves, so
// locking is left to their callers.
std::recursive_mutex& DeviceInstance::moduleLock() const
{
    return adapter_->moduleLock();
}

template <typename Call>
std::string DeviceInstance::readGuarded(const char* operationName, Call call) const
{
    GuardedBuffer buffer;
    call(buffer.data());
    // The overflow test comes before the text is used, since an overrun buffer can't be relied on.
    if (buffer.overflowed())
        throw CZRError("Buffer overflow in device " + quoted(label_) + " while calling "
                           + operationName + "(); this is most likely a bug in the device adapter",
                       zr::CoreErrGeneric);
    return buffer.text();
}

void DeviceInstance::check(int code) const
{
    if (code == ZR::Ok)
        return;
    // What a port told the device is the cause of the device's own failure.
    const std::unique_ptr<CZRError> portFailure = PortFailureRecord::take();
    // The port failure is taken before this line because deviceFault calls into the device again
    // for its text. If that text overruns its buffer, the overflow error is thrown in place of
    // this one.
    const DeviceFault fault = deviceFault(code);
    const CZRError error = portFailure ? CZRError(fault, *portFailure) : CZRError(fault);
    coreLogger_(LogError, error.getFullMessage());
    throw error;
}

DeviceFault DeviceInstance::deviceFault(int code) const
{
    return DeviceFault{label_, getErrorText(code), code};
}

void DeviceInstance::initialize()
{
    // Without this, a port failure left by an earlier call could be reported as the cause of this
    // one.
    PortFailureRecord::clear();
    check(device_->Initialize());
}

void DeviceInstance::shutdown()
{
    check(device_->Shutdown());
}

int DeviceInstance::getType() const
{
    return device_->GetType();
}

std::string DeviceInstance::getName() const
{
    return readGuarded("GetName", [this](char* buffer) { device_->GetName(buffer); });
}

std::string DeviceInstance::getErrorText(int code) const
{
    bool known = false;
    std::string text = readGuarded(
        "GetErrorText", [&](char* buffer) { known = device_->GetErrorText(code, buffer); });
    // A device that doesn't know the code and one that gives an empty text are treated alike.
    if (!known || text.empty())
        return "(Error message unavailable)";
    return text;
}

std::string DeviceInstance::getProperty(const char* name) const
{
    // The lambda stores the code here because readGuarded returns only the text. An overflow is
    // therefore thrown before the code is looked at.
    int code = ZR::Ok;
    PortFailureRecord::clear();
    std::string value = readGuarded(
        "GetProperty", [&](char* buffer) { code = device_->GetProperty(name, buffer); });
    try {
        check(code);
    } catch (const CZRError& error) {
        // The device's error was already logged by check; this wraps it to add the property name
        // and keeps it as the cause.
        throw CZRError("Cannot get value of property " + quoted(name), error);
    }
    return value;
}

void DeviceInstance::setProperty(const char* name, const char* value)
{
    const auto setting = [&] {
        std::string text;
        text.reserve(std::strlen(name) + std::strlen(value) + 8);
        text.append("\"").append(name).append("\" to \"").append(value).append("\"");
        return text;
    };
    // Polling writes a property on every exchange: lines no sink keeps are
    // not built.
    const bool traced = coreLogger_.takes(LogDebug);
    if (traced)
        coreLogger_(LogDebug, "Will set property " + setting());
    PortFailureRecord::clear();
    try {
        check(device_->SetProperty(name, value));
    } catch (const CZRError& error) {
        throw CZRError("Cannot set property " + setting(), error);
    }
    if (traced)
        coreLogger_(LogDebug, "Did set property " + setting());
}

bool DeviceInstance::isBusy()
{
    return device_->IsBusy();
}

void DeviceInstance::setCallback(ZR::Core* callback)
{
    device_->SetCallback(callback);
}

int DeviceInstance::logMessage(const char* text, bool debugOnly) const
{
    // A null text is logged as an empty line.
    deviceLogger_(debugOnly ? LogDebug : LogInfo, text ? text : "");
    return ZR::Ok;
}

/*
 * Turns a type number into the instance class of that device family and builds it. The switch
 * picks the class, and one generic lambda does the construction, so the argument list is written
 * once. The chosen constructor may still throw if the device reports a different type.
 */
#include "DeviceInstances.h"

#include <type_traits>

std::shared_ptr<DeviceInstance>
makeDeviceInstance(int type, OwnedDevice device, std::shared_ptr<LoadedDeviceAdapter> adapter,
                   const std::string& requestedName, const std::string& label,
                   zr::logging::Logger deviceLogger, zr::logging::Logger coreLogger,
                   const std::string& moduleName)
{
    // The tag carries a class as an argument without creating an object of it; the lambda reads
    // only its nested type.
    auto build = [&](auto tag) -> std::shared_ptr<DeviceInstance> {
        using Instance = typename decltype(tag)::type;
        // Moving from the captured parameters works because at most one case runs per call.
        return std::make_shared<Instance>(std::move(device), std::move(adapter), requestedName,
                                          label, std::move(deviceLogger), std::move(coreLogger),
                                          moduleName);
    };
    switch (type) {
    case ZR::CameraDevice:
        return build(std::common_type<CameraInstance>());
    case ZR::AutoFocusDevice:
        return build(std::common_type<AutoFocusInstance>());
    case ZR::ShutterDevice:
        return build(std::common_type<ShutterInstance>());
    case ZR::SerialDevice:
        return build(std::common_type<SerialInstance>());
    case ZR::GenericDevice:
        return build(std::common_type<GenericInstance>());
    case ZR::StageDevice:
        return build(std::common_type<StageInstance>());
    case ZR::XYStageDevice:
        return build(std::common_type<XYStageInstance>());
    case ZR::ImageProcessorDevice:
        return build(std::common_type<ImageProcessorInstance>());
    case ZR::SignalIODevice:
        return build(std::common_type<SignalIOInstance>());
    case ZR::SLMDevice:
        return build(std::common_type<SLMInstance>());
    case ZR::HubDevice:
        return build(std::common_type<HubInstance>());
    // For a type without a case nothing was moved, so the device is released when the parameter
    // goes out of scope. Callers must be ready for a null result.
    default:
        return nullptr;
    }
}

/*
 * Turns a device type number into fixed text through one switch; loadDevice uses it to name the
 * type in its error when no instance can be made.
 */
#include "DeviceTypeName.h"

#include "DeviceCodes.h"

std::string deviceTypeName(int type)
{
    switch (type) {
    case ZR::UnknownType:
        return "Unknown";
    case ZR::AnyType:
        return "Any";
    case ZR::CameraDevice:
        return "Camera";
    case ZR::ShutterDevice:
        return "Shutter";
    case ZR::SerialDevice:
        return "Serial";
    case ZR::GenericDevice:
        return "Generic";
    case ZR::StageDevice:
        return "Stage";
    case ZR::XYStageDevice:
        return "XYStage";
    case ZR::CoreDevice:
        return "Core";
    case ZR::ImageProcessorDevice:
        return "ImageProcessor";
    case ZR::SignalIODevice:
        return "SignalIO";
    case ZR::SLMDevice:
        return "SLM";
    case ZR::HubDevice:
        return "Hub";
    // Kept apart from "Unknown", so a message shows whether the type was UnknownType or a number
    // with no name here.
    default:
        return "Invalid";
    }
}

// The typed device instances, one per device family the core knows.
#pragma once

#include "DeviceInstanceBase.h"

#include <cstdint>

using CameraInstance = DeviceInstanceBase<ZR::Camera, ZR::CameraDevice>;
using AutoFocusInstance = DeviceInstanceBase<ZR::AutoFocus, ZR::AutoFocusDevice>;
using ShutterInstance = DeviceInstanceBase<ZR::Shutter, ZR::ShutterDevice>;
using GenericInstance = DeviceInstanceBase<ZR::Generic, ZR::GenericDevice>;
using StageInstance = DeviceInstanceBase<ZR::Stage, ZR::StageDevice>;
using XYStageInstance = DeviceInstanceBase<ZR::XYStage, ZR::XYStageDevice>;
using ImageProcessorInstance = DeviceInstanceBase<ZR::ImageProcessor, ZR::ImageProcessorDevice>;
using SignalIOInstance = DeviceInstanceBase<ZR::SignalIO, ZR::SignalIODevice>;
using SLMInstance = DeviceInstanceBase<ZR::SLM, ZR::SLMDevice>;
using HubInstance = DeviceInstanceBase<ZR::Hub, ZR::HubDevice>;

// The serial-port device. Its operations return the port's own codes: the
// serial routing decides what a failure means for the device that asked.
class SerialInstance : public DeviceInstanceBase<ZR::Serial, ZR::SerialDevice> {
public:
    using DeviceInstanceBase::DeviceInstanceBase;

    int getPortType() const { return family().GetPortType(); }
    int setCommand(const char* command, const char* terminator)
    {
        return family().SetCommand(command, terminator);
    }
    int getAnswer(char* answer, unsigned length, const char* terminator)
    {
        return family().GetAnswer(answer, length, terminator);
    }
    int write(const unsigned char* bytes, uint32_t length) { return family().Write(bytes, length); }
    int read(unsigned char* buffer, uint32_t length, uint32_t& count)
    {
        return family().Read(buffer, length, count);
    }
    int purge() { return family().Purge(); }
};

// The instance class for the type, or null for a type the core cannot load.
std::shared_ptr<DeviceInstance>
makeDeviceInstance(int type, OwnedDevice device, std::shared_ptr<LoadedDeviceAdapter> adapter,
                   const std::string& requestedName, const std::string& label,
                   zr::logging::Logger deviceLogger, zr::logging::Logger coreLogger,
                   const std::string& moduleName);

// The serial-port module loaded through the system loader, as the core does,
// for tests that drive one port device directly.
#pragma once

#include "Device.h"

#include <memory>
#include <string>

class PortModule {
public:
    struct Deleter {
        void operator()(ZR::Serial* device) const;
    };
    using Port = std::unique_ptr<ZR::Serial, Deleter>;

    // Null when the module refuses the name.
    static Port create(const std::string& portName);
    // The error text the device gives for a code.
    static std::string errorText(const ZR::Device& device, int code);
};

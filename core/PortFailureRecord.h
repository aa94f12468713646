// The last failure of a serial port that a device's call met on this thread,
// so that the device's own error can carry what the port said as its cause.
// A board's whole serial exchange runs inside the property call that caused
// it, on the caller's thread.
#pragma once

#include "CZRError.h"

#include <memory>

class PortFailureRecord {
public:
    // At the start of every call into a device.
    static void clear();
    // By the serial routing, when a port call on behalf of a device fails.
    static void note(const CZRError& failure);
    // The failure noted since the last clear, removed; null when none.
    static std::unique_ptr<CZRError> take();
};

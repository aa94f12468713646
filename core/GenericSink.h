// Where packets go. No sink is installed in production; tests install one
// to read the core's lines.
#pragma once

#include "LogPacket.h"

namespace zr {
namespace logging {

class GenericSink {
public:
    virtual ~GenericSink() = default;
    virtual void consume(const GenericPacketArray& packets) = 0;
};

} // namespace logging
} // namespace zr

// Where packets go: the application installs one that hands the lines to
// its log, tests install one to read the core's lines.
#pragma once

#include "LogPacket.h"

namespace zr {
namespace logging {

class GenericSink {
public:
    virtual ~GenericSink() = default;
    virtual void consume(const GenericPacketArray& packets) = 0;
    // Whether the sink keeps entries of this logger and level. An entry that
    // no sink takes is not made (no stamp, no queue, no wake of the
    // background thread); one that a sink takes reaches every sink, which
    // each pick their own.
    virtual bool takes(const char* loggerName, LogLevel level) const
    {
        (void)loggerName;
        (void)level;
        return true;
    }
};

} // namespace logging
} // namespace zr

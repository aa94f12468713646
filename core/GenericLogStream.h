// Collects text and numbers for one entry of one logger at one level and
// sends it when the stream ends, also when nothing was written.
#pragma once

#include "Logger.h"

#include <sstream>

namespace zr {
namespace logging {

class GenericLogStream {
public:
    GenericLogStream(const Logger& logger, LogLevel level);
    ~GenericLogStream();
    GenericLogStream(const GenericLogStream&) = delete;
    GenericLogStream& operator=(const GenericLogStream&) = delete;

    template <typename T>
    GenericLogStream& operator<<(const T& item)
    {
        text_ << item;
        return *this;
    }

private:
    const Logger& logger_;
    LogLevel level_;
    std::ostringstream text_;
};

} // namespace logging
} // namespace zr

// A named logger: a callable bound to one logging core and one interned name.
#pragma once

#include <memory>
#include <string_view>

namespace zr {
namespace logging {

enum LogLevel : int { LogDebug = 1, LogInfo = 2, LogWarning = 3, LogError = 4 };

class GenericLoggingCore;

class Logger {
public:
    Logger(std::shared_ptr<GenericLoggingCore> loggingCore, const char* internedName);

    void operator()(LogLevel level, std::string_view text) const;
    // Whether an entry at that level would reach a sink: a caller asks
    // before it builds a line that costs something to build.
    bool takes(LogLevel level) const;

private:
    std::shared_ptr<GenericLoggingCore> loggingCore_;
    const char* name_;
};

} // namespace logging
} // namespace zr

/*
 * Passes entries and level queries, under one fixed name, to a logging core it co-owns.
 */
#include "Logger.h"

#include "GenericLoggingCore.h"

namespace zr {
namespace logging {

// Only the pointer is kept, so the name must outlive the logger.
Logger::Logger(std::shared_ptr<GenericLoggingCore> loggingCore, const char* internedName)
    : loggingCore_(std::move(loggingCore)),
      name_(internedName)
{
}

void Logger::operator()(LogLevel level, std::string_view text) const
{
    loggingCore_->log(name_, level, text);
}

bool Logger::takes(LogLevel level) const
{
    return loggingCore_->takes(name_, level);
}

} // namespace logging
} // namespace zr

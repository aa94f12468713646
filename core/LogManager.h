// Owns one core's logging core and makes its named loggers.
#pragma once

#include "GenericLoggingCore.h"
#include "Logger.h"

#include <memory>
#include <string>

namespace zr {

class LogManager {
public:
    LogManager();

    logging::Logger newLogger(const std::string& name) const;

    void addSink(const std::shared_ptr<logging::GenericSink>& sink, logging::SinkMode mode);
    void removeSink(const std::shared_ptr<logging::GenericSink>& sink, logging::SinkMode mode);

private:
    std::shared_ptr<logging::GenericLoggingCore> loggingCore_;
};

} // namespace zr

/*
 * Creates one logging core and shares it with every logger it makes, so a logger keeps that core
 * alive even after the manager is gone. Sinks added or removed here therefore affect existing
 * loggers too.
 */
#include "LogManager.h"

#include "LoggerName.h"

namespace zr {

LogManager::LogManager() : loggingCore_(std::make_shared<logging::GenericLoggingCore>())
{
}

logging::Logger LogManager::newLogger(const std::string& name) const
{
    return logging::Logger(loggingCore_, logging::internLoggerName(name));
}

void LogManager::addSink(const std::shared_ptr<logging::GenericSink>& sink, logging::SinkMode mode)
{
    loggingCore_->addSink(sink, mode);
}

void LogManager::removeSink(const std::shared_ptr<logging::GenericSink>& sink,
                            logging::SinkMode mode)
{
    loggingCore_->removeSink(sink, mode);
}

} // namespace zr

// Hands a board core's log lines to the application log in the board's category, each line
// after the name of its logger ("dev:<label>" for a device's own lines, "Core:dev:<label>" for
// the core's about that device, "Core"). Lines that repeat are counted (RepeatedLines).
#pragma once

#include "GenericSink.h"
#include "RepeatedLines.h"

#include <atomic>
#include <cstdint>

class CoreLogSink : public zr::logging::GenericSink {
public:
    // Tells the repeats not told yet.
    ~CoreLogSink() override;

    // Called by the core's one delivery thread.
    void consume(const zr::logging::GenericPacketArray& packets) override;
    // The lines consume passes on, so that the core makes no others.
    bool takes(const char* loggerName, zr::logging::LogLevel level) const override;

    // Lines stamped from now until quiet ends go out at debug level whenever
    // they are delivered: attempts to get a lost board back are not news.
    void setQuiet(bool quiet);

private:
    void writeLine(const zr::logging::GenericMetadata& metadata, const std::string& text);
    bool quietAt(int64_t stamp) const;

    RepeatedLines m_repeated;
    std::atomic<int64_t> m_quietFrom{INT64_MAX};
    std::atomic<int64_t> m_quietUntil{INT64_MAX};
};

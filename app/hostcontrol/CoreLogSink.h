// Hands a board core's log lines to the application log in the board's category, each line
// after the name of its logger ("dev:<label>" for a device's own lines, "Core:dev:<label>" for
// the core's about that device, "Core"). Lines that repeat are counted (RepeatedLines).
#pragma once

#include "GenericSink.h"
#include "RepeatedLines.h"

class CoreLogSink : public zr::logging::GenericSink {
public:
    // Tells the repeats not told yet.
    ~CoreLogSink() override;

    // Called by the core's one delivery thread.
    void consume(const zr::logging::GenericPacketArray& packets) override;

private:
    void writeLine(const zr::logging::GenericMetadata& metadata, const std::string& text);

    RepeatedLines m_repeated;
};

#include "CoreLogSink.h"

#include "LogCategories.h"

#include <QString>

#include <cstring>
#include <string>

namespace {

using zr::logging::LogLevel;

// A device's own lines at every level, the core's from info up: the core's debug lines narrate
// every property write, polling's included, and would bury the rest.
bool passedOn(const char* loggerName, LogLevel level)
{
    return level != zr::logging::LogDebug || std::strncmp(loggerName, "dev:", 4) == 0;
}

void tellRepeats(const char* loggerName, int repeats)
{
    if (repeats > 0)
        qCInfo(lucivoBoard).noquote() << QString::fromUtf8(loggerName)
                + QStringLiteral(": %1 repeated lines left out").arg(repeats);
}

void writeLevelled(LogLevel level, const QString& line)
{
    // The core's warnings and errors come as info: the board classes warn about each failed call
    // with the same cause chain, once, and the terminal shows that.
    switch (level) {
    case zr::logging::LogDebug:
        qCDebug(lucivoBoard).noquote() << line;
        break;
    case zr::logging::LogInfo:
        qCInfo(lucivoBoard).noquote() << line;
        break;
    case zr::logging::LogWarning:
        qCInfo(lucivoBoard).noquote() << QStringLiteral("warning:") << line;
        break;
    case zr::logging::LogError:
        qCInfo(lucivoBoard).noquote() << QStringLiteral("error:") << line;
        break;
    }
}

} // namespace

CoreLogSink::~CoreLogSink()
{
    for (const RepeatedLines::Pending& pending : m_repeated.takePending())
        tellRepeats(pending.loggerName, pending.repeatsLeftOut);
}

void CoreLogSink::consume(const zr::logging::GenericPacketArray& packets)
{
    // An entry's packets arrive together; a full packet continues its line, a line break
    // starts the next one.
    const zr::logging::Packet* lineStart = nullptr;
    std::string line;
    for (const zr::logging::Packet& packet : packets) {
        if (packet.state != zr::logging::AfterFullPacket) {
            if (lineStart)
                writeLine(lineStart->metadata, line);
            lineStart = &packet;
            line.clear();
        }
        line += packet.text;
    }
    if (lineStart)
        writeLine(lineStart->metadata, line);
}

void CoreLogSink::writeLine(const zr::logging::GenericMetadata& metadata, const std::string& text)
{
    const char* loggerName = metadata.logger.loggerName;
    if (!passedOn(loggerName, metadata.entry.level))
        return;
    const RepeatedLines::Verdict verdict =
        m_repeated.take(loggerName, metadata.stamp.wallClockTicks100ns, text);
    tellRepeats(loggerName, verdict.repeatsLeftOut);
    if (verdict.write)
        writeLevelled(metadata.entry.level,
                      QString::fromUtf8(loggerName) + QStringLiteral(": ")
                          + QString::fromUtf8(text.data(), int(text.size())));
}

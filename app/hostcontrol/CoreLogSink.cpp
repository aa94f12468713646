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

void tellRepeats(const char* loggerName, int repeats, bool quiet = false)
{
    if (repeats == 0)
        return;
    const QString line =
        QString::fromUtf8(loggerName) + QStringLiteral(": %1 repeated lines left out").arg(repeats);
    if (quiet)
        qCDebug(lucivoBoard).noquote() << line;
    else
        qCInfo(lucivoBoard).noquote() << line;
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

bool CoreLogSink::takes(const char* loggerName, LogLevel level) const
{
    return passedOn(loggerName, level);
}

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
    const bool quiet = quietAt(metadata.stamp.wallClockTicks100ns);
    tellRepeats(loggerName, verdict.repeatsLeftOut, quiet);
    if (verdict.write)
        writeLevelled(quiet ? zr::logging::LogDebug : metadata.entry.level,
                      QString::fromUtf8(loggerName) + QStringLiteral(": ")
                          + QString::fromUtf8(text.data(), int(text.size())));
}

void CoreLogSink::setQuiet(bool quiet)
{
    const int64_t now = zr::logging::StampData::now().wallClockTicks100ns;
    if (quiet) {
        m_quietUntil = INT64_MAX;
        m_quietFrom = now;
    } else {
        m_quietUntil = now;
    }
}

bool CoreLogSink::quietAt(int64_t stamp) const
{
    return stamp >= m_quietFrom && stamp <= m_quietUntil;
}

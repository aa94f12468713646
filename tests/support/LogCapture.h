// A synchronous sink on a core's logging core that keeps every entry, for
// tests that check the core's log lines. The entries stay readable after the
// core is gone, so a test can check what its destructor wrote:
//   CZRCore core;
//   LogCapture log(core);
//   ... ; EXPECT_EQ(log.count("Core", "Error occurred in device Port: "), 1);
#pragma once

#include "CZRCore.h"
#include "LogManager.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct LogEntry {
    std::string logger;
    int level;
    std::string text;
};

class LogCapture {
public:
    explicit LogCapture(CZRCore& core) : sink_(std::make_shared<Sink>())
    {
        core.getLogManager().addSink(sink_, zr::logging::SinkMode::Synchronous);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const { return sink_->entries(); }
    // Entries of that logger whose text starts with the prefix.
    std::vector<LogEntry> find(const std::string& logger, const std::string& prefix) const
    {
        std::vector<LogEntry> found;
        for (const LogEntry& entry : entries())
            if (entry.logger == logger && entry.text.compare(0, prefix.size(), prefix) == 0)
                found.push_back(entry);
        return found;
    }
    std::size_t count(const std::string& logger, const std::string& prefix) const
    {
        return find(logger, prefix).size();
    }
    bool contains(const std::string& logger, int level, const std::string& text) const
    {
        const auto all = entries();
        return std::any_of(all.begin(), all.end(), [&](const LogEntry& entry) {
            return entry.logger == logger && entry.level == level && entry.text == text;
        });
    }
    void clear() { sink_->clear(); }

private:
    // Packets that continue an entry are joined to it, line breaks as "\n".
    class Sink : public zr::logging::GenericSink {
    public:
        void consume(const zr::logging::GenericPacketArray& packets) override
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& packet : packets) {
                if (packet.state == zr::logging::FirstPacket) {
                    entries_.push_back({packet.metadata.logger.loggerName,
                                        packet.metadata.entry.level, packet.text});
                    continue;
                }
                if (packet.state == zr::logging::AfterLineBreak)
                    entries_.back().text += '\n';
                entries_.back().text += packet.text;
            }
        }
        std::vector<LogEntry> entries() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return entries_;
        }
        void clear()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            entries_.clear();
        }

    private:
        mutable std::mutex mutex_;
        std::vector<LogEntry> entries_;
    };

    std::shared_ptr<Sink> sink_;
};

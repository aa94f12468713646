// Stamps entries, hands their packets to the synchronous sinks at once and
// queues them for the asynchronous sinks, which a background thread feeds.
#pragma once

#include "GenericSink.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zr {
namespace logging {

enum class SinkMode { Synchronous, Asynchronous };

class GenericLoggingCore {
public:
    GenericLoggingCore();
    // Delivers what is queued, then stops and joins the background thread.
    ~GenericLoggingCore();
    GenericLoggingCore(const GenericLoggingCore&) = delete;
    GenericLoggingCore& operator=(const GenericLoggingCore&) = delete;

    void log(const char* loggerName, LogLevel level, std::string_view text);
    // Whether any sink takes entries of that logger at that level.
    bool takes(const char* loggerName, LogLevel level);

    void addSink(const std::shared_ptr<GenericSink>& sink, SinkMode mode);
    void removeSink(const std::shared_ptr<GenericSink>& sink, SinkMode mode);

private:
    bool synchronousSinksTake(const char* loggerName, LogLevel level);
    bool asynchronousSinksTake(const char* loggerName, LogLevel level);

    void deliverQueuedPackets();

    std::mutex synchronousMutex_;
    std::vector<std::shared_ptr<GenericSink>> synchronousSinks_;
    // Spares entries the first mutex while no synchronous sink is installed.
    std::atomic<bool> hasSynchronousSinks_{false};

    std::mutex asynchronousMutex_;
    std::condition_variable packetsQueued_;
    std::condition_variable stopRequested_;
    bool stop_ = false;
    GenericPacketArray queue_;
    GenericPacketArray delivering_;
    std::vector<std::shared_ptr<GenericSink>> asynchronousSinks_;
    // With no sink at all an entry would only be queued and dropped, so it
    // is not made in the first place.
    std::atomic<bool> hasAsynchronousSinks_{false};

    std::thread deliveryThread_;
};

} // namespace logging
} // namespace zr

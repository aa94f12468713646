#include "GenericLoggingCore.h"

#include <algorithm>
#include <chrono>

namespace zr {
namespace logging {

namespace {

constexpr std::chrono::milliseconds deliveryIntervalMs(10);

bool anyTakes(std::mutex& mutex, const std::vector<std::shared_ptr<GenericSink>>& sinks,
              const char* loggerName, LogLevel level)
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(sinks.begin(), sinks.end(),
                       [&](const auto& sink) { return sink->takes(loggerName, level); });
}

// Removes every occurrence, so a sink added twice goes in one call; a sink not in the list changes
// nothing.
void removeFrom(std::vector<std::shared_ptr<GenericSink>>& sinks,
                const std::shared_ptr<GenericSink>& sink)
{
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

} // namespace

// The thread uses the other members at once. This works because deliveryThread_ is declared last
// and so is started after they are initialised.
GenericLoggingCore::GenericLoggingCore() : deliveryThread_([this] { deliverQueuedPackets(); })
{
}

GenericLoggingCore::~GenericLoggingCore()
{
    {
        // Set under the mutex, so the thread cannot miss it between testing its condition and
        // going to sleep. Both conditions are then notified because it may be waiting on either.
        std::lock_guard<std::mutex> lock(asynchronousMutex_);
        stop_ = true;
    }
    stopRequested_.notify_one();
    packetsQueued_.notify_one();
    deliveryThread_.join();
}

bool GenericLoggingCore::synchronousSinksTake(const char* loggerName, LogLevel level)
{
    return hasSynchronousSinks_.load(std::memory_order_acquire)
        && anyTakes(synchronousMutex_, synchronousSinks_, loggerName, level);
}

bool GenericLoggingCore::asynchronousSinksTake(const char* loggerName, LogLevel level)
{
    return hasAsynchronousSinks_.load(std::memory_order_acquire)
        && anyTakes(asynchronousMutex_, asynchronousSinks_, loggerName, level);
}

bool GenericLoggingCore::takes(const char* loggerName, LogLevel level)
{
    return synchronousSinksTake(loggerName, level) || asynchronousSinksTake(loggerName, level);
}

void GenericLoggingCore::log(const char* loggerName, LogLevel level, std::string_view text)
{
    const bool toSynchronousSinks = synchronousSinksTake(loggerName, level);
    const bool toAsynchronousSinks = asynchronousSinksTake(loggerName, level);
    if (!toSynchronousSinks && !toAsynchronousSinks)
        return;
    // Reused per thread: an entry then costs no allocation of its own.
    thread_local GenericPacketArray packets;
    packets.clear();
    appendPackets(packets, {{loggerName}, {level}, StampData::now()}, text);
    if (toSynchronousSinks) {
        std::lock_guard<std::mutex> lock(synchronousMutex_);
        for (const auto& sink : synchronousSinks_)
            sink->consume(packets);
    }
    if (!toAsynchronousSinks)
        return;
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> lock(asynchronousMutex_);
        wasEmpty = queue_.empty();
        queue_.insert(queue_.end(), packets.begin(), packets.end());
    }
    // The thread waits for packets only while the queue is empty.
    if (wasEmpty)
        packetsQueued_.notify_one();
}

void GenericLoggingCore::addSink(const std::shared_ptr<GenericSink>& sink, SinkMode mode)
{
    if (mode == SinkMode::Synchronous) {
        std::lock_guard<std::mutex> lock(synchronousMutex_);
        synchronousSinks_.push_back(sink);
        hasSynchronousSinks_ = true;
    } else {
        std::lock_guard<std::mutex> lock(asynchronousMutex_);
        asynchronousSinks_.push_back(sink);
        hasAsynchronousSinks_ = true;
    }
}

void GenericLoggingCore::removeSink(const std::shared_ptr<GenericSink>& sink, SinkMode mode)
{
    if (mode == SinkMode::Synchronous) {
        std::lock_guard<std::mutex> lock(synchronousMutex_);
        removeFrom(synchronousSinks_, sink);
        hasSynchronousSinks_ = !synchronousSinks_.empty();
    } else {
        std::lock_guard<std::mutex> lock(asynchronousMutex_);
        removeFrom(asynchronousSinks_, sink);
        hasAsynchronousSinks_ = !asynchronousSinks_.empty();
    }
}

void GenericLoggingCore::deliverQueuedPackets()
{
    std::unique_lock<std::mutex> lock(asynchronousMutex_);
    auto lastWake = std::chrono::steady_clock::now();
    for (;;) {
        // Spaces the wake-ups at least 10 ms apart so that entries gather into batches. If
        // delivery took 3 ms, this waits about 7 ms more; if it took 15 ms, it does not wait. A
        // stop request ends the wait early.
        stopRequested_.wait_until(lock, lastWake + deliveryIntervalMs, [this] { return stop_; });
        packetsQueued_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        lastWake = std::chrono::steady_clock::now();
        // The delivered array keeps its capacity for the next swap.
        delivering_.swap(queue_);
        // A copy, so sinks can be added or removed during delivery. A sink removed meanwhile may
        // still receive this batch, and the copy keeps it alive for that.
        const auto sinks = asynchronousSinks_;
        const bool stopping = stop_;
        lock.unlock();
        for (const auto& sink : sinks)
            sink->consume(delivering_);
        delivering_.clear();
        lock.lock();
        // Uses the stop flag read before delivery and tests the queue again, so entries logged
        // during the last delivery get another round before the thread ends.
        if (stopping && queue_.empty())
            return;
    }
}

} // namespace logging
} // namespace zr

// The request lines a simulated board received, for tests and benchmarks:
// the last `capacity` of them in memory, so that a simulator left running
// stays small, and optionally every one streamed to a file.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace boardsim {

struct LoggedRequest {
    std::string line; // without its terminator
    std::chrono::steady_clock::time_point receivedAt; // when its terminator arrived
    bool overlong = false; // cut; the board ignored it
    // The last answer the board sent before it: when its last byte was due
    // on the line and when it went out (later when this thread ran late).
    std::chrono::steady_clock::time_point answerBeforeDueAt;
    std::chrono::steady_clock::time_point answerBeforeSentAt;
};

constexpr std::size_t DefaultRequestLogCapacity = 100000;

// Thread-safe: the simulator's thread appends, any thread reads.
class RequestLog {
public:
    // capacity 0 keeps none in memory. With a streamFile each request is
    // appended to it as "<microseconds since the log began> <line>"; throws
    // std::runtime_error when the file can't be opened.
    explicit RequestLog(std::size_t capacity = DefaultRequestLogCapacity,
                        const std::string& streamFile = {});

    void append(LoggedRequest request);
    // The requests held, oldest first.
    std::vector<LoggedRequest> entries() const;
    std::vector<std::string> lines() const;
    std::size_t size() const;
    std::size_t capacity() const { return m_capacity; }
    void clear();
    // True once the log holds at least `count` entries; false after `timeout`.
    bool waitForSize(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    const std::size_t m_capacity;
    const std::chrono::steady_clock::time_point m_begunAt;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_grown;
    std::deque<LoggedRequest> m_entries;
    std::ofstream m_stream;
};

} // namespace boardsim

// Every request line a simulated board received, for tests and benchmarks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace boardsim {

struct LoggedRequest {
    std::string line; // without its terminator
    std::chrono::steady_clock::time_point receivedAt; // when its terminator arrived
    bool overlong = false; // cut; the board ignored it
};

// Thread-safe: the simulator's thread appends, any thread reads.
class RequestLog {
public:
    void append(LoggedRequest request);
    std::vector<LoggedRequest> entries() const;
    std::vector<std::string> lines() const;
    std::size_t size() const;
    void clear();
    // True once the log holds at least `count` entries; false after `timeout`.
    bool waitForSize(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_grown;
    std::vector<LoggedRequest> m_entries;
};

} // namespace boardsim

/*
 * Keeps received requests in a bounded deque and, when a file is named, writes each one there as
 * it comes. One mutex guards both, so the board's thread can append while others read, and readers
 * get copies. append signals m_grown, on which waitForSize sleeps.
 */
#include "RequestLog.h"

#include <stdexcept>

namespace boardsim {

RequestLog::RequestLog(std::size_t capacity, const std::string& streamFile)
    : m_capacity(capacity),
      m_begunAt(std::chrono::steady_clock::now())
{
    if (streamFile.empty())
        return;
    m_stream.open(streamFile, std::ios::out | std::ios::app);
    if (!m_stream)
        throw std::runtime_error("cannot open the request log file " + streamFile);
}

void RequestLog::append(LoggedRequest request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stream.is_open()) {
            const auto sinceBegunUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                          request.receivedAt - m_begunAt)
                                          .count();
            m_stream << sinceBegunUs << ' '
                     << (request.overlong ? "(overlong line ignored)" : request.line) << '\n';
            // Flushed line by line, so the file is current while the simulator still runs.
            m_stream.flush();
        }
        if (m_capacity == 0)
            return;
        // Makes room before adding: with capacity 3 and a, b, c held, adding d drops a and leaves
        // b, c, d.
        if (m_entries.size() == m_capacity)
            m_entries.pop_front();
        m_entries.push_back(std::move(request));
    }
    m_grown.notify_all();
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<LoggedRequest>(m_entries.begin(), m_entries.end());
}

std::vector<std::string> RequestLog::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> result;
    result.reserve(m_entries.size());
    for (const LoggedRequest& entry : m_entries)
        result.push_back(entry.line);
    return result;
}

std::size_t RequestLog::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

void RequestLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

// Counts the entries held now, not all ever received, so a count above the capacity can only time
// out.
bool RequestLog::waitForSize(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_grown.wait_for(lock, timeout, [&] { return m_entries.size() >= count; });
}

} // namespace boardsim

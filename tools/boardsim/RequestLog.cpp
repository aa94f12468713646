#include "RequestLog.h"

namespace boardsim {

void RequestLog::append(LoggedRequest request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(std::move(request));
    }
    m_grown.notify_all();
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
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

bool RequestLog::waitForSize(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_grown.wait_for(lock, timeout, [&] { return m_entries.size() >= count; });
}

} // namespace boardsim

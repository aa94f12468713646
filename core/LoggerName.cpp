/*
 * Interns logger names by inserting them into a set under a lock.
 */
#include "LoggerName.h"

#include <mutex>
#include <set>

namespace zr {
namespace logging {

const char* internLoggerName(const std::string& name)
{
    static std::mutex namesMutex;
    static std::set<std::string> names;
    std::lock_guard<std::mutex> lock(namesMutex);
    // A std::set does not move its elements, so the pointer survives later inserts; a known name
    // returns the existing entry.
    return names.insert(name).first->c_str();
}

} // namespace logging
} // namespace zr

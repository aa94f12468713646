// Logger names live in one process-wide set, so all loggers of one name
// share one stored string and entries carry only a pointer to it.
#pragma once

#include <string>

namespace zr {
namespace logging {

// The stored copy of the name; valid until the process ends.
const char* internLoggerName(const std::string& name);

} // namespace logging
} // namespace zr

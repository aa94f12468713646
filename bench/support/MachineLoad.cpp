/*
 * Reads load and thread run times from /proc.
 */
#include "MachineLoad.h"

#include <fstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace benchsupport {

std::string machineLoad()
{
    // If the file cannot be read, both figures stay "?".
    std::ifstream loadavg("/proc/loadavg");
    std::string oneMinute = "?";
    std::string fiveMinutes = "?";
    loadavg >> oneMinute >> fiveMinutes;
    return "load_1min=" + oneMinute + " load_5min=" + fiveMinutes
        + " cores=" + std::to_string(std::thread::hardware_concurrency());
}

long currentThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

// The first field of schedstat is the run time in nanoseconds; a thread that has ended gives 0.
std::chrono::nanoseconds threadCpuTime(long threadId)
{
    std::ifstream file("/proc/self/task/" + std::to_string(threadId) + "/schedstat");
    long long runNs = 0;
    file >> runNs;
    return std::chrono::nanoseconds(runNs);
}

} // namespace benchsupport

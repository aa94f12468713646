#include "MachineLoad.h"

#include <fstream>
#include <iterator>
#include <sstream>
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

namespace {

UserSystemTime userSystemTime(const std::string& statPath)
{
    std::ifstream file(statPath);
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; utime and stime are the 12th
    // and 13th fields after it.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int skipped = 0; skipped < 11; ++skipped)
        fields >> field;
    long long userTicks = 0;
    long long systemTicks = 0;
    fields >> userTicks >> systemTicks;
    const long long nsPerTick = 1000000000LL / sysconf(_SC_CLK_TCK);
    return {std::chrono::nanoseconds(userTicks * nsPerTick),
            std::chrono::nanoseconds(systemTicks * nsPerTick)};
}

} // namespace

UserSystemTime threadUserSystemTime(long threadId)
{
    return userSystemTime("/proc/self/task/" + std::to_string(threadId) + "/stat");
}

UserSystemTime processUserSystemTime(long processId)
{
    return userSystemTime("/proc/" + std::to_string(processId) + "/stat");
}

long long threadReadCalls(long threadId)
{
    std::ifstream file("/proc/self/task/" + std::to_string(threadId) + "/io");
    for (std::string name; file >> name;) {
        long long value = 0;
        file >> value;
        if (name == "syscr:")
            return value;
    }
    return 0;
}

} // namespace benchsupport

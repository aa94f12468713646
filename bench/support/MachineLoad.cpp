#include "MachineLoad.h"

#include <fstream>
#include <thread>

namespace benchsupport {

std::string machineLoad()
{
    std::ifstream loadavg("/proc/loadavg");
    std::string oneMinute = "?";
    std::string fiveMinutes = "?";
    loadavg >> oneMinute >> fiveMinutes;
    return "load_1min=" + oneMinute + " load_5min=" + fiveMinutes
        + " cores=" + std::to_string(std::thread::hardware_concurrency());
}

} // namespace benchsupport

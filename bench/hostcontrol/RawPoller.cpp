/*
 * Sends a cycle's requests one after another over its own port and counts the cycles completed.
 * The clock is read only between cycles, so the last one may end after the window.
 */
#include "RawPoller.h"

#include "RawPort.h"

long rawPollCycles(const std::string& portPath, const std::vector<RawRequest>& cycle,
                   std::chrono::milliseconds window)
{
    benchsupport::RawPort port(portPath);
    if (!port.ok())
        return -1;
    const auto end = std::chrono::steady_clock::now() + window;
    long cycles = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (const RawRequest& request : cycle) {
            if (!port.exchange(request.line + "\n", request.answerLines))
                return -1;
        }
        ++cycles;
    }
    return cycles;
}

// The reference for polling: a plain termios loop that sends a cycle's
// request lines one by one and reads each answer whole, nothing else.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct RawRequest {
    std::string line; // without its terminator
    int answerLines; // lines the board sends back
};

// Cycles of requests completed on the port at 115200 baud within window;
// -1 when the port can't be opened or stops answering.
long rawPollCycles(const std::string& portPath, const std::vector<RawRequest>& cycle,
                   std::chrono::milliseconds window);

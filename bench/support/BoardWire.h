// What benchmarks against the board simulator share: the time an exchange
// takes on the wire, and the CPU time the process has used.
#pragma once

#include "BoardState.h"

#include <chrono>
#include <string>

namespace benchsupport {

struct ExchangeWire {
    std::chrono::nanoseconds request; // the line and its terminator
    std::chrono::nanoseconds answer; // every line the board sends back
};

// At baud, 8N1. state is the board's as the request met it; queries leave it.
ExchangeWire exchangeWire(const std::string& requestLine, boardsim::BoardKind board,
                          boardsim::BoardState& state, unsigned baud);

// User and system time of the whole process so far.
std::chrono::nanoseconds processCpuTime();

} // namespace benchsupport

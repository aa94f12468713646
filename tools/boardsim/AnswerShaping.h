// Turns a board's reply into the bytes it sends, faults included.
#pragma once

#include "BoardProtocol.h"
#include "BoardSimulator.h"

#include <string>

namespace boardsim {

// Every line ends in "\n"; Fault::Silent gives no bytes at all.
std::string answerBytes(const BoardReply& reply, DataLineOrder order, Fault fault);

} // namespace boardsim

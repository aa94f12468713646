// The error texts every device built on the kit knows.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ZR {

// The registered texts, by code in ascending order.
const std::vector<std::pair<int, const char*>>& kitErrorTexts();

// The text for a code without one: "Error code 101 (65 hex)"; negative codes
// show their 32-bit two's complement in hex.
std::string unregisteredErrorText(int code);

} // namespace ZR

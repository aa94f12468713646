// String handling at the device contract: texts in, 1024-byte buffers out.
#pragma once

#include <string>

namespace ZR {

// Copies at most 1023 characters and a terminator into a buffer of 1024
// bytes; false when the text had to be cut.
bool copyLimitedString(char* buffer, const std::string& text);

// A text handed in across the contract; a null pointer reads as empty.
inline std::string fromContract(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace ZR

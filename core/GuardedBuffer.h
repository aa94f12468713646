// A zeroed string buffer of the contract's size followed by one guard byte,
// so that a module writing past the end is caught instead of trusted.
#pragma once

#include "DeviceCodes.h"

#include <array>
#include <cstring>
#include <string>

class GuardedBuffer {
public:
    char* data() { return bytes_.data(); }
    unsigned capacity() const { return ZR::MaxStrLength; }
    bool overflowed() const { return bytes_[ZR::MaxStrLength] != '\0'; }
    // The text up to its terminator, never past the buffer.
    std::string text() const
    {
        return std::string(bytes_.data(), strnlen(bytes_.data(), ZR::MaxStrLength));
    }

private:
    std::array<char, ZR::MaxStrLength + 1> bytes_{};
};

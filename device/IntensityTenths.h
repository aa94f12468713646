// The boards take and give intensity in tenths of a percent; both sides of
// the device interface convert with these, so that they round alike.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ZR {

// A percent as its nearest tenth (halves away from zero); false when it is
// not a number or beyond the 32-bit range of whole percent.
inline bool tenthsOfPercent(double percent, long long& tenths)
{
    // Also false for NaN; the range keeps the rounding within 64 bits.
    constexpr double Limit = std::numeric_limits<int32_t>::max();
    if (!(percent >= -Limit && percent <= Limit))
        return false;
    tenths = std::llround(percent * 10.0);
    return true;
}

inline double percentOfTenths(long long tenths)
{
    return static_cast<double>(tenths) / 10.0;
}

} // namespace ZR

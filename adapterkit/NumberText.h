// Number <-> text conversions of the device-side properties. They behave as
// the C library's "%ld", "%.Ng", "%.Nf", atol and atof do in the "C" locale,
// whatever locale the host process runs in: a point, never a comma.
#pragma once

#include <cstdint>
#include <string>

namespace ZR {

// Longest text a number property produces; longer texts are cut here, so
// number properties refuse values whose text would not fit.
constexpr std::size_t MaxNumberTextLength = 59;

// Decimal text of the value ("%ld").
std::string formatInteger(long long value);

// Shortest-of-fixed-or-exponent text with the given significant digits
// ("%.2g" for 2).
std::string formatGeneral(double value, int significantDigits);

// Fixed-point text with exactly the given digits after the point ("%.6f").
std::string formatFixed(double value, int decimals);

// Whether the fixed-point text of the value fits in MaxNumberTextLength.
bool fixedTextFits(double value, int decimals);

// The leading decimal integer of the text after blanks and an optional sign,
// clamped to the 32-bit range; 0 when the text holds none.
int32_t leadingInteger(const std::string& text);

// The leading floating-point number of the text after blanks; 0.0 when none.
double leadingDouble(const std::string& text);

// The value truncated toward zero and clamped to the 32-bit range; NaN gives 0.
int32_t truncateToInt32(double value);

} // namespace ZR

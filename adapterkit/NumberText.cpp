/*
 * Converts numbers to text and back without depending on the process locale. Formatting goes
 * through std::to_chars, which ignores locales, and is cut to MaxNumberTextLength by limited;
 * parsing of doubles uses a private "C" locale. fixedTextFits measures the uncut text, so a caller
 * can refuse a value before formatFixed would shorten it.
 */
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace ZR {

namespace {

// Room for the widest fixed-point double: 309 integer digits, sign, point
// and the decimals the properties use.
constexpr std::size_t FormatBufferSize = 400;

std::string limited(const char* begin, const char* end)
{
    const std::size_t length = std::min<std::size_t>(end - begin, MaxNumberTextLength);
    return std::string(begin, length);
}

// The whole text, not cut; empty when the buffer is too small.
std::string wholeText(double value, std::chars_format format, int precision)
{
    char buffer[FormatBufferSize];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc())
        return std::string();
    return std::string(buffer, result.ptr);
}

std::string formatDouble(double value, std::chars_format format, int precision)
{
    const std::string text = wholeText(value, format, precision);
    return limited(text.data(), text.data() + text.size());
}

#ifdef _WIN32
_locale_t cLocale()
{
    // Created once and kept for the life of the process, since each parse needs it and creating a
    // locale per call would be wasteful.
    static const _locale_t locale = _create_locale(LC_NUMERIC, "C");
    return locale;
}

double strtodInCLocale(const char* text)
{
    return _strtod_l(text, nullptr, cLocale());
}
#else
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return locale;
}

double strtodInCLocale(const char* text)
{
    return strtod_l(text, nullptr, cLocale());
}
#endif

} // namespace

std::string formatInteger(long long value)
{
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return limited(buffer, result.ptr);
}

// With 2 significant digits, 1234.0 becomes "1.2e+03" and 0.5 stays "0.5".
std::string formatGeneral(double value, int significantDigits)
{
    return formatDouble(value, std::chars_format::general, significantDigits);
}

std::string formatFixed(double value, int decimals)
{
    return formatDouble(value, std::chars_format::fixed, decimals);
}

// With 6 decimals the point and decimals take 7 of the 59 characters, leaving 52 for integer
// digits, or 51 after a minus sign. An empty text means the conversion failed, which counts as not
// fitting.
bool fixedTextFits(double value, int decimals)
{
    const std::string text = wholeText(value, std::chars_format::fixed, decimals);
    return !text.empty() && text.size() <= MaxNumberTextLength;
}

int32_t leadingInteger(const std::string& text)
{
    // Parsing stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives
    // 0.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll saturates on overflow; the 32-bit store saturates the same way.
    return static_cast<int32_t>(std::clamp<long long>(value, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

double leadingDouble(const std::string& text)
{
    return strtodInCLocale(text.c_str());
}

int32_t truncateToInt32(double value)
{
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    // Both ends are tested before the cast because converting an out-of-range double is undefined.
    // So 3e9 gives 2147483647, while -2.7 simply gives -2.
    if (truncated <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (truncated >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(truncated);
}

} // namespace ZR

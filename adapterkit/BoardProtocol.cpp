/*
 * Builds the text requests for the light boards and turns their answer lines back into numbers and
 * states. Requests run through buildRequest, with number fields padded by padNumber. On the way
 * back, selectDataLine first picks the data line from an answer pair, and one of the parsers then
 * reads it. The functions share no state, and the parsers write their result only on success, so a
 * caller's old value survives a bad answer.
 */
#include "BoardProtocol.h"

#include "NumberText.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

namespace ZR {
namespace BoardProtocol {

namespace {

// Widths are minimums: padNumber never cuts, so channel 100 takes three characters and moves the
// data that follows.
constexpr std::size_t ChannelFieldWidth = 2;
constexpr std::size_t IntensityFieldWidth = 4;
constexpr std::size_t BoardTypeDigits = 2;

// A decimal integer after blanks and an optional sign; anything after the
// digits is ignored. False without digits or beyond 32 bits.
bool parseLeadingDecimal(const std::string& text, long long& value)
{
    std::size_t position = 0;
    // The cast matters because isspace is undefined for negative char values, which bytes from
    // 0x80 up can be.
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // from_chars would take a second sign; only digits may follow here.
    if (position >= text.size() || !std::isdigit(static_cast<unsigned char>(text[position])))
        return false;
    long long magnitude = 0;
    const char* begin = text.data() + position;
    const std::from_chars_result result =
        std::from_chars(begin, text.data() + text.size(), magnitude);
    // The limit applies before the sign, so -2147483648 is refused too, and callers can narrow the
    // result to int without loss.
    if (result.ec != std::errc() || magnitude > std::numeric_limits<int32_t>::max())
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

std::string formatChannel(int channel)
{
    return padNumber(channel, ChannelFieldWidth);
}

std::string padNumber(long long value, std::size_t width)
{
    const std::string digits = formatInteger(value);
    // Comparing sizes first keeps the unsigned subtraction from wrapping when the digits already
    // fill the width.
    return digits.size() >= width ? digits : std::string(width - digits.size(), '0') + digits;
}

std::string buildRequest(char letter, const std::string& channelField, const std::string& data)
{
    return std::string("@A") + letter + channelField + data;
}

std::string onOffField(int value)
{
    return value == 1 ? "T" : "F";
}

std::string switchRequest(int channel, int value)
{
    return buildRequest('E', formatChannel(channel), onOffField(value));
}

std::string currentWriteRequest(int channel, long long tenths)
{
    // Channel 7 at 500 tenths gives "@AW070500".
    return buildRequest('W', formatChannel(channel), padNumber(tenths, IntensityFieldWidth));
}

std::string currentReadRequest(int channel)
{
    return buildRequest('R', formatChannel(channel));
}

std::string typeRequest()
{
    return buildRequest('V');
}

std::string saveRequest()
{
    return buildRequest('S');
}

bool isAcknowledge(const std::string& line)
{
    return line == Acknowledge;
}

bool isDataLine(const std::string& line)
{
    return line.size() >= 2 && line[0] == '@' && line[1] >= '0' && line[1] <= '9';
}

std::string quoteAnswer(const std::string& line)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    // The cut counts input bytes, not output: a newline counts once but is written as the four
    // characters \x0A.
    for (std::size_t i = 0; i < line.size() && i < MaxQuotedAnswer; ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            quoted += static_cast<char>(byte);
        } else {
            quoted += "\\x";
            quoted += Hex[byte >> 4];
            quoted += Hex[byte & 0xf];
        }
    }
    if (line.size() > MaxQuotedAnswer)
        quoted += "...";
    return quoted + "\"";
}

bool selectDataLine(const std::string& firstLine, const std::string& secondLine,
                    std::string& dataLine)
{
    // The second line is tested first, so two acknowledgements end here as false, though dataLine
    // has then been overwritten.
    if (isAcknowledge(secondLine)) {
        dataLine = firstLine;
        return !firstLine.empty() && !isAcknowledge(firstLine);
    }
    if (!isAcknowledge(firstLine))
        return false;
    dataLine = secondLine;
    return true;
}

bool parseIntensity(const std::string& dataLine, int& tenths)
{
    long long value = 0;
    // An empty line can arrive when "@OK" came first and the second read failed; substr(1) would
    // throw on it.
    if (dataLine.empty() || !parseLeadingDecimal(dataLine.substr(1), value))
        return false;
    tenths = static_cast<int>(value);
    return true;
}

bool parseStates(const std::string& dataLine, std::string& states)
{
    const std::size_t at = dataLine.find('@');
    if (at == std::string::npos || dataLine.size() == 1)
        return false;
    states = dataLine.substr(at + 1);
    return true;
}

bool parseBoardType(const std::string& dataLine, int& boardType)
{
    const std::size_t dash = dataLine.find('-');
    const std::size_t end = dash == std::string::npos ? dataLine.size() : dash;
    // Guards the unsigned subtraction below. "v12" has no dash, so end is 3 and the field starts
    // at 1, giving "12".
    if (end < BoardTypeDigits)
        return false;
    long long value = 0;
    if (!parseLeadingDecimal(dataLine.substr(end - BoardTypeDigits, BoardTypeDigits), value))
        return false;
    boardType = static_cast<int>(value);
    return true;
}

bool channelState(const std::string& states, int channel, int& state)
{
    // Testing below 1 first keeps a negative channel from becoming a huge unsigned number. Channel
    // 2 of "1010" reads index 1, so its state is 0.
    if (channel < 1 || static_cast<std::size_t>(channel) > states.size())
        return false;
    state = states[channel - 1] == '1' ? 1 : 0;
    return true;
}

} // namespace BoardProtocol
} // namespace ZR

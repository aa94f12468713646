/*
 * Answers one request line as the simulated board would and applies it to the state the caller
 * passes in; nothing is kept here between calls. answerRequest takes the line apart, tries the
 * letters common to both boards and then those of the LED or the laser board. The setters share
 * setChannels, which reads channel and value completely before it changes anything, so a refused
 * request leaves the state as it was. An empty BoardReply is the refusal.
 */
#include "BoardProtocol.h"

#include <cstdio>

namespace boardsim {
namespace {

// Tenths of a percent, so 1000 is full intensity.
constexpr int MaxIntensityTenths = 1000;
constexpr int MaxDutyNumber = 1000;
constexpr int MinPeriod = 1;
constexpr int MaxPeriod = 10000;
// Enough for MaxPeriod, and it keeps a parsed value at 99999 or below, so the sum in parseNumber
// cannot overflow an int.
constexpr std::size_t MaxNumberDigits = 5;

// A channel field names one channel (index into the state) or all of them.
struct ChannelSelection {
    bool all = false;
    std::size_t index = 0;
};

// Takes digits only: a sign, a space or an empty text is refused. Leading zeros are allowed but
// count towards the length, so "0550" gives 550.
std::optional<int> parseNumber(const std::string& text)
{
    if (text.empty() || text.size() > MaxNumberDigits)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<bool> parseSwitch(const std::string& text)
{
    if (text == "T")
        return true;
    if (text == "F")
        return false;
    return std::nullopt;
}

// `allField` is the field that addresses every channel on this board.
std::optional<ChannelSelection> parseChannel(const std::string& field, const BoardState& state,
                                             const char* allField)
{
    // Has to come before the number is checked, since "FF" and "-1" would fail there. A null
    // allField means that the request cannot address all channels at once.
    if (allField && field == allField)
        return ChannelSelection{true, 0};
    const std::optional<int> number = parseNumber(field);
    // The field is exactly two digits: "01" gives index 0, while "1" and "00" are refused.
    if (field.size() != 2 || !number || *number < 1
        || static_cast<std::size_t>(*number) > state.channels.size())
        return std::nullopt;
    return ChannelSelection{false, static_cast<std::size_t>(*number - 1)};
}

// The member pointer chooses which flag is listed, one digit per channel in order: with only
// channel 2 of eight set the line is "@01000000".
std::string statesLine(const BoardState& state, bool ChannelState::*flag)
{
    std::string line = "@";
    for (const ChannelState& channel : state.channels)
        line += channel.*flag ? '1' : '0';
    return line;
}

// Four digits with leading zeros: 255 tenths are sent as "@0255".
std::string intensityLine(const ChannelState& channel)
{
    char text[8];
    std::snprintf(text, sizeof text, "@%04d", channel.intensityTenths);
    return text;
}

std::string typeLine(const BoardState& state)
{
    char text[8];
    // The remainder keeps the count to two digits, so eight channels give "@08".
    std::snprintf(text, sizeof text, "@%02zu", state.channels.size() % 100);
    return text;
}

BoardReply accepted(std::optional<std::string> data = std::nullopt)
{
    return BoardReply{true, std::move(data)};
}

// Letters with a channel field and a value: the value goes to the addressed
// channels when it passes `parse`.
template <typename Value, typename Parse, typename Apply>
BoardReply setChannels(const std::string& body, BoardState& state, const char* allField,
                       Parse parse, Apply apply)
{
    // substr would throw for a start beyond the end of the body. A body of just two characters
    // leaves an empty value, which the parsers refuse.
    if (body.size() < 2)
        return {};
    const std::optional<ChannelSelection> channel =
        parseChannel(body.substr(0, 2), state, allField);
    const std::optional<Value> value = parse(body.substr(2));
    if (!channel || !value)
        return {};
    if (channel->all) {
        for (ChannelState& each : state.channels)
            apply(each, *value);
    } else {
        apply(state.channels[channel->index], *value);
    }
    return accepted();
}

auto numberWithin(int low, int high)
{
    // The bounds are captured by value because the lambda is used after this function has
    // returned. Both ends are within the range.
    return [low, high](const std::string& text) -> std::optional<int> {
        const std::optional<int> value = parseNumber(text);
        if (!value || *value < low || *value > high)
            return std::nullopt;
        return value;
    };
}

BoardReply readIntensity(const std::string& body, const BoardState& state)
{
    // A read names a single channel, so no field for all of them is passed.
    const std::optional<ChannelSelection> channel = parseChannel(body, state, nullptr);
    if (!channel)
        return {};
    return accepted(intensityLine(state.channels[channel->index]));
}

// "01T" switches the first channel on; the field for all channels differs between the boards and
// comes from the caller.
BoardReply setSwitch(const std::string& body, BoardState& state, const char* allField)
{
    return setChannels<bool>(body, state, allField, parseSwitch,
                             [](ChannelState& channel, bool on) { channel.powered = on; });
}

BoardReply setIntensity(const std::string& body, BoardState& state)
{
    return setChannels<int>(
        body, state, nullptr, numberWithin(0, MaxIntensityTenths),
        [](ChannelState& channel, int tenths) { channel.intensityTenths = tenths; });
}

// Letters both boards understand the same way.
std::optional<BoardReply> answerCommon(char letter, const std::string& body, BoardState& state)
{
    // No value means that the letter is not a common one and the board's own table is asked next.
    // A refusal from a common letter is a value, so it ends the search.
    switch (letter) {
    case 'W':
        return setIntensity(body, state);
    case 'R':
        return readIntensity(body, state);
    case 'V':
        return body.empty() ? accepted(typeLine(state)) : BoardReply{};
    default:
        return std::nullopt;
    }
}

BoardReply answerLed(char letter, const std::string& body, BoardState& state)
{
    switch (letter) {
    case 'E':
        return setSwitch(body, state, "FF");
    case 'P':
        return setChannels<int>(body, state, nullptr, numberWithin(MinPeriod, MaxPeriod),
                                [](ChannelState& channel, int period) { channel.period = period; });
    case 'D':
        return setChannels<int>(body, state, nullptr, numberWithin(0, MaxDutyNumber),
                                [](ChannelState& channel, int duty) { channel.duty = duty; });
    case 'I':
        return setChannels<bool>(
            body, state, nullptr, parseSwitch,
            [](ChannelState& channel, bool on) { channel.outputEnabled = on; });
    case 'M':
        if (body != "0" && body != "1")
            return {};
        state.controlMode = body == "1";
        return accepted();
    // On this board B reads the power states, while on the laser board it sets a shutter, so it
    // cannot be answered in answerCommon.
    case 'B':
        return body.empty() ? accepted(statesLine(state, &ChannelState::powered)) : BoardReply{};
    case 'S':
        // The LED board's save is a query: it confirms with a data line.
        if (!body.empty())
            return {};
        ++state.saveCount;
        return accepted("@SAVED");
    default:
        return {};
    }
}

// Case matters here: E and B set power and shutter, e and b read them back for all channels.
BoardReply answerLaser(char letter, const std::string& body, BoardState& state)
{
    switch (letter) {
    case 'E':
        return setSwitch(body, state, "-1");
    case 'B':
        return setChannels<bool>(
            body, state, nullptr, parseSwitch,
            [](ChannelState& channel, bool open) { channel.shutterOpen = open; });
    case 'e':
        return body.empty() ? accepted(statesLine(state, &ChannelState::powered)) : BoardReply{};
    case 'b':
        return body.empty() ? accepted(statesLine(state, &ChannelState::shutterOpen))
                            : BoardReply{};
    case 'S':
        if (!body.empty())
            return {};
        // Saving is counted as on the LED board but confirmed without a data line.
        ++state.saveCount;
        return accepted();
    case 'G':
        return body.empty() ? accepted("@00") : BoardReply{};
    default:
        return {};
    }
}

} // namespace

BoardReply answerRequest(const std::string& rawLine, BoardKind board, BoardState& state)
{
    // A board is lenient about a carriage return before the line feed.
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();

    // This request is shorter than three characters, so it has to be taken before the length check
    // refuses it. It changes nothing.
    if (line == "@ ")
        return accepted();
    // The length check also makes sure that there is a letter at index 2.
    if (line.size() < 3 || line.compare(0, 2, "@A") != 0)
        return {};
    const char letter = line[2];
    // "@AW020550" splits into the letter W and the body "020550": channel 02, value 0550, so the
    // second channel is set to 550 tenths.
    const std::string body = line.substr(3);
    if (std::optional<BoardReply> common = answerCommon(letter, body, state))
        return *common;
    return board == BoardKind::Led ? answerLed(letter, body, state)
                                   : answerLaser(letter, body, state);
}

} // namespace boardsim

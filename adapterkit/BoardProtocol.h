// Wire format shared by both light boards: request framing and the reading
// of answer lines. Plain functions; no port, no core. Answer lines are
// outside input: every parser answers false on anything it cannot read.
#pragma once

#include <string>

namespace ZR {
namespace BoardProtocol {

constexpr const char* Terminator = "\n";
// Answers must be shorter than this; the core refuses longer ones.
constexpr unsigned AnswerLength = 2000;
constexpr const char* Acknowledge = "@OK";
// Not "@A"-framed: the one request without the prefix.
constexpr const char* HandshakeRequest = "@ ";

// The channel number, left-padded with "0" to two characters: 7 -> "07",
// 12 -> "12", -1 -> "-1".
std::string formatChannel(int channel);

// Decimal text of the value, left-padded with "0" to the width; a sign stays
// inside the padding (-50 -> "0-50").
std::string padNumber(long long value, std::size_t width);

// "@A" + letter + channel field + data.
std::string buildRequest(char letter, const std::string& channelField = std::string(),
                         const std::string& data = std::string());

// "T" when the written value is exactly 1, else "F".
std::string onOffField(int value);

// The requests both boards share.
std::string switchRequest(int channel, int value);
std::string currentWriteRequest(int channel, long long tenths);
std::string currentReadRequest(int channel);
std::string typeRequest();
std::string saveRequest();

bool isAcknowledge(const std::string& line);
// A line as the boards send their data: "@" and a digit ("@0500", "@08").
bool isDataLine(const std::string& line);

// An answer line as a log or a message shows it: in double quotes, cut to
// MaxQuotedAnswer characters ("..." marks the cut), bytes outside printable
// ASCII, the quote and the backslash written as \xNN.
constexpr std::size_t MaxQuotedAnswer = 40;
std::string quoteAnswer(const std::string& line);

// The board sends its data line before or after "@OK". Picks the data line
// from the two answer lines (a failed read counts as empty); false when
// neither order fits.
bool selectDataLine(const std::string& firstLine, const std::string& secondLine,
                    std::string& dataLine);

// Intensity in tenths of a percent from a data line like "@0500" (after one
// leading character); false without digits or out of range.
bool parseIntensity(const std::string& dataLine, int& tenths);

// Per-channel states after the first "@" ("@1010" -> "1010"); false when the
// line holds no "@" or is a single character.
bool parseStates(const std::string& dataLine, std::string& states);

// The board type: the two characters before the first "-", or the last two
// ("12-3" and "v12" -> 12); false when they are missing or hold no digits.
bool parseBoardType(const std::string& dataLine, int& boardType);

// The state of a channel counted from 1: 1 for "1", 0 for anything else;
// false when the channel is outside the states.
bool channelState(const std::string& states, int channel, int& state);

} // namespace BoardProtocol
} // namespace ZR

/*
 * Checks the texts of the board protocol without a port or a device: building requests, choosing
 * and parsing answer lines, and converting between percent and tenths. Request cases carry a text
 * that is already built, which one shared test compares with the exact text expected. The parsers
 * of intensities, states and board types are given a preset output, so the tests also see that a
 * refused line leaves it unchanged. Power is handled in whole tenths of a percent, so 3.7 percent
 * travels as 0037.
 */
#include "BoardProtocol.h"
#include "CaseName.h"
#include "DarovAzovavaProtocol.h"
#include "IntensityTenths.h"
#include "ZEVEriveProtocol.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

using namespace ZR::BoardProtocol;
using ZR::percentOfTenths;
using ZR::tenthsOfPercent;

namespace {

TEST(BoardProtocol, channelField_isPaddedToTwoDigits)
{
    const struct {
        int channel;
        // Two is a minimum width and not a limit: -1 already fills it and 123 is passed on whole.
        const char* field;
    } cases[] = {{0, "00"}, {7, "07"}, {10, "10"}, {12, "12"}, {-1, "-1"}, {123, "123"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatChannel(c.channel), c.field) << c.channel;
}

struct RequestCase {
    const char* name;
    // Filled while the parameter list is built, so the protocol function has run before the test
    // body starts.
    std::string built;
    const char* expected;
};

void PrintTo(const RequestCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

class Request : public testing::TestWithParam<RequestCase> {};

TEST_P(Request, isExact)
{
    EXPECT_EQ(GetParam().built, GetParam().expected);
}

// Only the value 1 switches on; 0 and 2 both send F. A current is sent in tenths, padded with
// zeros to four characters. The sign counts as one of them and stands behind the padding, so -50
// becomes 0-50. The largest case, 2147483647 percent in tenths, needs eleven digits and more than
// 32 bits, and is neither cut nor wrapped.
INSTANTIATE_TEST_SUITE_P(
    Shared, Request,
    testing::Values(
        RequestCase{"switchOne_sendsT", switchRequest(3, 1), "@AE03T"},
        RequestCase{"switchTwo_sendsF", switchRequest(2, 2), "@AE02F"},
        RequestCase{"switchZeroOnChannel0_sendsF", switchRequest(0, 0), "@AE00F"},
        RequestCase{"current25_sendsTenths", currentWriteRequest(1, 250), "@AW010250"},
        RequestCase{"current80_sendsTenths", currentWriteRequest(3, 800), "@AW030800"},
        RequestCase{"current3Point7_sendsTenths", currentWriteRequest(1, 37), "@AW010037"},
        RequestCase{"currentNegative_keepsTheSign", currentWriteRequest(1, -50), "@AW010-50"},
        RequestCase{"currentIntMax_sendsTenthsWithoutOverflow", currentWriteRequest(1, 21474836470),
                    "@AW0121474836470"},
        RequestCase{"currentRead", currentReadRequest(2), "@AR02"},
        RequestCase{"type", typeRequest(), "@AV"}, RequestCase{"save", saveRequest(), "@AS"}),
    testsupport::ParamName());

// FF stands in the channel field to address all channels. A period is held between 1 and 10000, so
// 0 sends 0001 and 20000 sends 10000. The unit of the duty depends on the board type: type 1 takes
// whole percent, so 50 sends 0050, and the other types tested take tenths, so 50 sends 0500. Duty
// is held between 0 and 100 percent, so 150 sends 0100 or 1000.
INSTANTIATE_TEST_SUITE_P(
    LedBoard, Request,
    testing::Values(
        RequestCase{"allChannelsOn_useFF", ZEVEriveProtocol::allChannelPowerRequest(1), "@AEFFT"},
        RequestCase{"allChannelsOff_useFF", ZEVEriveProtocol::allChannelPowerRequest(0), "@AEFFF"},
        RequestCase{"period500_isPadded", ZEVEriveProtocol::periodRequest(2, 500), "@AP020500"},
        RequestCase{"period10000_isUnpadded", ZEVEriveProtocol::periodRequest(1, 10000),
                    "@AP0110000"},
        RequestCase{"period999_isPadded", ZEVEriveProtocol::periodRequest(1, 999), "@AP010999"},
        RequestCase{"periodZero_sends1", ZEVEriveProtocol::periodRequest(1, 0), "@AP010001"},
        RequestCase{"periodAboveMax_sends10000", ZEVEriveProtocol::periodRequest(1, 20000),
                    "@AP0110000"},
        RequestCase{"dutyOnFirstBoardType_isWholePercent", ZEVEriveProtocol::dutyRequest(1, 50, 1),
                    "@AD010050"},
        RequestCase{"dutyOnOtherBoardType_isTenths", ZEVEriveProtocol::dutyRequest(1, 50, 2),
                    "@AD010500"},
        RequestCase{"dutyAbove100_sends100", ZEVEriveProtocol::dutyRequest(1, 150, 1), "@AD010100"},
        RequestCase{"dutyAbove100InTenths_sends1000", ZEVEriveProtocol::dutyRequest(1, 150, 12),
                    "@AD011000"},
        RequestCase{"dutyNegative_sends0", ZEVEriveProtocol::dutyRequest(1, -3, 1), "@AD010000"},
        RequestCase{"outputDisable_sendsF", ZEVEriveProtocol::outputEnableRequest(4, 0), "@AI04F"},
        RequestCase{"outputEnable_sendsT", ZEVEriveProtocol::outputEnableRequest(4, 1), "@AI04T"},
        RequestCase{"controlModeOne_sendsM1", ZEVEriveProtocol::controlModeRequest(1), "@AM1"},
        RequestCase{"controlModeOther_sendsM0", ZEVEriveProtocol::controlModeRequest(5), "@AM0"},
        RequestCase{"switchStates", ZEVEriveProtocol::switchStatesRequest(), "@AB"}),
    testsupport::ParamName());

// This board addresses all channels with -1 where the LED board uses FF. @AB followed by a channel
// moves a shutter here, while the same letters alone are the LED board's state query, so the two
// protocols must not be mixed. Case matters too: @Ae and @Ab ask for states, @AE and @AB change
// them.
INSTANTIATE_TEST_SUITE_P(
    LaserBoard, Request,
    testing::Values(
        RequestCase{"allChannelsOn_useMinusOne", DarovAzovavaProtocol::allChannelPowerRequest(1),
                    "@AE-1T"},
        RequestCase{"allChannelsOff_useMinusOne", DarovAzovavaProtocol::allChannelPowerRequest(0),
                    "@AE-1F"},
        RequestCase{"shutterClose_sendsF", DarovAzovavaProtocol::shutterRequest(1, 0), "@AB01F"},
        RequestCase{"shutterOpen_sendsT", DarovAzovavaProtocol::shutterRequest(2, 1), "@AB02T"},
        RequestCase{"powerStates", DarovAzovavaProtocol::powerStatesRequest(), "@Ae"},
        RequestCase{"shutterStates", DarovAzovavaProtocol::shutterStatesRequest(), "@Ab"},
        RequestCase{"hardware", DarovAzovavaProtocol::hardwareRequest(), "@AG"}),
    testsupport::ParamName());

struct LinePairCase {
    const char* first;
    const char* second;
    bool selected;
    const char* dataLine;
};

void PrintTo(const LinePairCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.first, c.second);
}

class TwoLineAnswer : public testing::TestWithParam<LinePairCase> {};

TEST_P(TwoLineAnswer, picksTheDataLineInEitherOrder)
{
    std::string dataLine = "stale";
    EXPECT_EQ(selectDataLine(GetParam().first, GetParam().second, dataLine), GetParam().selected);
    // After a refusal the output is not compared, so callers can't rely on what it holds then.
    if (GetParam().selected) {
        EXPECT_EQ(dataLine, GetParam().dataLine);
    }
}

// Exactly one of the two lines must be @OK, to the character: a trailing space or lower case does
// not count. The other line is the data, whatever it contains. The order matters only for an empty
// line: after @OK an empty second line is accepted as empty data, but an empty first line is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, TwoLineAnswer,
    testing::Values(LinePairCase{"@OK", "@0500", true, "@0500"},
                    LinePairCase{"@0500", "@OK", true, "@0500"},
                    LinePairCase{"@OK", "@OK", false, ""}, LinePairCase{"xyz", "@0500", false, ""},
                    LinePairCase{"", "@OK", false, ""}, LinePairCase{"", "", false, ""},
                    LinePairCase{"@OK", "", true, ""}, LinePairCase{"@OK ", "@0500", false, ""},
                    LinePairCase{"@0500", "@ok", false, ""}),
    testsupport::ParamName());

struct IntensityCase {
    std::string line;
    bool parsed;
    int tenths;
};

void PrintTo(const IntensityCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.line);
}

class Intensity : public testing::TestWithParam<IntensityCase> {};

TEST_P(Intensity, isReadFromTenthsOfAPercent)
{
    // No case expects this value, so an output that was not written can be told from a parsed one.
    int tenths = -999;
    EXPECT_EQ(parseIntensity(GetParam().line, tenths), GetParam().parsed) << GetParam().line;
    EXPECT_EQ(tenths, GetParam().parsed ? GetParam().tenths : -999);
}

// After the @ come optional blanks, at most one sign and at least one digit. Text behind the
// digits is ignored, so @0500xyz gives 500, while @+-5 and @- are refused. A number that does not
// fit 32 bits is refused and not clamped: 2147483647 is read, 2147483648 is not.
INSTANTIATE_TEST_SUITE_P(
    Lines, Intensity,
    testing::Values(IntensityCase{"@0500", true, 500}, IntensityCase{"@0255", true, 255},
                    IntensityCase{"@0800", true, 800}, IntensityCase{"@0009", true, 9},
                    IntensityCase{"@0037", true, 37}, IntensityCase{"@0500xyz", true, 500},
                    IntensityCase{"@ -0500", true, -500}, IntensityCase{"@+0100", true, 100},
                    IntensityCase{"", false, 0}, IntensityCase{"@", false, 0},
                    IntensityCase{"@-", false, 0}, IntensityCase{"@+-5", false, 0},
                    IntensityCase{"@abc", false, 0},
                    IntensityCase{"@" + std::string(1990, '9'), false, 0},
                    IntensityCase{"@2147483647", true, 2147483647},
                    IntensityCase{"@2147483648", false, 0}),
    testsupport::ParamName());

struct TenthsCase {
    const char* name;
    double percent;
    bool taken;
    // Wider than int because the largest accepted percent, 2147483647, is 21474836470 tenths.
    long long tenths;
};

void PrintTo(const TenthsCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

class WrittenPercent : public testing::TestWithParam<TenthsCase> {};

TEST_P(WrittenPercent, goesAsItsNearestTenthAndReadsBackAsThatPercent)
{
    long long tenths = -999;
    // An ASSERT, since the checks below make no sense when the result is not the expected one.
    ASSERT_EQ(tenthsOfPercent(GetParam().percent, tenths), GetParam().taken);
    if (!GetParam().taken)
        return;
    EXPECT_EQ(tenths, GetParam().tenths);
    long long again = -999;
    // Converting back and forth must land on the same tenth. 3.7 has no exact binary form, so a
    // conversion that cut instead of rounding could turn 37 into 36.
    EXPECT_TRUE(tenthsOfPercent(percentOfTenths(tenths), again));
    EXPECT_EQ(again, tenths);
}

// Halves go away from zero: 3.75 percent is 37.5 tenths and becomes 38, and -0.05 is -0.5 tenths
// and becomes -1. The range is checked on the percent and not on the tenths, so 2147483647 is
// taken and the next whole number is refused. NaN and infinity are refused as well.
INSTANTIATE_TEST_SUITE_P(Percent, WrittenPercent,
                         testing::Values(TenthsCase{"threePointSeven", 3.7, true, 37},
                                         TenthsCase{"twelvePointFive", 12.5, true, 125},
                                         TenthsCase{"hundred", 100.0, true, 1000},
                                         TenthsCase{"zero", 0.0, true, 0},
                                         TenthsCase{"halfATenth_roundsAway", 0.05, true, 1},
                                         TenthsCase{"belowHalfATenth_roundsDown", 0.04, true, 0},
                                         TenthsCase{"twoDecimals_nearestTenth", 3.75, true, 38},
                                         TenthsCase{"negative_keepsTheSign", -5.0, true, -50},
                                         TenthsCase{"negativeHalf_roundsAway", -0.05, true, -1},
                                         TenthsCase{"intMax_fits", 2147483647.0, true, 21474836470},
                                         TenthsCase{"beyondIntMax_refused", 2147483648.0, false, 0},
                                         TenthsCase{"notANumber_refused", std::nan(""), false, 0},
                                         TenthsCase{"infinity_refused", HUGE_VAL, false, 0}),
                         testsupport::ParamName());

TEST(BoardProtocol, tenths_readAsAPercent)
{
    EXPECT_DOUBLE_EQ(percentOfTenths(37), 3.7);
    EXPECT_DOUBLE_EQ(percentOfTenths(1000), 100.0);
    EXPECT_DOUBLE_EQ(percentOfTenths(-5), -0.5);
}

TEST(BoardProtocol, states_areEverythingAfterTheFirstAt)
{
    // The first @ may stand anywhere, and a later one belongs to the states: x@11@0 gives 11@0.
    // Nothing behind the @ is accepted in x@ and gives empty states, but a line that is only @ is
    // refused.
    const struct {
        const char* line;
        bool parsed;
        const char* states;
    } cases[] = {{"@1010", true, "1010"}, {"x@11@0", true, "11@0"}, {"x@", true, ""},
                 {"1010", false, ""},     {"@", false, ""},         {"", false, ""}};
    for (const auto& c : cases) {
        std::string states = "kept";
        EXPECT_EQ(parseStates(c.line, states), c.parsed) << c.line;
        EXPECT_EQ(states, c.parsed ? c.states : "kept") << c.line;
    }
}

TEST(BoardProtocol, boardType_comesFromTwoCharactersBeforeDashOrAtTheEnd)
{
    // With a dash, the two characters before the first one are read, so ab12-3-4 gives 12. Without
    // a dash, the last two of the line are read, so v12 gives 12. Reading stops at the first
    // non-digit, which makes 1a a 1. Fewer than two characters, as in 1-2 or 5, or no digit at the
    // start of the two, is refused.
    const struct {
        const char* line;
        bool parsed;
        int type;
    } cases[] = {{"12-3", true, 12},     {"v12", true, 12}, {"@04", true, 4},  {"@1a", true, 1},
                 {"ab12-3-4", true, 12}, {"1-2", false, 0}, {"-12", false, 0}, {"5", false, 0},
                 {"", false, 0},         {"vab", false, 0}, {"@OK", false, 0}};
    for (const auto& c : cases) {
        int type = -1;
        EXPECT_EQ(parseBoardType(c.line, type), c.parsed) << c.line;
        EXPECT_EQ(type, c.parsed ? c.type : -1) << c.line;
    }
}

TEST(BoardProtocol, dataLine_isAnAtAndADigit)
{
    // The digit separates data from @OK and @ERR, which begin with the same character. The @ has
    // to come first: #@05 is not a data line.
    for (const char* line : {"@0500", "@08", "@1"})
        EXPECT_TRUE(isDataLine(line)) << line;
    for (const char* line : {"", "@", "@OK", "@ERR", "0500", "#@05"})
        EXPECT_FALSE(isDataLine(line)) << line;
}

TEST(BoardProtocol, quotedAnswer_isCutAndShowsEveryByte)
{
    // Unprintable bytes, quotes and backslashes appear as \x and two hex digits, so a quote inside
    // the answer can't be taken for its end. 40 characters are shown whole, and from 41 on the
    // first 40 are followed by three dots. In the garbage case the # also ends the escape \xfe,
    // because a C++ hex escape runs on as long as hex digits follow.
    const struct {
        std::string line;
        const char* quoted;
    } cases[] = {
        {"@OK", "\"@OK\""},
        {"", "\"\""},
        {"\x01\xfe#?garbage\x7f", "\"\\x01\\xFE#?garbage\\x7F\""},
        {"say \"hi\" \\", "\"say \\x22hi\\x22 \\x5C\""},
        {std::string(40, '#'), "\"########################################\""},
        {std::string(41, '#'), "\"########################################...\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteAnswer(c.line), c.quoted) << c.line;
}

// Channels count from 1, so channel 2 reads the second character. A character other than 1 counts
// as off, even the x in 1x. Channel 0, a negative one or one past the end is unknown and leaves
// the output alone.
TEST(BoardProtocol, channelState_isOneOnlyForTheCharacterOne)
{
    const struct {
        const char* states;
        int channel;
        bool known;
        int state;
    } cases[] = {{"1010", 1, true, 1}, {"1010", 2, true, 0},  {"1010", 4, true, 0},
                 {"1x", 2, true, 0},   {"1010", 0, false, 0}, {"1010", 5, false, 0},
                 {"", 1, false, 0},    {"1010", -1, false, 0}};
    for (const auto& c : cases) {
        int state = -1;
        EXPECT_EQ(channelState(c.states, c.channel, state), c.known) << c.states << c.channel;
        EXPECT_EQ(state, c.known ? c.state : -1);
    }
}

} // namespace

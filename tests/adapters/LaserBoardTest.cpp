// The laser control module driven through the real core against a scripted
// port.
#include "PropertyCase.h"

namespace {

// Scripts the replies of a laser board, writes or reads a property through the core, and compares
// the lines sent, the result code and the value read. Table rows run through LaserProperty and its
// single test body, while behaviour that takes several calls or shows in the log has its own
// LaserBoard test. GoogleTest builds a new fixture for each row and test, so states the device
// remembers do not pass from one to the next. A reply must be scripted before the call that sends
// its request, because an unknown request is met with silence.
class LaserBoard : public testing::Test {
protected:
    // Traffic of the initialisation stays out of the compared requests, because an Outcome holds
    // only lines sent after its own call began.
    void SetUp() override { board.initialize(); }

    // The port name selects the script and is also the name the serial device is loaded under, so
    // both ends meet on the same port.
    BoardThroughCore board{"DarovAzovava", "DarovAzovava", "ttyLaserBoard"};
};

// GoogleTest needs unique test names within one instantiation, so two rows of the same table must
// not end up with the same name from ParamName().
class LaserProperty : public LaserBoard, public testing::WithParamInterface<PropertyCase> {};

TEST_P(LaserProperty, sendsExactRequestsAndReadsTheAnswer)
{
    expectRow(board, GetParam());
}

// In each row a null third field means a read, and the number after it is the channel. Intensity
// travels as tenths of a percent in four digits after a two-digit channel: 3.7 on channel 1
// becomes 37 and is sent as "@AW010037", and "@0037" reads back as 3.700000. The acknowledgement
// may come before or after the data line. A read without a usable number ends with code 3, a write
// without acknowledgement with code 1.
INSTANTIATE_TEST_SUITE_P(
    Current, LaserProperty,
    testing::Values(
        PropertyCase{"answerAfterAck_givesIntensity",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"@OK", "@0800"}}},
                     {"@AR01\n"},
                     0,
                     "80.000000"},
        PropertyCase{"answerBeforeAck_givesIntensity",
                     "current",
                     nullptr,
                     3,
                     {{"@AR03", {"@0800", "@OK"}}},
                     {"@AR03\n"},
                     0,
                     "80.000000"},
        PropertyCase{"tenths_giveTheirPercent",
                     "current",
                     nullptr,
                     2,
                     {{"@AR02", {"@0037", "@OK"}}},
                     {"@AR02\n"},
                     0,
                     "3.700000"},
        PropertyCase{"noDigits_fails3",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"@OK", "@x"}}},
                     {"@AR01\n"},
                     3,
                     nullptr},
        PropertyCase{"silentBoard_fails3", "current", nullptr, 1, {}, {"@AR01\n"}, 3, nullptr},
        PropertyCase{"write_sendsTenthsOfAPercent",
                     "current",
                     "80",
                     3,
                     {{"@AW030800", ack}},
                     {"@AW030800\n"},
                     0,
                     nullptr},
        PropertyCase{"writeOneDecimal_sendsTenths",
                     "current",
                     "3.7",
                     1,
                     {{"@AW010037", ack}},
                     {"@AW010037\n"},
                     0,
                     nullptr},
        PropertyCase{
            "writeWithoutAck_fails1", "current", "80", 3, {}, {"@AW030800\n"}, 1, nullptr}),
    testsupport::ParamName());

// One "@Ae" query returns the states of all channels, and channel n is the nth character after the
// '@': in "@0100" channel 2 is on and channel 1 is off. Channel 5 has no character in "@1111", so
// that read fails with 1 although the board answered. Writing to all channels puts -1 where the
// two-digit channel number would stand.
INSTANTIATE_TEST_SUITE_P(
    Power, LaserProperty,
    testing::Values(
        PropertyCase{
            "switchOn_sendsE", "switch", "1", 2, {{"@AE02T", ack}}, {"@AE02T\n"}, 0, nullptr},
        PropertyCase{"switchWithoutAck_fails1", "switch", "0", 2, {}, {"@AE02F\n"}, 1, nullptr},
        PropertyCase{"switchRead_usesLowerCaseE",
                     "switch",
                     nullptr,
                     2,
                     {{"@Ae", {"@0100", "@OK"}}},
                     {"@Ae\n"},
                     0,
                     "1"},
        PropertyCase{"switchReadOffChannel_givesZero",
                     "switch",
                     nullptr,
                     1,
                     {{"@Ae", {"@OK", "@0100"}}},
                     {"@Ae\n"},
                     0,
                     "0"},
        PropertyCase{"switchReadPastStates_fails1",
                     "switch",
                     nullptr,
                     5,
                     {{"@Ae", {"@1111", "@OK"}}},
                     {"@Ae\n"},
                     1,
                     nullptr},
        PropertyCase{
            "switchReadSilentBoard_fails1", "switch", nullptr, 1, {}, {"@Ae\n"}, 1, nullptr},
        PropertyCase{"allChannelsOff_sendsMinusOneF",
                     "allChannelPower",
                     "0",
                     1,
                     {{"@AE-1F", ack}},
                     {"@AE-1F\n"},
                     0,
                     nullptr},
        PropertyCase{"allChannelsOn_sendsMinusOneT",
                     "allChannelPower",
                     "1",
                     1,
                     {{"@AE-1T", ack}},
                     {"@AE-1T\n"},
                     0,
                     nullptr},
        PropertyCase{"allChannelsWithoutAck_fails1",
                     "allChannelPower",
                     "1",
                     1,
                     {},
                     {"@AE-1T\n"},
                     1,
                     nullptr}),
    testsupport::ParamName());

// A single shutter is read from states the device remembers, hence the empty request lists; only a
// write with acknowledgement is followed by an "@Ab" query that renews them. Without
// acknowledgement the write still returns 0 but sends no query. Before any refresh channel 4 reads
// as 0, while channels 0 and 5 lie outside the states and fail with 1. The two properties that
// return the whole state string do query the board, and drop the leading '@'.
INSTANTIATE_TEST_SUITE_P(
    Shutter, LaserProperty,
    testing::Values(
        PropertyCase{"readAllPowerStates_oneQueryE",
                     "switchStates",
                     nullptr,
                     0,
                     {{"@Ae", {"@OK", "@01000000"}}},
                     {"@Ae\n"},
                     0,
                     "01000000"},
        PropertyCase{"readAllShutterStates_oneQueryB",
                     "shutterStates",
                     nullptr,
                     0,
                     {{"@Ab", {"@00100000", "@OK"}}},
                     {"@Ab\n"},
                     0,
                     "00100000"},
        PropertyCase{"readAllShutterStatesSilentBoard_fails1",
                     "shutterStates",
                     nullptr,
                     0,
                     {},
                     {"@Ab\n"},
                     1,
                     nullptr},
        PropertyCase{"write_setsTheShutterAndRefreshesStates",
                     "shutter",
                     "1",
                     2,
                     {{"@AB02T", ack}, {"@Ab", {"@0100", "@OK"}}},
                     {"@AB02T\n", "@Ab\n"},
                     0,
                     nullptr},
        PropertyCase{"writeWithoutAck_skipsRefreshButSucceeds",
                     "shutter",
                     "0",
                     1,
                     {},
                     {"@AB01F\n"},
                     0,
                     nullptr},
        PropertyCase{
            "readPastStates_fails1WithoutTraffic", "shutter", nullptr, 5, {}, {}, 1, nullptr},
        PropertyCase{"readChannelZero_fails1", "shutter", nullptr, 0, {}, {}, 1, nullptr},
        PropertyCase{"readInitialStates_givesZero", "shutter", nullptr, 4, {}, {}, 0, "0"}),
    testsupport::ParamName());

// The type is taken from the last two characters of the line, so "v12" gives 12 and the single
// character "7" fails with 1. Saving returns 0 whether or not the board acknowledges. Code 2
// without any request is the result for a property this module does not offer.
INSTANTIATE_TEST_SUITE_P(
    Other, LaserProperty,
    testing::Values(
        PropertyCase{"hardwave_queriesGAndFails1",
                     "hardwave",
                     nullptr,
                     1,
                     {{"@AG", {"@OK", "@12"}}},
                     {"@AG\n"},
                     1,
                     nullptr},
        PropertyCase{"save_isACommand", "save", "x", 1, {{"@AS", ack}}, {"@AS\n"}, 0, nullptr},
        PropertyCase{"saveWithoutAck_stillSucceeds", "save", "x", 1, {}, {"@AS\n"}, 0, nullptr},
        PropertyCase{"type_isReadFromTheEnd",
                     "type",
                     nullptr,
                     1,
                     {{"@AV", {"v12", "@OK"}}},
                     {"@AV\n"},
                     0,
                     "12"},
        PropertyCase{"typeTooShort_fails1",
                     "type",
                     nullptr,
                     1,
                     {{"@AV", {"@OK", "7"}}},
                     {"@AV\n"},
                     1,
                     nullptr},
        PropertyCase{"allSet_isAPlainText", "AllSet", "abc", 1, {}, {}, 0, nullptr},
        PropertyCase{"noOutputDutyOnLaserBoard_fails2", "outputDuty", "5", 1, {}, {}, 2, nullptr}),
    testsupport::ParamName());

// Links a write to later reads: the "@Ab" answer "@0100" fills the remembered states, from which
// channel 2 then reads 1 and channel 1 reads 0.
TEST_F(LaserBoard, shutterStates_comeFromTheRefreshAfterAWrite)
{
    board.reply("@AB02T", {"@OK"});
    board.reply("@Ab", {"@0100", "@OK"});
    // An assertion that stops the test, since the reads below mean nothing if the write failed.
    ASSERT_EQ(board.set(2, "shutter", "1").code, 0);
    EXPECT_EQ(board.get(2, "shutter").value, "1");
    EXPECT_EQ(board.get(1, "shutter").value, "0");
}

// The log is not cleared first, so the comparison also requires that initialisation left no debug
// lines. The line feed at the end is added by traces().
TEST_F(LaserBoard, switchReadPastStates_printsTheFailure)
{
    board.reply("@Ae", {"@1111", "@OK"});
    board.get(5, "switch");
    EXPECT_EQ(board.traces(), "get powerSt failed 1\n");
}

// The switch write gets no reply and fails, yet leaves no trace. The intensity write leaves just
// its value, without the request "@AW010500" or the answer.
TEST_F(LaserBoard, commands_areNotTraced)
{
    board.reply("@AW010500", {"@OK"});
    board.set(1, "switch", "1");
    board.set(1, "current", "50");
    EXPECT_EQ(board.traces(), "currentValue:50\n");
}

// Needs no scripted reply because this property causes no traffic; the text comes back from the
// program's side, not from the board.
TEST_F(LaserBoard, allSet_keepsTheWrittenText)
{
    board.set(1, "AllSet", "abc");
    EXPECT_EQ(board.read("AllSet").value, "abc");
}

// The log shows the converted percentage, 0800 / 10 = 80, without the six decimals that the
// property value carries.
TEST_F(LaserBoard, intensityRead_isLoggedByTheDevice)
{
    board.reply("@AR01", {"@0800", "@OK"});
    board.get(1, "current");
    EXPECT_TRUE(board.log.contains("dev:Board", 2, "RIVIV ChannelIntensity:80"));
}

} // namespace

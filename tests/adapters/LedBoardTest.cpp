// The LED board module driven through the real core against a scripted port.
#include "PropertyCase.h"

namespace {

// Checks how the LED module turns property calls into request lines and how it judges the replies,
// with the real core in between. Single exchanges are table rows run by LedProperty; the tests
// after the tables cover what lasts beyond one call, such as the cached value, the board type and
// the fixed port, and what the device logs. Both kinds start from a newly built and initialised
// board, so the type is back at its starting value each time. The device holds the selected
// channel as state, which is why set() and get() write it before the property itself.
class LedBoard : public testing::Test {
protected:
    // Runs after the constructor has assigned the port, an order the device depends on: once
    // initialised, it refuses a new port.
    void SetUp() override { board.initialize(); }

    // Replies are kept per fixture object, so a row that scripts none faces a silent board
    // whatever earlier rows scripted.
    BoardThroughCore board{"ZEVErive", "ZEVErive", "ttyLedBoard"};
};

// Combines the initialised board with one row as parameter, so a failing row is reported as a test
// of its own.
class LedProperty : public LedBoard, public testing::WithParamInterface<PropertyCase> {};

// One body serves reads and writes alike; the row alone decides which of them runs and what must
// come out.
TEST_P(LedProperty, sendsExactRequestsAndReadsTheAnswer)
{
    expectRow(board, GetParam());
}

// A read needs one acknowledgement and one data line, in either order: two acknowledgements, an
// acknowledgement alone, or "xyz" in place of it all give code 3. A sign without digits and a
// number of 1500 nines are refused the same way. Writes round to the nearest tenth instead of
// cutting off: 0.05 * 10 = 0.5 is sent as 0001, where truncation would send 0000. For a write,
// "@ERR" counts the same as silence and gives code 1.
INSTANTIATE_TEST_SUITE_P(
    Current, LedProperty,
    testing::Values(
        PropertyCase{"answerAfterAck_givesIntensity",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"@OK", "@0500"}}},
                     {"@AR01\n"},
                     0,
                     "50.000000"},
        PropertyCase{"answerBeforeAck_givesIntensity",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"@0500", "@OK"}}},
                     {"@AR01\n"},
                     0,
                     "50.000000"},
        PropertyCase{"tenthsAreKept",
                     "current",
                     nullptr,
                     2,
                     {{"@AR02", {"@0255", "@OK"}}},
                     {"@AR02\n"},
                     0,
                     "25.500000"},
        PropertyCase{"belowOnePercent_givesItsTenths",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"@OK", "@0037"}}},
                     {"@AR01\n"},
                     0,
                     "3.700000"},
        PropertyCase{"twoAcks_fail3",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"@OK", "@OK"}}},
                     {"@AR01\n"},
                     3,
                     nullptr},
        PropertyCase{"garbageBeforeData_fails3",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"xyz", "@0500"}}},
                     {"@AR01\n"},
                     3,
                     nullptr},
        PropertyCase{"silentBoard_fails3", "current", nullptr, 1, {}, {"@AR01\n"}, 3, nullptr},
        PropertyCase{
            "ackOnly_fails3", "current", nullptr, 1, {{"@AR01", {"@OK"}}}, {"@AR01\n"}, 3, nullptr},
        PropertyCase{"signWithoutDigits_fails3",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"@OK", "@-"}}},
                     {"@AR01\n"},
                     3,
                     nullptr},
        PropertyCase{"overlongNumber_fails3",
                     "current",
                     nullptr,
                     1,
                     {{"@AR01", {"@OK", "@" + std::string(1500, '9')}}},
                     {"@AR01\n"},
                     3,
                     nullptr},
        PropertyCase{"write_sendsTenthsOfAPercent",
                     "current",
                     "25",
                     1,
                     {{"@AW010250", ack}},
                     {"@AW010250\n"},
                     0,
                     nullptr},
        PropertyCase{"writeAsDouble_sendsTenths",
                     "current",
                     "12.500000",
                     3,
                     {{"@AW030125", ack}},
                     {"@AW030125\n"},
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
        PropertyCase{"writeHundredths_sendsTheNearestTenth",
                     "current",
                     "0.05",
                     1,
                     {{"@AW010001", ack}},
                     {"@AW010001\n"},
                     0,
                     nullptr},
        PropertyCase{"writeWithoutAck_fails1", "current", "25", 1, {}, {"@AW010250\n"}, 1, nullptr},
        PropertyCase{"writeRefused_fails1",
                     "current",
                     "25",
                     1,
                     {{"@AW010250", {"@ERR"}}},
                     {"@AW010250\n"},
                     1,
                     nullptr}),
    testsupport::ParamName());

// Here "@AB" queries the switch states, whereas the laser module uses those letters to set a
// shutter. The value 1 sends T, and both 0 and 2 send F. The acknowledgement must match exactly,
// so "@OK " with a trailing space fails. The channel is checked against the answer, not
// beforehand: channels 0 and 5 still send the query and then fail with 1. A state line without its
// '@' is refused too. FF replaces the channel number to address all channels, so switching them
// off reads "@AEFFF".
INSTANTIATE_TEST_SUITE_P(
    Switch, LedProperty,
    testing::Values(
        PropertyCase{"readAllStates_oneQueryB",
                     "switchStates",
                     nullptr,
                     0,
                     {{"@AB", {"@10100001", "@OK"}}},
                     {"@AB\n"},
                     0,
                     "10100001"},
        PropertyCase{"readAllStatesSilentBoard_fails1",
                     "switchStates",
                     nullptr,
                     0,
                     {},
                     {"@AB\n"},
                     1,
                     nullptr},
        PropertyCase{
            "writeOne_switchesOn", "switch", "1", 3, {{"@AE03T", ack}}, {"@AE03T\n"}, 0, nullptr},
        PropertyCase{
            "writeTwo_switchesOff", "switch", "2", 3, {{"@AE03F", ack}}, {"@AE03F\n"}, 0, nullptr},
        PropertyCase{"writeWithoutAck_fails1", "switch", "1", 3, {}, {"@AE03T\n"}, 1, nullptr},
        PropertyCase{"writeWrongAck_fails1",
                     "switch",
                     "0",
                     1,
                     {{"@AE01F", {"@OK "}}},
                     {"@AE01F\n"},
                     1,
                     nullptr},
        PropertyCase{"readOnChannel_givesItsState",
                     "switch",
                     nullptr,
                     1,
                     {{"@AB", {"@1010", "@OK"}}},
                     {"@AB\n"},
                     0,
                     "1"},
        PropertyCase{"readOffChannel_givesZero",
                     "switch",
                     nullptr,
                     2,
                     {{"@AB", {"@OK", "@1010"}}},
                     {"@AB\n"},
                     0,
                     "0"},
        PropertyCase{"readChannelZero_fails1",
                     "switch",
                     nullptr,
                     0,
                     {{"@AB", {"@1111", "@OK"}}},
                     {"@AB\n"},
                     1,
                     nullptr},
        PropertyCase{"readChannelPastStates_fails1",
                     "switch",
                     nullptr,
                     5,
                     {{"@AB", {"@1010", "@OK"}}},
                     {"@AB\n"},
                     1,
                     nullptr},
        PropertyCase{"readWithoutAt_fails1",
                     "switch",
                     nullptr,
                     1,
                     {{"@AB", {"@OK", "1010"}}},
                     {"@AB\n"},
                     1,
                     nullptr},
        PropertyCase{"readSilentBoard_fails1", "switch", nullptr, 1, {}, {"@AB\n"}, 1, nullptr},
        PropertyCase{"allChannelsOn_usesFF",
                     "allChannelPower",
                     "1",
                     2,
                     {{"@AEFFT", ack}},
                     {"@AEFFT\n"},
                     0,
                     nullptr},
        PropertyCase{"allChannelsWithoutAck_fails1",
                     "allChannelPower",
                     "0",
                     2,
                     {},
                     {"@AEFFF\n"},
                     1,
                     nullptr}),
    testsupport::ParamName());

// Duty is clamped while the period is refused: 150 is sent as 0100 and -3 as 0000, but periods of
// 0 and 20000 give code 3 and send nothing. Periods 1 and 10000 are both accepted. Padding is to
// at least four digits, so 999 becomes 0999 and 10000 takes five; 12.5 is cut to 12. The rows
// without a reply expect code 0, because these writes succeed without an acknowledgement. The
// control mode request carries no channel: 1 sends "@AM1" and 7 sends "@AM0".
INSTANTIATE_TEST_SUITE_P(
    Output, LedProperty,
    testing::Values(
        PropertyCase{"dutyAbove100_sends100",
                     "outputDuty",
                     "150",
                     1,
                     {{"@AD010100", ack}},
                     {"@AD010100\n"},
                     0,
                     nullptr},
        PropertyCase{"dutyNegative_sends0", "outputDuty", "-3", 1, {}, {"@AD010000\n"}, 0, nullptr},
        PropertyCase{"dutyOnFirstBoardType_isWholePercent",
                     "outputDuty",
                     "50",
                     2,
                     {},
                     {"@AD020050\n"},
                     0,
                     nullptr},
        PropertyCase{"periodZero_isRefused", "outputPeriod", "0", 1, {}, {}, 3, nullptr},
        PropertyCase{"periodAboveMax_isRefused", "outputPeriod", "20000", 1, {}, {}, 3, nullptr},
        PropertyCase{"period1_isPadded", "outputPeriod", "1", 1, {}, {"@AP010001\n"}, 0, nullptr},
        PropertyCase{"period10000_isUnpadded",
                     "outputPeriod",
                     "10000",
                     1,
                     {{"@AP0110000", ack}},
                     {"@AP0110000\n"},
                     0,
                     nullptr},
        PropertyCase{
            "period999_isPadded", "outputPeriod", "999", 1, {}, {"@AP010999\n"}, 0, nullptr},
        PropertyCase{"periodFraction_isTruncated",
                     "outputPeriod",
                     "12.5",
                     2,
                     {},
                     {"@AP020012\n"},
                     0,
                     nullptr},
        PropertyCase{
            "enable_sendsT", "outputEnable", "1", 4, {{"@AI04T", ack}}, {"@AI04T\n"}, 0, nullptr},
        PropertyCase{"disable_sendsF", "outputEnable", "0", 4, {}, {"@AI04F\n"}, 0, nullptr},
        PropertyCase{"controlModeOne_sendsM1", "controlMode", "1", 1, {}, {"@AM1\n"}, 0, nullptr},
        PropertyCase{
            "controlModeOther_sendsM0", "controlMode", "7", 1, {}, {"@AM0\n"}, 0, nullptr}),
    testsupport::ParamName());

// The type is the two characters before a dash, or the last two when there is none, so "12-3" and
// "v12" both give 12. "1-2" has just one character before its dash and cannot be read; like
// silence, it leaves the known type in place, which is 1 on a new board, and still returns code 0.
// The laser module fails with 1 on an unreadable type instead. The selected channel and the
// receive time are answered without asking the board.
INSTANTIATE_TEST_SUITE_P(
    Other, LedProperty,
    testing::Values(
        PropertyCase{"type_isReadFromBeforeTheDash",
                     "type",
                     nullptr,
                     1,
                     {{"@AV", {"@OK", "12-3"}}},
                     {"@AV\n"},
                     0,
                     "12"},
        PropertyCase{"type_isReadFromTheEnd",
                     "type",
                     nullptr,
                     1,
                     {{"@AV", {"v12", "@OK"}}},
                     {"@AV\n"},
                     0,
                     "12"},
        PropertyCase{
            "typeSilentBoard_keepsTheLastKnownType", "type", nullptr, 1, {}, {"@AV\n"}, 0, "1"},
        PropertyCase{"typeUnreadable_keepsTheLastKnownType",
                     "type",
                     nullptr,
                     1,
                     {{"@AV", {"@OK", "1-2"}}},
                     {"@AV\n"},
                     0,
                     "1"},
        PropertyCase{
            "save_sendsSAndIgnoresTheAnswer", "save", "anything", 1, {}, {"@AS\n"}, 0, nullptr},
        PropertyCase{
            "receiveTime_isZeroWithoutTraffic", "getReceiveTime", nullptr, 1, {}, {}, 0, "0"},
        PropertyCase{"channel_readsBackWithoutTraffic", "chnID", nullptr, 7, {}, {}, 0, "7"},
        PropertyCase{"noShutterOnLedBoard_fails2", "shutter", nullptr, 1, {}, {}, 2, nullptr},
        PropertyCase{"noHardwaveOnLedBoard_fails2", "hardwave", nullptr, 1, {}, {}, 2, nullptr}),
    testsupport::ParamName());

// Purging discards leftover input, so that a late line from one exchange is not taken as the
// answer to the next. No replies are scripted, which shows that exchanges that fail are counted as
// well.
TEST_F(LedBoard, everyExchange_purgesThePortBeforeItsRequest)
{
    // Taken as a baseline because initialisation may already have purged the port; only the two
    // calls below should add to it.
    const int purgesBefore = board.port.purgeCount();
    board.get(1, "current");
    board.set(1, "switch", "1");
    EXPECT_EQ(board.port.purgeCount(), purgesBefore + 2);
}

// A read that fails must not overwrite the value cached by an earlier good one. Scripting "@AR01"
// a second time replaces the first reply.
TEST_F(LedBoard, failedRead_keepsThePreviousValue)
{
    board.reply("@AR01", {"@OK", "@0500"});
    // Fills the cache; without this success there would be no earlier value to keep.
    ASSERT_EQ(board.get(1, "current").value, "50.000000");
    board.reply("@AR01", {"@OK", "garbage"});
    EXPECT_EQ(board.get(1, "current").code, 3);
    // Asks the cache directly, since an ordinary read would query the board again and fail once
    // more.
    EXPECT_EQ(board.core.getPropertyFromCache(BoardThroughCore::BoardLabel, "current"),
              "50.000000");
}

// The silent board makes the read fail. The message is searched rather than compared whole,
// because the core builds it from a chain of errors that may hold further text.
TEST_F(LedBoard, failedRead_namesThePropertyInTheError)
{
    const Outcome outcome = board.get(1, "current");
    EXPECT_EQ(outcome.code, 3);
    EXPECT_NE(outcome.errorMessage.find("Invalid property value: current"), std::string::npos)
        << outcome.errorMessage;
}

// The raw answer 0500 is logged as 50, so the entry is written after the division by ten.
TEST_F(LedBoard, intensityRead_isLoggedByTheDevice)
{
    board.reply("@AR01", {"@OK", "@0500"});
    board.get(1, "current");
    EXPECT_TRUE(board.log.contains("dev:Board", 2, "RIVIV ChannelIntensity:50"));
}

// Reading the type has a lasting effect: it changes the scale of later duty writes. On type 12 a
// duty of 50 is sent as 50 * 10 = 0500, whereas the starting type sends 0050.
TEST_F(LedBoard, reportedBoardType_switchesDutyToTenths)
{
    board.reply("@AV", {"@OK", "12-3"});
    // Must succeed before the duty is written, because the device takes the scale from the type it
    // last read.
    ASSERT_EQ(board.read("type").code, 0);
    EXPECT_EQ(board.set(1, "outputDuty", "50").requests, Lines{"@AD010500\n"});
}

// The first trace shows the value as written, 150, and the second the request after clamping to
// 100. The order of the three lines is part of the check, since traces() joins them in the order
// the log returns them.
TEST_F(LedBoard, dutyWrite_tracesRequestAndAnswer)
{
    board.reply("@AD010100", {"@OK"});
    // Drops what initialisation logged, so that the full comparison sees this write alone.
    board.log.clear();
    board.set(1, "outputDuty", "150");
    EXPECT_EQ(board.traces(),
              "duty:150\nRIVIV -SendSerialCommand:@AD010100\nRIVIV -GetSerialAnswer:@OK\n");
}

// Unlike duty, a period write traces its value but neither request nor answer, and a switch write
// traces nothing even when it fails for lack of a reply.
TEST_F(LedBoard, otherCommands_areNotTraced)
{
    board.log.clear();
    board.set(1, "switch", "1");
    board.set(1, "outputPeriod", "5");
    EXPECT_EQ(board.traces(), "period:5\n");
}

// The port is fixed once the device is initialised. The refused write must leave the old label in
// place, so the property is read back after the error code is checked.
TEST_F(LedBoard, portAfterInitialise_isRefusedWith101AndKept)
{
    const Outcome outcome = board.set(1, "Port", "Other");
    EXPECT_EQ(outcome.code, 101);
    EXPECT_EQ(board.read("Port").value, BoardThroughCore::PortLabel);
}

// Writing to this property is not reported as an error: the code is 0, and only reading it back
// shows that the text did not change.
TEST_F(LedBoard, description_isReadOnly)
{
    EXPECT_EQ(board.set(1, "Description", "x").code, 0);
    EXPECT_EQ(board.read("Description").value, "ZEVErive Rotation Mount");
}

} // namespace

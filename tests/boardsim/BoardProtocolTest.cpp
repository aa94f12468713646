/*
 * Checks how a simulated board answers text requests, for both the Led and the Laser command set.
 * A table pairs single requests with the expected acceptance and data line, and each row runs
 * against a new eight-channel state. The tests after it send several requests to one shared state,
 * then look at its fields or query it back, so there the order of requests matters.
 */
#include "BoardProtocol.h"
#include "CaseName.h"
#include "SimulatorPrinting.h"

#include <gtest/gtest.h>

using boardsim::answerRequest;
using boardsim::BoardKind;
using boardsim::BoardReply;
using boardsim::BoardState;

namespace {

struct ReplyCase {
    BoardKind board;
    const char* request;
    bool accepted;
    const char* data; // nullptr: no data line
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ReplyCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.board, c.request);
}

class BoardReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(BoardReplyTest, requestOnFreshEightChannelBoard_givesReply)
{
    const ReplyCase& c = GetParam();
    // A new state for each case keeps rows independent of their order in the table.
    BoardState state(8);
    const BoardReply reply = answerRequest(c.request, c.board, state);
    EXPECT_EQ(reply.accepted, c.accepted);
    if (c.data) {
        // ASSERT rather than EXPECT, because the next line dereferences the optional and must not
        // run when it is empty.
        ASSERT_TRUE(reply.data.has_value());
        EXPECT_EQ(*reply.data, c.data);
    } else {
        EXPECT_FALSE(reply.data.has_value());
    }
}

// Numbers have fixed widths: "@AW011000" is channel 01 with value 1000, the highest accepted,
// while "@AE3T" fails for its one-digit channel. "@AP" takes 10000 but refuses a period of 0000.
// The boards differ in detail: all channels are FF on Led but -1 on Laser, and plain "@AB" is a
// query on Led while Laser reads with "@Ab" and uses "@AB01T" as a command.
const ReplyCase Cases[] = {
    {BoardKind::Led, "@ ", true, nullptr},
    {BoardKind::Led, "@ \r", true, nullptr},
    {BoardKind::Led, "@AE03T", true, nullptr},
    {BoardKind::Led, "@AEFFF", true, nullptr},
    {BoardKind::Led, "@AE00T", false, nullptr},
    {BoardKind::Led, "@AE09T", false, nullptr},
    {BoardKind::Led, "@AE3T", false, nullptr},
    {BoardKind::Led, "@AE03X", false, nullptr},
    {BoardKind::Led, "@AE03TT", false, nullptr},
    {BoardKind::Led, "@AW010250", true, nullptr},
    {BoardKind::Led, "@AW011000", true, nullptr},
    {BoardKind::Led, "@AW011001", false, nullptr},
    {BoardKind::Led, "@AW010-50", false, nullptr},
    {BoardKind::Led, "@AW01", false, nullptr},
    {BoardKind::Led, "@AP0110000", true, nullptr},
    {BoardKind::Led, "@AP010000", false, nullptr},
    {BoardKind::Led, "@AD010050", true, nullptr},
    {BoardKind::Led, "@AI04F", true, nullptr},
    {BoardKind::Led, "@AM1", true, nullptr},
    {BoardKind::Led, "@AM2", false, nullptr},
    {BoardKind::Led, "@AR02", true, "@0000"},
    {BoardKind::Led, "@AR2", false, nullptr},
    {BoardKind::Led, "@AB", true, "@00000000"},
    {BoardKind::Led, "@AV", true, "@08"},
    {BoardKind::Led, "@AS", true, "@SAVED"},
    {BoardKind::Led, "@Ae", false, nullptr},
    {BoardKind::Led, "@AE-1T", false, nullptr},
    {BoardKind::Led, "", false, nullptr},
    {BoardKind::Led, "@", false, nullptr},
    {BoardKind::Led, "@A", false, nullptr},
    {BoardKind::Led, "AE01T", false, nullptr},
    {BoardKind::Led, "\xff\x01@AR01", false, nullptr},
    {BoardKind::Led, "@AW0199999999999", false, nullptr},
    {BoardKind::Laser, "@ ", true, nullptr},
    {BoardKind::Laser, "@AE-1T", true, nullptr},
    {BoardKind::Laser, "@AE02F", true, nullptr},
    {BoardKind::Laser, "@AEFFT", false, nullptr},
    {BoardKind::Laser, "@AB01T", true, nullptr},
    {BoardKind::Laser, "@Ab", true, "@00000000"},
    {BoardKind::Laser, "@Ae", true, "@00000000"},
    {BoardKind::Laser, "@AS", true, nullptr},
    {BoardKind::Laser, "@AG", true, "@00"},
    {BoardKind::Laser, "@AV", true, "@08"},
    {BoardKind::Laser, "@AR08", true, "@0000"},
    {BoardKind::Laser, "@AP010500", false, nullptr},
    {BoardKind::Laser, "@AM1", false, nullptr},
};

// gtest requires the generated names to be unique and free of characters such as '@' or '-', which
// the requests contain.
INSTANTIATE_TEST_SUITE_P(Requests, BoardReplyTest, testing::ValuesIn(Cases),
                         testsupport::ParamName());

TEST(BoardStateTest, intensityWrittenThenRead_givesTenthsInFourDigits)
{
    BoardState state(8);
    ASSERT_TRUE(answerRequest("@AW030255", BoardKind::Led, state).accepted);
    // Channel 03 is index 2, and 255 tenths mean 25.5.
    EXPECT_EQ(state.channels[2].intensityTenths, 255);
    EXPECT_EQ(*answerRequest("@AR03", BoardKind::Led, state).data, "@0255");
}

// All on gives 1111, then switching channel 2 off gives 1011, with channel 1 leftmost. In the
// reverse order the result would be 1111.
TEST(BoardStateTest, ledSwitchesOneAndAll_showInStatesLine)
{
    BoardState state(4);
    answerRequest("@AEFFT", BoardKind::Led, state);
    answerRequest("@AE02F", BoardKind::Led, state);
    EXPECT_EQ(*answerRequest("@AB", BoardKind::Led, state).data, "@1011");
}

// AB commands show only in the Ab reply and AE commands only in the Ae reply, so mixing them up
// would change both expected strings.
TEST(BoardStateTest, laserShutterAndPower_areSeparateStates)
{
    BoardState state(4);
    answerRequest("@AB02T", BoardKind::Laser, state);
    answerRequest("@AE-1T", BoardKind::Laser, state);
    answerRequest("@AE04F", BoardKind::Laser, state);
    EXPECT_EQ(*answerRequest("@Ab", BoardKind::Laser, state).data, "@0100");
    EXPECT_EQ(*answerRequest("@Ae", BoardKind::Laser, state).data, "@1110");
}

TEST(BoardStateTest, pwmAndModeCommands_storeWhatWasSent)
{
    BoardState state(8);
    answerRequest("@AD050500", BoardKind::Led, state);
    answerRequest("@AP050999", BoardKind::Led, state);
    answerRequest("@AI05T", BoardKind::Led, state);
    // AM carries no channel: the mode belongs to the whole board.
    answerRequest("@AM1", BoardKind::Led, state);
    EXPECT_EQ(state.channels[4].duty, 500);
    EXPECT_EQ(state.channels[4].period, 999);
    EXPECT_TRUE(state.channels[4].outputEnabled);
    EXPECT_EQ(state.controlMode, 1);
}

// Out-of-range input must be refused, not clamped: 1001 must not store 1000 in channel 1, nor may
// channel 9 switch on channel 8.
TEST(BoardStateTest, refusedRequest_changesNothing)
{
    BoardState state(8);
    answerRequest("@AW011001", BoardKind::Led, state);
    answerRequest("@AE09T", BoardKind::Led, state);
    EXPECT_EQ(state.channels[0].intensityTenths, 0);
    EXPECT_FALSE(state.channels[7].powered);
}

// The constructor's count also bounds channel numbers, so 05 is refused here though an
// eight-channel board has it.
TEST(BoardStateTest, channelCount_isWhatQueryVReports)
{
    BoardState state(4);
    EXPECT_EQ(*answerRequest("@AV", BoardKind::Led, state).data, "@04");
    EXPECT_FALSE(answerRequest("@AR05", BoardKind::Led, state).accepted);
}

} // namespace

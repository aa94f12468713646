/*
 * Checks the mailbox through which one thread posts board commands and a poll thread takes them.
 * Most tests post a sequence, empty the mailbox with takeAll and compare the result with a list of
 * Taken values, order included. Waiting commands are merged by channel and kind, pulse settings
 * are remembered per channel, and a board type is handed just the kinds it can carry out. The last
 * test posts and takes on two threads at once.
 */
#include "CommandMailbox.h"
#include "BoardFactory.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>
#include <vector>

// The test library finds this by argument-dependent lookup, so it has to stand in the namespace of
// CommandKind and not in the unnamed one below.
void PrintTo(CommandKind kind, std::ostream* out)
{
    // There is no default branch, so a value outside the enumeration prints nothing.
    switch (kind) {
    case CommandKind::Value:
        *out << "Value";
        return;
    case CommandKind::Open:
        *out << "Open";
        return;
    case CommandKind::Close:
        *out << "Close";
        return;
    case CommandKind::Duty:
        *out << "Duty";
        return;
    case CommandKind::DutyTime:
        *out << "DutyTime";
        return;
    case CommandKind::DutySwitch:
        *out << "DutySwitch";
        return;
    case CommandKind::ControlMode:
        *out << "ControlMode";
        return;
    case CommandKind::ShutterOpen:
        *out << "ShutterOpen";
        return;
    case CommandKind::ShutterClose:
        *out << "ShutterClose";
        return;
    }
}

namespace {

// What take() hands over, reduced to what the poll thread acts on.
struct Taken {
    // Flattens the nested pulse settings, so that one comparison covers every field below,
    // including those a given kind does not use.
    CommandKind kind;
    int channel;
    double value;
    int duty;
    int periodMs;
    bool enabled;
    int controlMode;
};

// Values are compared exactly; the mailbox passes them on without arithmetic, so no tolerance is
// needed.
bool operator==(const Taken& a, const Taken& b)
{
    return std::tie(a.kind, a.channel, a.value, a.duty, a.periodMs, a.enabled, a.controlMode)
        == std::tie(b.kind, b.channel, b.value, b.duty, b.periodMs, b.enabled, b.controlMode);
}

// Prints the kind by name through PrintTo above, which makes a failed list comparison readable.
std::ostream& operator<<(std::ostream& out, const Taken& t)
{
    return out << "{kind " << testing::PrintToString(t.kind) << " ch " << t.channel << " value "
               << t.value << " duty " << t.duty << " period " << t.periodMs << " enabled "
               << t.enabled << " mode " << t.controlMode << "}";
}

// Empties the mailbox for one board type; kinds that type does not handle are left waiting. It
// suits tests with a single thread, because a post between counting and taking would upset the
// count check.
std::vector<Taken> takeAll(CommandMailbox& mailbox, int boardType)
{
    std::vector<Taken> result;
    // Asked before the first take, so countFor is checked against what takeNext really delivers in
    // each test that uses this helper.
    const std::size_t count = mailbox.countFor(boardType);
    while (const std::optional<HostCommand> c = mailbox.takeNext(boardType))
        result.push_back({c->kind, c->channel, c->value, c->pulse.duty, c->pulse.periodMs,
                          c->pulse.enabled, c->controlMode});
    EXPECT_EQ(result.size(), count);
    return result;
}

// Expected command on a channel whose pulse settings were never posted: duty 50, period 10 and
// output off are the values such a channel starts with.
Taken plain(CommandKind kind, int channel, double value = 0.0)
{
    return {kind, channel, value, 50, 10, false, 0};
}

// Expected command with pulse settings; value and control mode stay at zero, as the duty posts set
// neither.
Taken pulse(CommandKind kind, int channel, int duty, int periodMs, bool enabled)
{
    return {kind, channel, 0.0, duty, periodMs, enabled, 0};
}

} // namespace

// What a sequence of posts leaves for the poll thread to take.
struct OrderCase {
    const char* name;
    // Posts into a fresh mailbox; it may also check return values on the way.
    std::function<void(CommandMailbox&)> post;
    int boardType;
    std::vector<Taken> taken;
};

void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

// Needs no fixture state, because each case makes its own mailbox in the test body.
class CommandMailboxOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CommandMailboxOrder, postedCommands_areTakenAsListed)
{
    CommandMailbox mailbox;
    GetParam().post(mailbox);
    EXPECT_EQ(takeAll(mailbox, GetParam().boardType), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandMailboxOrder,
    ::testing::Values(OrderCase{"valueThenSwitchOnOtherChannel_eachKeepsItsOwnChannel",
                                [](CommandMailbox& m) {
                                    // Different channels do not merge, and the channel travels
                                    // with its command: the value must not end up on channel 2
                                    // because that was posted last.
                                    m.postValue(1, 25.0);
                                    m.postSwitch(2, true);
                                },
                                LedBoardType,
                                {plain(CommandKind::Value, 1, 25.0), plain(CommandKind::Open, 2)}},
                      OrderCase{"sliderDrag_sendsOnlyLastValueInFirstPlace",
                                [](CommandMailbox& m) {
                                    // The first post fixes the place in the queue and later ones
                                    // just replace the value: 10, 20 and 30 for channel 3 become a
                                    // single 30, still ahead of the switch for channel 4.
                                    m.postValue(3, 10.0);
                                    m.postSwitch(4, true);
                                    m.postValue(3, 20.0);
                                    m.postValue(3, 30.0);
                                },
                                LedBoardType,
                                {plain(CommandKind::Value, 3, 30.0), plain(CommandKind::Open, 4)}},
                      OrderCase{"openThenCloseSameChannel_lastSwitchWins",
                                [](CommandMailbox& m) {
                                    // On and off share one place per channel, so the Close posted
                                    // third is taken first, in the place of the Open and ahead of
                                    // the value for channel 2. The shutter pair below merges in
                                    // the same way but apart from the switch.
                                    m.postSwitch(1, true);
                                    m.postValue(2, 5.0);
                                    m.postSwitch(1, false);
                                    m.postShutter(1, true);
                                    m.postShutter(1, false);
                                },
                                LaserBoardType,
                                {plain(CommandKind::Close, 1), plain(CommandKind::Value, 2, 5.0),
                                 plain(CommandKind::ShutterClose, 1)}},
                      OrderCase{
                          "sameKindOnDifferentChannels_bothWaitInPostedOrder",
                          [](CommandMailbox& m) {
                              // The order is that of posting and not of channel numbers: channel 2
                              // comes out before channel 1.
                              m.postValue(2, 40.0);
                              m.postValue(1, 60.0);
                          },
                          LaserBoardType,
                          {plain(CommandKind::Value, 2, 40.0), plain(CommandKind::Value, 1, 60.0)}},
                      OrderCase{"dutyTime_carriesItsChannelsDutyAndOutputState",
                                [](CommandMailbox& m) {
                                    // Stores duty 70, period 200 and output on for channel 1. The
                                    // period of 500 posted next changes those shared settings, so
                                    // the waiting switch command goes out with 500 too. Channel 2
                                    // has no settings yet and gets duty 50 and output off beside
                                    // its own 300.
                                    m.postDutySwitch(1, true, 70, 200);
                                    m.postDutyTime(1, 500);
                                    m.postDutyTime(2, 300);
                                },
                                LedBoardType,
                                {pulse(CommandKind::DutySwitch, 1, 70, 500, true),
                                 pulse(CommandKind::DutyTime, 1, 70, 500, true),
                                 pulse(CommandKind::DutyTime, 2, 50, 300, false)}},
                      OrderCase{"outputSwitchedOnAfterDutyTimeWaits_dutyTimeKeepsItOn",
                                [](CommandMailbox& m) {
                                    // The second switch post replaces the first in its place and
                                    // also turns the stored output state on. The period command
                                    // waiting behind it reads that state when taken; a copy made
                                    // at posting time would switch the output off again.
                                    m.postDutySwitch(1, false, 40, 100);
                                    m.postDutyTime(1, 250);
                                    m.postDutySwitch(1, true, 40, 250);
                                },
                                LedBoardType,
                                {pulse(CommandKind::DutySwitch, 1, 40, 250, true),
                                 pulse(CommandKind::DutyTime, 1, 40, 250, true)}},
                      OrderCase{"waitingAtALossAndPostedUntilReopen_areDropped",
                                [](CommandMailbox& m) {
                                    // One command waits at the loss, so closeForLoss reports 1
                                    // dropped.
                                    m.postSwitch(1, true);
                                    EXPECT_EQ(m.closeForLoss(), 1u);
                                    m.postValue(2, 30.0);
                                    // Replaces the 30 for the same channel, so the three posts
                                    // made while closed amount to two commands, and reopen reports
                                    // 2.
                                    m.postValue(2, 35.0);
                                    m.postSwitch(3, false);
                                    EXPECT_EQ(m.reopen(), 2u);
                                    // Posted after reopening, this is the one command left to
                                    // take.
                                    m.postValue(4, 45.0);
                                },
                                LedBoardType,
                                {plain(CommandKind::Value, 4, 45.0)}},
                      OrderCase{"pulseSettingPostedWhileLost_doesNotRideOnALaterOne",
                                [](CommandMailbox& m) {
                                    m.closeForLoss();
                                    // Posted while closed, so the duty of 80 is dropped along with
                                    // its command and not stored: the later period command carries
                                    // the starting duty of 50.
                                    m.postDuty(1, 80);
                                    m.reopen();
                                    m.postDutyTime(1, 300);
                                },
                                LedBoardType,
                                {pulse(CommandKind::DutyTime, 1, 50, 300, false)}}),
    testsupport::ParamName());

// Channel numbers start at 1, so zero stands for no channel, and posts for it must leave nothing
// behind. Both board types are tried, because each handles kinds that the other leaves waiting.
TEST(CommandMailbox, commandsForChannelZero_areNeverTaken)
{
    CommandMailbox mailbox;
    mailbox.postValue(0, 50.0);
    mailbox.postSwitch(0, true);
    mailbox.postDuty(0, 30);
    mailbox.postDutyTime(0, 100);
    mailbox.postDutySwitch(0, true, 30, 100);
    mailbox.postShutter(0, true);
    EXPECT_TRUE(takeAll(mailbox, LedBoardType).empty());
    EXPECT_TRUE(takeAll(mailbox, LaserBoardType).empty());
    EXPECT_FALSE(mailbox.holdsChannel(0, LedBoardType));
}

TEST(CommandMailbox, controlModeOnItsOwn_isTakenAtNextPass)
{
    CommandMailbox mailbox;
    mailbox.postControlMode(1);
    // Replaces the mode posted just before, so one command is expected, with mode 0.
    mailbox.postControlMode(0);
    // The mode belongs to the whole board: it carries channel 0 and the starting pulse settings,
    // and it is taken although commands for channel 0 are otherwise refused.
    Taken mode = plain(CommandKind::ControlMode, 0);
    EXPECT_EQ(takeAll(mailbox, LedBoardType), std::vector<Taken>{mode});
    EXPECT_TRUE(takeAll(mailbox, LedBoardType).empty());
}

TEST(CommandMailbox, takenCommands_areGoneAndReleaseTheChannel)
{
    CommandMailbox mailbox;
    mailbox.postSwitch(5, true);
    // A waiting command holds its channel and no other; taking it lets the channel go, as the
    // checks after takeAll show.
    EXPECT_TRUE(mailbox.holdsChannel(5, LedBoardType));
    EXPECT_FALSE(mailbox.holdsChannel(4, LedBoardType));
    takeAll(mailbox, LedBoardType);
    EXPECT_FALSE(mailbox.holdsChannel(5, LedBoardType));
    EXPECT_TRUE(takeAll(mailbox, LedBoardType).empty());
}

TEST(CommandMailbox, pulseSettingsOfAChannel_persistAfterTakeAndClear)
{
    CommandMailbox mailbox;
    mailbox.postDuty(3, 20);
    // Taking the command removes it from the queue but leaves the duty of 20 stored, so the period
    // command posted next goes out with 20 and 900.
    takeAll(mailbox, LedBoardType);
    mailbox.postDutyTime(3, 900);
    EXPECT_EQ(takeAll(mailbox, LedBoardType),
              std::vector<Taken>{pulse(CommandKind::DutyTime, 3, 20, 900, false)});

    mailbox.postSwitch(2, true);
    // The switch can be taken by both board types and the shutter just by the laser, so both
    // counts are checked after clearing.
    mailbox.postShutter(4, true);
    mailbox.clear();
    EXPECT_EQ(mailbox.countFor(LedBoardType), 0u);
    EXPECT_EQ(mailbox.countFor(LaserBoardType), 0u);
    // The period of 900 from before the clear is still there. Clearing drops waiting commands and
    // keeps settings, unlike posts made during a loss, whose settings are not kept.
    mailbox.postDuty(3, 30);
    EXPECT_EQ(takeAll(mailbox, LedBoardType),
              std::vector<Taken>{pulse(CommandKind::Duty, 3, 30, 900, false)});
}

// Which board type carries out which kind; the others stay waiting.
struct HandlingCase {
    // A kind marked false for a type must be left in the mailbox by it, not thrown away, so that
    // the other type can still take it.
    CommandKind kind;
    bool ledTakes;
    bool laserTakes;
};

void PrintTo(const HandlingCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.kind);
}

class CommandMailboxHandling : public ::testing::TestWithParam<HandlingCase> {
protected:
    // Makes the one post that produces the given kind; the on and off kinds come from the same
    // function with a different flag.
    static void post(CommandMailbox& mailbox, CommandKind kind)
    {
        const int channel = 2;
        switch (kind) {
        case CommandKind::Value:
            mailbox.postValue(channel, 12.5);
            break;
        case CommandKind::Open:
            mailbox.postSwitch(channel, true);
            break;
        case CommandKind::Close:
            mailbox.postSwitch(channel, false);
            break;
        case CommandKind::Duty:
            mailbox.postDuty(channel, 30);
            break;
        case CommandKind::DutyTime:
            mailbox.postDutyTime(channel, 100);
            break;
        case CommandKind::DutySwitch:
            mailbox.postDutySwitch(channel, true, 30, 100);
            break;
        case CommandKind::ControlMode:
            // Takes no channel, which is why the channel check in the test below leaves this kind
            // out.
            mailbox.postControlMode(1);
            break;
        case CommandKind::ShutterOpen:
            mailbox.postShutter(channel, true);
            break;
        case CommandKind::ShutterClose:
            mailbox.postShutter(channel, false);
            break;
        }
    }
};

// Runs each kind with both board types as the first taker. For ShutterOpen with the LED board
// first, the counts are 0 for the unknown type, 0 for LED and then 1 for laser; with the laser
// first they are 0, 1 and 0.
TEST_P(CommandMailboxHandling, unhandledKind_staysWaitingUntilABoardTypeTakesIt)
{
    const HandlingCase& c = GetParam();
    for (int first : {LedBoardType, LaserBoardType}) {
        const int second = first == LedBoardType ? LaserBoardType : LedBoardType;
        const bool firstTakes = first == LedBoardType ? c.ledTakes : c.laserTakes;
        const bool secondTakes = first == LedBoardType ? c.laserTakes : c.ledTakes;
        // A fresh mailbox for each order, since the first round leaves it empty or changed.
        CommandMailbox mailbox;
        post(mailbox, c.kind);
        // The control mode addresses the board, so it holds back no channel.
        EXPECT_EQ(mailbox.holdsChannel(2, first), firstTakes && c.kind != CommandKind::ControlMode);
        EXPECT_EQ(takeAll(mailbox, 7).size(), 0u) << "an unknown board type takes nothing";
        EXPECT_EQ(takeAll(mailbox, first).size(), firstTakes ? 1u : 0u);
        // The second type gets the command just when the first left it and the second handles it;
        // a kind both handle is gone after the first take.
        EXPECT_EQ(takeAll(mailbox, second).size(), !firstTakes && secondTakes ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CommandMailboxHandling,
                         ::testing::Values(HandlingCase{CommandKind::Value, true, true},
                                           HandlingCase{CommandKind::Open, true, true},
                                           HandlingCase{CommandKind::Close, true, true},
                                           HandlingCase{CommandKind::Duty, true, false},
                                           HandlingCase{CommandKind::DutyTime, true, false},
                                           HandlingCase{CommandKind::DutySwitch, true, false},
                                           HandlingCase{CommandKind::ControlMode, true, false},
                                           HandlingCase{CommandKind::ShutterOpen, false, true},
                                           HandlingCase{CommandKind::ShutterClose, false, true}),
                         testsupport::ParamName());

// Posts 16000 values in all while this thread takes. Intermediate values may be merged away, so
// what is required is that a channel's values never go backwards and that its last one arrives.
TEST(CommandMailbox, postingWhileTaking_everyChannelEndsWithItsLastValue)
{
    CommandMailbox mailbox;
    const int channels = 8;
    const int rounds = 2000;
    std::thread poster([&] {
        for (int round = 1; round <= rounds; ++round)
            for (int channel = 1; channel <= channels; ++channel)
                mailbox.postValue(channel, round);
    });
    // One entry more than there are channels, so that the channel number is the index; entry 0
    // stays unused.
    std::vector<double> lastValue(channels + 1, 0.0);
    // A failed ASSERT leaves this lambda and not the test, which is why it returns nothing.
    auto drain = [&] {
        while (const std::optional<HostCommand> c = mailbox.takeNext(LedBoardType)) {
            // Equal values are allowed by the check, smaller ones are not: a smaller one would
            // mean that an old value overtook a newer one.
            ASSERT_GE(c->value, lastValue[c->channel]) << "values of a channel go out in order";
            lastValue[c->channel] = c->value;
        }
    };
    // Channel 8 is posted last in each round, so once its 2000 has been taken the last values of
    // the other channels have been posted as well.
    while (lastValue[channels] < rounds)
        drain();
    // Joined before the final drain, so no post can follow it.
    poster.join();
    // Picks up whatever still waits, in case the loop ended with other channels' last values in
    // the mailbox.
    drain();
    for (int channel = 1; channel <= channels; ++channel)
        EXPECT_EQ(lastValue[channel], rounds) << "channel " << channel;
}

// Reading and judging one channel against the board simulator, through the
// real core, the real board modules and the serial module.
#include "ChannelReading.h"
#include "BoardFactory.h"
#include "CBaseBoard.h"
#include "CaseName.h"
#include "PrivateSimulators.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// One reading of one channel. The expected current, power and shutter are compared when the
// reading is a state; for failed or halted cases they are placeholders. The shutter is an empty
// optional where the board has none or does not report it.
struct ReadCase {
    const char* name;
    boardsim::BoardKind board;
    int channelCount;
    int channel;
    // Before the reading: what the board holds and how it answers.
    std::function<void(boardsim::BoardSimulator&, CBaseBoard&)> prepare;
    // Value of the halt flag that readChannel gets; it is set before the call and does not change
    // during it.
    bool halted;
    double current;
    bool powered;
    std::optional<bool> shutterOpen;
    // A part of what went wrong; null when every exchange went through.
    const char* failure;
    // A failed exchange still counts as a complete reading, with its failure text filled in. The
    // halted case is the one that ends incomplete, and it carries no failure.
    bool complete;
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

void channel2OnAt25Point5(boardsim::BoardSimulator& simulator, CBaseBoard&)
{
    // Sized from the current state so that replacing it keeps the simulator's channel count.
    boardsim::BoardState state(simulator.state().channels.size());
    state.channels[1].powered = true;
    state.channels[1].intensityTenths = 255;
    simulator.setState(state);
}

void nothing(boardsim::BoardSimulator&, CBaseBoard&)
{
}

// Wraps a fault as a prepare step, capturing it by value because the step runs long after this
// call returned.
std::function<void(boardsim::BoardSimulator&, CBaseBoard&)> fault(boardsim::Fault fault)
{
    return [fault](boardsim::BoardSimulator& simulator, CBaseBoard&) { simulator.setFault(fault); };
}

class ChannelReadingTest : public ::testing::TestWithParam<ReadCase> {
protected:
    // Belongs to the fixture and so outlives the board, which is a local of the test body.
    testsupport::PrivateSimulators m_simulators;
};

TEST_P(ChannelReadingTest, boardAnswers_giveTheChannelsReading)
{
    const ReadCase& c = GetParam();
    ASSERT_TRUE(m_simulators.isValid());
    boardsim::SimulatorOptions options;
    options.board = c.board;
    options.channelCount = c.channelCount;
    options.baudRate = 0;
    boardsim::BoardSimulator& simulator = m_simulators.start(options);
    const int type = c.board == boardsim::BoardKind::Led ? LedBoardType : LaserBoardType;
    std::unique_ptr<CBaseBoard> board = createBoard(type);
    ASSERT_TRUE(board->usartConnect(QString::fromStdString(simulator.linkPath())));
    // Runs after the connection is made, so a fault disturbs the reading under test and not the
    // connecting.
    c.prepare(simulator, *board);
    const std::atomic<bool> halt{c.halted};

    const ChannelReading reading = readChannel(*board, c.channel, *boardKind(type), halt);
    EXPECT_EQ(reading.complete, c.complete);
    // Checked both ways: an expected failure that is missing and an unexpected one both fail here,
    // which lets the text comparison below run just when both are present.
    EXPECT_EQ(reading.failure.has_value(), c.failure != nullptr);
    if (reading.failure && c.failure) {
        // A part is enough, since the rest of the text may vary; on a mismatch the whole text is
        // printed.
        EXPECT_NE(reading.failure->find(c.failure), std::string::npos) << *reading.failure;
    }
    if (reading.isState()) {
        EXPECT_EQ(reading.current, c.current);
        EXPECT_EQ(reading.powered, c.powered);
        EXPECT_EQ(reading.shutterOpen, c.shutterOpen);
    }
    // The fault is lifted before unloading, so whatever the unload still exchanges is not held up
    // by it.
    simulator.setFault(boardsim::Fault::None);
    board->unloadDevices();
}

using boardsim::BoardKind;
using boardsim::Fault;

// Each fault has its own wording, which tells how far an answer got: nothing usable, wrong bytes,
// a value without its end, or a line over the limit. Unprintable bytes are expected in escaped
// form, so the backslashes are doubled here and the message holds the text \x01, not the byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelReadingTest,
    ::testing::Values(ReadCase{"ledOnAt25Point5", BoardKind::Led, 4, 2, channel2OnAt25Point5, false,
                               25.5, true, std::nullopt, nullptr, true},
                      ReadCase{"ledOff", BoardKind::Led, 4, 1, nothing, false, 0, false,
                               std::nullopt, nullptr, true},
                      ReadCase{"laserShutterClosed", BoardKind::Laser, 4, 1, nothing, false, 0,
                               false, false, nullptr, true},
                      ReadCase{"laserShutterOpened", BoardKind::Laser, 4, 3,
                               [](boardsim::BoardSimulator&, CBaseBoard& board) {
                                   // Opened through the board itself and not by setting the
                                   // simulator's state, so the reading follows a real shutter
                                   // command.
                                   board.setShutterPower(3, true);
                               },
                               false, 0, false, true, nullptr, true},
                      // The board reports four shutters until one is set.
                      ReadCase{"laserChannel6ShutterUnknown", BoardKind::Laser, 8, 6, nothing,
                               false, 0, false, std::nullopt, nullptr, true},
                      ReadCase{"silentBoard", BoardKind::Led, 4, 1, fault(Fault::Silent), false, 0,
                               false, std::nullopt, "no complete answer to \"@AR01\"", true},
                      ReadCase{"garbage", BoardKind::Led, 4, 1, fault(Fault::Garbage), false, 0,
                               false, std::nullopt,
                               "unexpected answer \"\\x01\\xFE#?garbage\\x7F\" to \"@AR01\"", true},
                      ReadCase{"dropAck", BoardKind::Led, 4, 2, fault(Fault::DropAck), false, 0,
                               false, std::nullopt, "incomplete answer \"@0000\" to \"@AR02\"",
                               true},
                      ReadCase{"laserHalfLine", BoardKind::Laser, 4, 1, fault(Fault::HalfLine),
                               false, 0, false, std::nullopt, "no complete answer within", true},
                      ReadCase{"overlongLine", BoardKind::Led, 4, 1, fault(Fault::OverlongLine),
                               false, 0, false, std::nullopt, "longer than 1023 characters", true},
                      ReadCase{"haltedMeanwhile", BoardKind::Led, 4, 1, nothing, true, 0, false,
                               std::nullopt, nullptr, false}),
    testsupport::ParamName());

} // namespace

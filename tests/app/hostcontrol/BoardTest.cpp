// The board objects against the board simulator, through the real core, the
// real board modules and the real serial-port module on a pseudo-terminal.
#include "BoardFactory.h"
#include "CBaseBoard.h"
#include "CaseName.h"
#include "QtMessageCapture.h"

#include "BoardSimulator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Holds one simulator and one connected board. Members are destroyed in reverse order, so the
// board goes first, then the simulator it talks to, then the folder with the port link.
class BoardTest : public ::testing::Test {
protected:
    // An ASSERT in here leaves this helper but not the test that called it; the test would go on
    // with whatever was set up so far.
    void startBoard(boardsim::BoardKind kind, int channelCount)
    {
        ASSERT_TRUE(m_portFolder.isValid());
        boardsim::SimulatorOptions options;
        options.board = kind;
        options.channelCount = channelCount;
        options.baudRate = 0;
        options.portFolder = m_portFolder.path().toStdString();
        m_simulator = std::make_unique<boardsim::BoardSimulator>(options);
        m_board = createBoard(kind == boardsim::BoardKind::Led ? LedBoardType : LaserBoardType);
        ASSERT_TRUE(m_board->usartConnect(portPath()));
        // Connecting may exchange lines with the board, so the log is emptied and later checks see
        // just their own traffic.
        m_simulator->clearRequests();
    }

    QString portPath() const { return QString::fromStdString(m_simulator->linkPath()); }

    // The request lines that one operation sends.
    Lines linesOf(const std::function<void()>& operation)
    {
        // Clearing first makes the result independent of earlier operations in the same test.
        m_simulator->clearRequests();
        operation();
        return m_simulator->requests().lines();
    }

    QTemporaryDir m_portFolder;
    std::unique_ptr<boardsim::BoardSimulator> m_simulator;
    std::unique_ptr<CBaseBoard> m_board;
};

} // namespace

// The factory answers an unknown type with a null pointer, on both sides of the valid range, so a
// caller has to check before use.
TEST(BoardFactory, typesBeyondTheTwoBoards_giveNoBoard)
{
    EXPECT_NE(createBoard(LedBoardType), nullptr);
    EXPECT_NE(createBoard(LaserBoardType), nullptr);
    EXPECT_EQ(createBoard(2), nullptr);
    EXPECT_EQ(createBoard(-1), nullptr);
}

TEST_F(BoardTest, connectedLedBoard_reportsItsChannelCount)
{
    startBoard(boardsim::BoardKind::Led, 4);
    // readType gives the number of channels and not the LED or laser type: a four-channel
    // simulator yields 4.
    EXPECT_EQ(m_board->readType(), 4);
}

TEST_F(BoardTest, channelOperations_reachTheChosenChannel)
{
    startBoard(boardsim::BoardKind::Led, 4);
    // The channel goes out as two digits and the state as T or F, so opening channel 3 gives
    // "@AE03T".
    EXPECT_EQ(linesOf([&] { EXPECT_TRUE(m_board->lightOpen(3)); }), Lines{"@AE03T"});
    EXPECT_EQ(linesOf([&] { EXPECT_TRUE(m_board->closeChannel(2)); }), Lines{"@AE02F"});
    // The board takes tenths of a percent: 12.5 arrives whole.
    EXPECT_EQ(linesOf([&] { EXPECT_TRUE(m_board->setChanelCurrentValue(4, 12.5)); }),
              Lines{"@AW040125"});
    // Reading back goes to the simulator, which kept the value sent as 0125 tenths, so 12.5
    // returns without rounding.
    EXPECT_EQ(m_board->getChanelCurrentValue(4), 12.5);
    EXPECT_EQ(m_board->readSwitchState(3), true);
    EXPECT_EQ(m_board->readSwitchState(2), false);
}

// One pulse-width call with its expected return value and request lines. A refused call expects
// false and no lines, which shows that the range check comes before any traffic. Switching an
// output on takes three lines in a fixed order: for channel 3 with duty 40 and period 200 these
// are "@AP030200", "@AD030040" and "@AI03T", so the output starts with its settings in place.
// Switching it off sends "@AI03F" alone.
struct PulseCase {
    const char* name;
    std::function<bool(CBaseBoard&)> operation;
    bool result;
    Lines lines;
};

void PrintTo(const PulseCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

// Combines the shared board setup with parameters; TestWithParam would bring in a second Test
// base, so the parameter interface is used instead.
class LedPulseTest : public BoardTest, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(LedPulseTest, pulseWidthOperation_sendsExactlyItsLines)
{
    startBoard(boardsim::BoardKind::Led, 4);
    const PulseCase& c = GetParam();
    // Starts as the opposite of the expected value, so the check fails if the operation never ran.
    bool result = !c.result;
    EXPECT_EQ(linesOf([&] { result = c.operation(*m_board); }), c.lines);
    EXPECT_EQ(result, c.result);
}

// The board type is never read here, so the duty goes out in whole percent.
INSTANTIATE_TEST_SUITE_P(
    Cases, LedPulseTest,
    ::testing::Values(
        PulseCase{
            "dutyAbove100", [](CBaseBoard& b) { return b.setChannelDuty(1, 101); }, false, {}},
        PulseCase{"dutyNegative", [](CBaseBoard& b) { return b.setChannelDuty(1, -1); }, false, {}},
        PulseCase{
            "duty100", [](CBaseBoard& b) { return b.setChannelDuty(2, 100); }, true, {"@AD020100"}},
        PulseCase{"periodAbove10000",
                  [](CBaseBoard& b) { return b.setChannelDutyPeriod(1, 10001); },
                  false,
                  {}},
        PulseCase{"periodNegative",
                  [](CBaseBoard& b) { return b.setChannelDutyPeriod(1, -5); },
                  false,
                  {}},
        PulseCase{"period10000",
                  [](CBaseBoard& b) { return b.setChannelDutyPeriod(2, 10000); },
                  true,
                  {"@AP0210000"}},
        PulseCase{"outputOff",
                  [](CBaseBoard& b) { return b.setDutyEnable(3, false, 40, 200); },
                  true,
                  {"@AI03F"}},
        PulseCase{"outputOn",
                  [](CBaseBoard& b) { return b.setDutyEnable(3, true, 40, 200); },
                  true,
                  {"@AP030200", "@AD030040", "@AI03T"}},
        PulseCase{"controlMode", [](CBaseBoard& b) { return b.setContolMode(1); }, true, {"@AM1"}}),
    testsupport::ParamName());

TEST_F(BoardTest, laserBoard_refusesPulseWidthAndControlModeWithoutTraffic)
{
    startBoard(boardsim::BoardKind::Laser, 4);
    // All four refusals share one recording, so a single stray line from one of them fails the
    // test. The arguments are within the ranges the LED board accepts, which leaves the board kind
    // as the reason for the refusal.
    const Lines lines = linesOf([&] {
        EXPECT_FALSE(m_board->setChannelDuty(1, 50));
        EXPECT_FALSE(m_board->setChannelDutyPeriod(1, 100));
        EXPECT_FALSE(m_board->setDutyEnable(1, true, 50, 100));
        EXPECT_FALSE(m_board->setContolMode(1));
    });
    EXPECT_TRUE(lines.empty());
}

TEST_F(BoardTest, laserShutterOpened_readsBackOnlyOnItsChannel)
{
    startBoard(boardsim::BoardKind::Laser, 4);
    // Setting a shutter is followed by a state query, "@Ab", so two lines are expected. The extra
    // parentheses keep the comma between them from splitting the macro's arguments.
    EXPECT_EQ(linesOf([&] { EXPECT_TRUE(m_board->setShutterPower(2, true)); }),
              (Lines{"@AB02T", "@Ab"}));
    EXPECT_EQ(m_board->readShutterState(2), true);
    EXPECT_EQ(m_board->readShutterState(1), false);
}

TEST_F(BoardTest, ledBoardHasNoShutter_shutterOperationsFail)
{
    startBoard(boardsim::BoardKind::Led, 4);
    // Capturing starts after the connection is up, so messages from the setup are not counted.
    QtMessageCapture log;
    EXPECT_FALSE(m_board->setShutterPower(1, true));
    // An empty optional means the state could not be read, which is different from false, a
    // shutter known to be closed.
    EXPECT_EQ(m_board->readShutterState(1), std::nullopt);
    EXPECT_EQ(log.countStartingWith("CBaseBoard::setShutterPower exec failed for: "), 1);
}

TEST_F(BoardTest, portHungUp_switchReadFailsAsBrokenAndCurrentReadsZero)
{
    startBoard(boardsim::BoardKind::Led, 4);
    m_simulator->hangUp();
    QtMessageCapture log;
    // This getter has no way to report failure in its result: a broken read gives 0.0, the same as
    // a channel set to zero, and just the log tells them apart. readSwitchState returns an empty
    // optional instead.
    EXPECT_EQ(m_board->getChanelCurrentValue(1), 0.0);
    EXPECT_EQ(m_board->readSwitchState(1), std::nullopt);
    EXPECT_TRUE(log.containsPart("CBaseBoard::getChanelCurrentValue"));
    EXPECT_EQ(log.countStartingWith("CBaseBoard::readSwitchState exec failed for: "), 1);
}

TEST_F(BoardTest, unloadedDevices_channelSelectionFailsTheRead)
{
    startBoard(boardsim::BoardKind::Led, 4);
    QtMessageCapture log;
    EXPECT_TRUE(m_board->unloadDevices());
    EXPECT_EQ(log.count("unload SerialDevice success!"), 1);
    // With the devices gone the channel cannot be selected, so the read fails before a switch
    // state can be had. The same holds for the write below, and readType falls back to 0.
    EXPECT_EQ(m_board->readSwitchState(1), std::nullopt);
    EXPECT_EQ(log.countStartingWith("CBaseBoard::readSwitchState exec failed for: "), 1);
    EXPECT_FALSE(m_board->lightOpen(1));
    EXPECT_EQ(m_board->readType(), 0);
    EXPECT_EQ(log.countStartingWith("CBaseBoard::readType exec failed for: "), 1);
}

TEST_F(BoardTest, portThatCannotOpen_failsAndLeavesTheCoreEmpty)
{
    startBoard(boardsim::BoardKind::Led, 4);
    // A second board of the same type is made while the first is still connected, so the failure
    // here has to leave nothing behind that blocks a later attempt.
    std::unique_ptr<CBaseBoard> board = createBoard(LedBoardType);
    QtMessageCapture log;
    // The folder exists but the entry does not, so opening the port is what fails.
    EXPECT_FALSE(board->usartConnect(m_portFolder.path() + "/no-such-port"));
    EXPECT_TRUE(log.containsPart("SerialPort_Led4Channel"));
    // Both labels are free again: the same board connects to a live port.
    m_board.reset();
    EXPECT_TRUE(board->usartConnect(portPath()));
}

TEST_F(BoardTest, reconnectOnSameBoard_afterUnloadSucceeds)
{
    startBoard(boardsim::BoardKind::Laser, 2);
    // Unloading has to succeed first, because the second connect on this object loads the devices
    // anew; the channel count read afterwards proves that the new link works.
    ASSERT_TRUE(m_board->unloadDevices());
    EXPECT_TRUE(m_board->usartConnect(portPath()));
    EXPECT_EQ(m_board->readType(), 2);
}

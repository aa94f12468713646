// The core drives a board module through the serial-port module to the
// board simulator, as the program does on connect.
#include "BoardSimulator.h"
#include "CZRCore.h"
#include "CaseName.h"
#include "SimulatorPrinting.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using boardsim::BoardKind;
using boardsim::BoardSimulator;
using boardsim::Fault;
using Clock = std::chrono::steady_clock;

namespace {

// The name under which the port is loaded. The board module gets it as its Port property, so both
// uses must match.
constexpr const char* PortLabel = "SerialPort_Led4Channel";
// Chosen well under the 10 s answer timeout of the hang-up test, yet wide enough for a slow
// machine.
constexpr auto FarBelowLongTimeout = 5s;

// Which simulated board to run, and the label and module name to load its driver under.
struct BoardModule {
    BoardKind kind;
    const char* label;
    const char* module;
};

constexpr BoardModule LedModule{BoardKind::Led, "LedControlDevice", "ZEVErive"};
constexpr BoardModule LaserModule{BoardKind::Laser, "DarovAzovavaDevice", "DarovAzovava"};

// Joins a simulated board and a core, and connects them before each test body starts. Tests write
// and read properties on the core's side and check requests and state on the board's side.
class ConnectedBoardTest : public testing::Test {
protected:
    explicit ConnectedBoardTest(const BoardModule& board)
        : m_module(board),
          m_board(simulatorOptions(board.kind))
    {
    }

    // Called while m_board is being initialised, so it may use only members declared before that
    // one, here m_folder.
    boardsim::SimulatorOptions simulatorOptions(BoardKind kind) const
    {
        boardsim::SimulatorOptions options;
        options.board = kind;
        options.portFolder = m_folder.ports();
        return options;
    }

    void SetUp() override { connect(); }
    // As the program does before it lets a core go: the boards never report
    // ready, so a core destroyed with them loaded waits out its timeout.
    void TearDown() override { m_core.unloadAllDevices(); }

    // The port is configured and initialised before the board module is given its label, since
    // initialising the board already sends the handshake through it. A test can call this again
    // after unloading the devices.
    void connect()
    {
        m_core.loadDevice(PortLabel, "ComLinkAdapter", m_board.linkPath().c_str());
        m_core.setProperty(PortLabel, "StopBits", "1");
        m_core.setProperty(PortLabel, "BaudRate", "115200");
        m_core.setProperty(PortLabel, "DataBits", "8");
        m_core.setProperty(PortLabel, "Parity", "None");
        m_core.initializeDevice(PortLabel);
        m_core.loadDevice(m_module.label, m_module.module, m_module.module);
        m_core.setProperty(m_module.label, "Port", PortLabel);
        m_core.initializeDevice(m_module.label);
    }

    void write(const char* property, int value)
    {
        m_core.setProperty(m_module.label, property, value);
    }
    std::string read(const char* property) { return m_core.getProperty(m_module.label, property); }

    // The requests after the handshake.
    std::vector<std::string> requestsAfterHandshake() const
    {
        std::vector<std::string> lines = m_board.requests().lines();
        EXPECT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "@ ");
        lines.erase(lines.begin());
        return lines;
    }

    // The order of these members matters: the folder must exist before the board puts its link
    // there. Destruction runs backwards, so the core goes before the board it talks to, and the
    // folder goes last.
    const BoardModule m_module;
    TempFolder m_folder;
    BoardSimulator m_board;
    CZRCore m_core;
};

class LedEndToEndTest : public ConnectedBoardTest {
protected:
    LedEndToEndTest() : ConnectedBoardTest(LedModule) {}
};

class LaserEndToEndTest : public ConnectedBoardTest {
protected:
    LaserEndToEndTest() : ConnectedBoardTest(LaserModule) {}
};

struct PropertyWrite {
    const char* property;
    int value;
    const char* request;
};

// Connecting must not query or change the board, so the handshake is the whole log.
TEST_F(LedEndToEndTest, connect_sendsOnlyTheHandshake)
{
    EXPECT_EQ(m_board.requests().lines(), std::vector<std::string>{"@ "});
    EXPECT_EQ(m_core.getProperty(PortLabel, "BaudRate"), "115200");
}

TEST_F(LedEndToEndTest, channelWrites_reachTheBoardByteForByte)
{
    // Selecting a channel sends nothing, as the expected list below shows; it only decides the
    // number in later requests.
    write("chnID", 3);
    // Values are scaled and padded for the wire: a current of 25 becomes 0250 in tenths, so
    // channel 3 gets @AW030250. Duty takes four digits and the period five.
    const PropertyWrite writes[] = {
        {"current", 25, "@AW030250"},     {"switch", 1, "@AE03T"},
        {"outputDuty", 50, "@AD030050"},  {"outputPeriod", 10000, "@AP0310000"},
        {"outputEnable", 1, "@AI03T"},    {"controlMode", 1, "@AM1"},
        {"allChannelPower", 0, "@AEFFF"},
    };
    std::vector<std::string> expected;
    for (const PropertyWrite& w : writes) {
        write(w.property, w.value);
        expected.push_back(w.request);
    }
    EXPECT_EQ(requestsAfterHandshake(), expected);

    const boardsim::ChannelState channel = m_board.state().channels[2];
    EXPECT_EQ(channel.intensityTenths, 250);
    // The channel was switched on by @AE03T, but the last write turned all channels off.
    EXPECT_FALSE(channel.powered);
    EXPECT_EQ(channel.duty, 50);
    EXPECT_EQ(channel.period, 10000);
    EXPECT_TRUE(channel.outputEnabled);
    EXPECT_EQ(m_board.state().controlMode, 1);
}

TEST_F(LedEndToEndTest, channelReads_giveTheBoardsState)
{
    write("chnID", 2);
    write("current", 80);
    write("switch", 1);
    // Drops the handshake and the setup writes, so that the log shows just the queries.
    m_board.clearRequests();
    EXPECT_EQ(read("current"), "80.000000");
    EXPECT_EQ(read("switch"), "1");
    EXPECT_EQ(read("type"), "8");
    // Each read asks the board again instead of returning the value last written. The switch query
    // @AB names no channel, so the driver has to pick channel 2 out of the answer.
    EXPECT_EQ(m_board.requests().lines(), (std::vector<std::string>{"@AR02", "@AB", "@AV"}));
}

TEST_F(LedEndToEndTest, ackBeforeData_isReadTheSame)
{
    m_board.setDataLineOrder(boardsim::DataLineOrder::AckFirst);
    write("chnID", 1);
    write("current", 45);
    EXPECT_EQ(read("current"), "45.000000");
}

TEST_F(LedEndToEndTest, hungUpBoard_failsInMillisecondsNotTimeouts)
{
    // Made longer than the limit checked below, so that even one of the two calls waiting out its
    // timeout would fail the test.
    m_core.setProperty(PortLabel, "AnswerTimeout", "10000");
    write("chnID", 1);
    m_board.hangUp();
    const auto start = Clock::now();
    EXPECT_THROW(write("switch", 1), CZRError);
    EXPECT_THROW(read("current"), CZRError);
    EXPECT_LT(Clock::now() - start, FarBelowLongTimeout);
}

TEST_F(LedEndToEndTest, boardBackOnSameLink_reconnects)
{
    // The old devices still hold the terminal that hung up. They are unloaded before connecting,
    // which also frees their labels for loading again.
    m_board.hangUp();
    m_board.comeBack();
    m_core.unloadAllDevices();
    // Removes the first connection's requests, because requestsAfterHandshake() expects the log to
    // begin with a handshake.
    m_board.clearRequests();
    connect();
    // The reloaded module starts afresh, so the channel has to be selected again.
    write("chnID", 4);
    write("switch", 1);
    EXPECT_EQ(requestsAfterHandshake(), std::vector<std::string>{"@AE04T"});
    EXPECT_TRUE(m_board.state().channels[3].powered);
}

TEST_F(LedEndToEndTest, silence_costsOneAnswerTimeoutPerExchange)
{
    m_core.setProperty(PortLabel, "AnswerTimeout", "200");
    write("chnID", 1);
    m_board.setFault(Fault::Silent);
    const auto commandStart = Clock::now();
    EXPECT_THROW(write("switch", 1), CZRError);
    const auto commandTime = Clock::now() - commandStart;
    // The lower bound shows that the timeout was really waited for; the upper one leaves 5 s for
    // scheduling delays.
    EXPECT_GE(commandTime, 200ms);
    EXPECT_LT(commandTime, 200ms + FarBelowLongTimeout);

    // A query whose first line never comes does not wait for its second.
    const auto queryStart = Clock::now();
    EXPECT_THROW(read("current"), CZRError);
    const auto queryTime = Clock::now() - queryStart;
    EXPECT_GE(queryTime, 200ms);
    EXPECT_LT(queryTime, 200ms + FarBelowLongTimeout);
}

// Runs the same recovery check for each fault that spoils an answer; silence has its own test
// because its timing matters.
class LedFaultTest : public LedEndToEndTest, public testing::WithParamInterface<Fault> {};

TEST_P(LedFaultTest, misbehavingBoard_failsOneExchangeAndNextWorks)
{
    // Far beyond the 178 ms an overlong line takes on the wire, so that a
    // slow machine still sees all of it within the exchange it spoils.
    m_core.setProperty(PortLabel, "AnswerTimeout", "2000");
    write("chnID", 5);
    m_board.setFault(GetParam());
    // DropAck and HalfLine send no complete line for a command, so this call lasts the full 2 s.
    EXPECT_THROW(write("switch", 1), CZRError);
    m_board.setFault(Fault::None);
    write("switch", 0);
    write("current", 33);
    // Exact values here show that nothing from the spoiled exchange was taken for a later answer.
    // Channel 5 is channels[4], and 33 is stored as 330.
    EXPECT_EQ(read("current"), "33.000000");
    EXPECT_EQ(m_board.state().channels[4].intensityTenths, 330);
}

INSTANTIATE_TEST_SUITE_P(Faults, LedFaultTest,
                         testing::Values(Fault::Garbage, Fault::OverlongLine, Fault::HalfLine,
                                         Fault::DropAck),
                         testsupport::ParamName());

// The laser board uses @AB for its shutter, where the LED board asks for power with it. The
// expected list has @Ab between the shutter and power commands and none among the closing reads,
// so reading the shutter at the end sends no query of its own.
TEST_F(LaserEndToEndTest, shutterAndPower_reachTheBoardAndReadBack)
{
    write("chnID", 2);
    write("shutter", 1);
    write("switch", 1);
    write("current", 80);
    write("allChannelPower", 0);
    EXPECT_EQ(read("shutter"), "1");
    EXPECT_EQ(read("switch"), "0");
    EXPECT_EQ(read("current"), "80.000000");
    EXPECT_EQ(requestsAfterHandshake(),
              (std::vector<std::string>{"@AB02T", "@Ab", "@AE02T", "@AW020800", "@AE-1F", "@Ae",
                                        "@AR02"}));
    const boardsim::ChannelState channel = m_board.state().channels[1];
    EXPECT_TRUE(channel.shutterOpen);
    // Turning all channels off cuts the power but leaves the shutter open and the intensity set.
    EXPECT_FALSE(channel.powered);
    EXPECT_EQ(channel.intensityTenths, 800);
}

} // namespace

#include "BoardSimulator.h"
#include "CaseName.h"
#include "PortClient.h"
#include "SimulatorPrinting.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <type_traits>
#include <unistd.h>

using namespace std::chrono_literals;
using boardsim::BoardKind;
using boardsim::BoardSimulator;
using boardsim::DataLineOrder;
using boardsim::Fault;
using boardsim::SimulatorOptions;
using Clock = std::chrono::steady_clock;

namespace {

// Generous: a loaded CI machine may stall a thread for a long time.
constexpr auto AnswerWait = 3000ms;

class SimulatorTest : public testing::Test {
protected:
    // The options point into the test's own folder and leave the rest at their defaults. Tests
    // that need more, such as a slower line, change the returned copy before building the board.
    SimulatorOptions options(BoardKind board = BoardKind::Led) const
    {
        SimulatorOptions result;
        result.board = board;
        result.portFolder = m_folder.ports();
        return result;
    }

    // As a fixture member it outlives the boards, which are locals of the test body, so they can
    // still withdraw their links from an existing folder.
    TempFolder m_folder;
};

// The request is logged with its trailing space but without the line feed that send() adds. The
// time stamp is bracketed by two readings of the same steady clock, so the check needs no
// tolerance.
TEST_F(SimulatorTest, handshakeThroughLink_answersOkAndIsLogged)
{
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    ASSERT_TRUE(client.isOpen());
    const auto before = Clock::now();
    client.send("@ ");
    EXPECT_EQ(client.receiveLines(1, AnswerWait), "@OK\n");
    const auto entries = board.requests().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].line, "@ ");
    EXPECT_FALSE(entries[0].overlong);
    EXPECT_GE(entries[0].receivedAt, before);
    EXPECT_LE(entries[0].receivedAt, Clock::now());
}

TEST_F(SimulatorTest, defaultOptions_giveEightChannelLedBoardNamedLedSim)
{
    BoardSimulator board(options());
    EXPECT_EQ(board.linkPath(), m_folder.ports() + "/led-sim");
    // The link must lead to the pseudo-terminal the board really serves, not merely exist.
    EXPECT_EQ(std::filesystem::read_symlink(board.linkPath()).string(), board.ptyPath());
    PortClient client(board.linkPath());
    client.send("@AV");
    EXPECT_EQ(client.receiveLines(2, AnswerWait), "@08\n@OK\n");
}

// Channel 01 is set to 0500 first, so that the data line can be told from an untouched channel's
// 0000. The order is then switched with the client still connected.
TEST_F(SimulatorTest, dataLineOrder_isSwitchableAtRunTime)
{
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    client.send("@AW010500");
    // The acknowledgement has to be read away here, or it would lead the next answer and break the
    // exact comparison.
    client.receiveLines(1, AnswerWait);
    client.send("@AR01");
    EXPECT_EQ(client.receiveLines(2, AnswerWait), "@0500\n@OK\n");
    board.setDataLineOrder(DataLineOrder::AckFirst);
    client.send("@AR01");
    EXPECT_EQ(client.receiveLines(2, AnswerWait), "@OK\n@0500\n");
}

// Requests count channels from 01 while the state's array starts at 0, so channel 02 is
// channels[1]. The value 0800 is held in tenths, as 800.
TEST_F(SimulatorTest, requests_changeTheStateTestsRead)
{
    BoardSimulator board(options(BoardKind::Laser));
    PortClient client(board.linkPath());
    for (const char* request : {"@AE02T", "@AB02T", "@AW020800"}) {
        client.send(request);
        EXPECT_EQ(client.receiveLines(1, AnswerWait), "@OK\n") << request;
    }
    const boardsim::BoardState state = board.state();
    EXPECT_TRUE(state.channels[1].powered);
    EXPECT_TRUE(state.channels[1].shutterOpen);
    EXPECT_EQ(state.channels[1].intensityTenths, 800);
}

// Tests wait for a request in the log and then read the state it set.
TEST_F(SimulatorTest, loggedRequest_isAlreadyInTheState)
{
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    for (int i = 1; i <= 1000; ++i) {
        const bool on = i % 2 == 1;
        client.send(on ? "@AE01T" : "@AE01F");
        ASSERT_TRUE(board.requests().waitForSize(std::size_t(i), AnswerWait));
        ASSERT_EQ(board.state().channels[0].powered, on) << "request " << i;
        client.receiveLines(1, AnswerWait);
    }
}

// The prefix includes the channel number, so @AW010500 is refused while @AW020500 and @AE01T pass.
// Channel 1 must still read 0 afterwards, which shows that a refused write is not carried out
// behind the error answer.
TEST_F(SimulatorTest, refusedPrefix_answersErrLeavesTheStateAndCanBeLifted)
{
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    board.refuseRequestsStartingWith("@AW01");
    const std::pair<const char*, const char*> exchanges[] = {
        {"@AW010500", "@ERR\n"}, {"@AW020500", "@OK\n"}, {"@AE01T", "@OK\n"}};
    for (const auto& [request, answer] : exchanges) {
        client.send(request);
        EXPECT_EQ(client.receiveLines(1, AnswerWait), answer) << request;
    }
    EXPECT_EQ(board.state().channels[0].intensityTenths, 0);
    EXPECT_EQ(board.state().channels[1].intensityTenths, 500);
    // This call replaces the earlier prefix, and the very write that was refused before now goes
    // through.
    board.refuseRequestsStartingWith("");
    client.send("@AW010500");
    EXPECT_EQ(client.receiveLines(1, AnswerWait), "@OK\n");
    EXPECT_EQ(board.state().channels[0].intensityTenths, 500);
}

TEST_F(SimulatorTest, switchOffByHand_turnsTheChannelOffWithoutARequest)
{
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    client.send("@AE03T");
    ASSERT_EQ(client.receiveLines(1, AnswerWait), "@OK\n");
    // Changes the board from the test's side, as a person at the device would. Channel 99 does not
    // exist on an eight-channel board and must be ignored without disturbing the others.
    board.switchOffByHand(3);
    board.switchOffByHand(99);
    EXPECT_FALSE(board.state().channels[2].powered);
    client.send("@AB");
    EXPECT_EQ(client.receiveLines(2, AnswerWait), "@00000000\n@OK\n");
    // Only @AE03T and @AB were sent. A third entry would mean that switching by hand had been
    // logged as a request.
    EXPECT_EQ(board.requests().lines().size(), 2u);
}

// One fault, the request sent under it and the exact bytes that should come back.
struct FaultCase {
    Fault fault;
    const char* request;
    std::string expected;
    int lines; // line feeds to wait for; 0: wait a while and expect exactly `expected`
};

// GoogleTest finds this overload through the parameter's namespace. The request is part of the
// text because DropAck occurs in two cases, which the fault alone would not tell apart.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.fault, c.request);
}

class FaultTest : public SimulatorTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, faultSwitchedOn_shapesTheAnswerAndLaterOffRestoresIt)
{
    const FaultCase& c = GetParam();
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    board.setFault(c.fault);
    client.send(c.request);
    // With lines at 0 the client asks for one line feed but gives up after 300 ms. HalfLine, for
    // instance, delivers @00 without a line feed, so that case has to end by timeout.
    EXPECT_EQ(client.receiveLines(c.lines == 0 ? 1 : c.lines, c.lines == 0 ? 300ms : AnswerWait),
              c.expected);
    // The fault affects the answer only; the request must still have been received and logged
    // unchanged.
    EXPECT_EQ(board.requests().lines().back(), c.request);

    // The handshake answer is compared exactly, so bytes left over from the faulty answer would
    // also fail this part.
    board.setFault(Fault::None);
    client.send("@ ");
    EXPECT_EQ(client.receiveLines(1, AnswerWait), "@OK\n");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(FaultCase{Fault::Silent, "@AR01", "", 0},
                    FaultCase{Fault::Garbage, "@ ", "\x01\xfe#?garbage\x7f\n", 1},
                    FaultCase{Fault::DropAck, "@AR01", "@0000\n", 0},
                    FaultCase{Fault::DropAck, "@AE01T", "", 0},
                    FaultCase{Fault::HalfLine, "@AR01", "@00", 0},
                    FaultCase{Fault::OverlongLine, "@ ",
                              std::string(boardsim::OverlongLineLength, '#') + "\n", 1}),
    testsupport::ParamName());

TEST_F(SimulatorTest, answerDelay_holdsBackTheAnswer)
{
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    // Only a lower bound is checked below, since a busy machine can add any amount to the delay.
    board.setAnswerDelayMs(300);
    const auto sent = Clock::now();
    client.send("@ ");
    EXPECT_EQ(client.receiveLines(1, AnswerWait), "@OK\n");
    EXPECT_GE(Clock::now() - sent, 300ms);
}

TEST_F(SimulatorTest, slowLine_takesAtLeastTheWireTime)
{
    SimulatorOptions slow = options();
    // At ten bits on the wire for a byte, 1200 baud gives 120 bytes a second. The check uses 8 ms
    // instead of 8.3, so 16 bytes must take at least 128 ms, a little under the true 133 ms.
    slow.baudRate = 1200; // 8.3 ms a byte
    BoardSimulator board(slow);
    PortClient client(board.linkPath());
    const auto sent = Clock::now();
    client.send("@AR01");
    EXPECT_EQ(client.receiveLines(2, AnswerWait), "@0000\n@OK\n");
    // 6 bytes in, 10 bytes out; a lower bound only, never an upper one.
    EXPECT_GE(Clock::now() - sent, 16 * 8ms);
}

// The 1500 bytes get no answer at all, so the first line received belongs to the handshake behind
// them. The log keeps an entry for the long request, marked overlong, and the handshake follows as
// a separate entry.
TEST_F(SimulatorTest, overlongRequest_isLoggedAndIgnored)
{
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    client.send(std::string(1500, 'A'));
    client.send("@ ");
    EXPECT_EQ(client.receiveLines(1, AnswerWait), "@OK\n");
    const auto entries = board.requests().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].overlong);
    EXPECT_EQ(entries[1].line, "@ ");
}

TEST_F(SimulatorTest, hangUp_givesClientHangUpAndWithdrawsLink)
{
    BoardSimulator board(options());
    PortClient client(board.linkPath());
    board.hangUp();
    const PortClient::HangUp seen = client.probeHangUp();
    EXPECT_TRUE(seen.pollHangUp);
    // Reading from a terminal whose other end has closed may report either EIO or end of file, so
    // both are accepted.
    EXPECT_TRUE(seen.readErrno == EIO || seen.readErrno == 0) << seen.readErrno;
    // symlink_status looks at the link itself. Following it would report a dangling link as
    // missing and hide that it had been left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(board.linkPath())));
    EXPECT_EQ(board.ptyPath(), "");
}

TEST_F(SimulatorTest, comeBack_answersOnSameLinkWithStateKept)
{
    BoardSimulator board(options());
    {
        // This client is closed before the board hangs up; the second one opens the link afresh,
        // as a reconnecting program would.
        PortClient client(board.linkPath());
        client.send("@AW040333");
        ASSERT_EQ(client.receiveLines(1, AnswerWait), "@OK\n");
    }
    board.hangUp();
    board.comeBack();
    // The link path stays the same, but the terminal behind it may be a new one, so the link is
    // checked against the current ptyPath().
    EXPECT_EQ(std::filesystem::read_symlink(board.linkPath()).string(), board.ptyPath());
    PortClient client(board.linkPath());
    client.send("@AR04");
    EXPECT_EQ(client.receiveLines(2, AnswerWait), "@0333\n@OK\n");
}

// The callback knows the simulator's address before the simulator exists, so
// nothing but the simulator itself orders its construction before the call.
TEST_F(SimulatorTest, requestCallback_mayCallTheSimulatorItBelongsTo)
{
    // Raw storage gives the board a fixed address before it is constructed, which lets the
    // callback capture the pointer. Nothing may be called through it until the placement new
    // below.
    std::aligned_storage_t<sizeof(BoardSimulator), alignof(BoardSimulator)> storage;
    auto* board = reinterpret_cast<BoardSimulator*>(&storage);
    SimulatorOptions garbageAfterSave = options();
    // The callback sets the fault while the request is being handled, and the answer to that same
    // request must already be garbage. So it runs before the answer is formed, and the simulator
    // must not hold a lock that setFault() needs.
    garbageAfterSave.onRequest = [board](const boardsim::LoggedRequest& request) {
        if (request.line == "@AS")
            board->setFault(Fault::Garbage);
    };
    new (board) BoardSimulator(garbageAfterSave);
    {
        PortClient client(board->linkPath());
        client.send("@AS");
        EXPECT_EQ(client.receiveLines(1, AnswerWait), "\x01\xfe#?garbage\x7f\n");
    }
    // Storage does not destroy what was built in it, so the destructor is called by hand, after
    // the client's scope has closed its port.
    board->~BoardSimulator();
}

TEST_F(SimulatorTest, destruction_removesLink)
{
    std::string link;
    {
        BoardSimulator board(options());
        link = board.linkPath();
        ASSERT_TRUE(std::filesystem::is_symlink(link));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

// The first board is still alive, so its link is not up for replacement. The failed second start
// must also leave that link in place.
TEST_F(SimulatorTest, secondBoardWithSameName_isRefused)
{
    BoardSimulator first(options());
    EXPECT_THROW(BoardSimulator second(options()), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_symlink(first.linkPath()));
}

// A bad option is reported as invalid_argument, unlike the runtime_error for a link name already
// in use.
TEST_F(SimulatorTest, channelCountOutOfRange_isRefused)
{
    SimulatorOptions bad = options();
    bad.channelCount = 0;
    EXPECT_THROW(BoardSimulator board(bad), std::invalid_argument);
}

} // namespace

/*
 * Drives a serial port device, taken from the loaded module, against a simulated board and checks
 * what a caller sees: return codes, error texts, properties and timing. The fixture owns the board
 * and its port folder; a test creates its port from the board's link path, usually through
 * openPort, then sends with SetCommand and reads lines with GetAnswer. Fault tests set a fault on
 * the board before sending, since the fault shapes the answer to the next request. Many tests end
 * with handshake, which proves that the port is still usable after what was done to it.
 */
#include "BoardSimulator.h"
#include "ComLinkErrors.h"
#include "PortModule.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace std::chrono_literals;
using boardsim::BoardSimulator;
using boardsim::Fault;
using Clock = std::chrono::steady_clock;

namespace {

// Generous on purpose: only the order of magnitude is under test.
constexpr auto LongTimeoutText = "10000";
// Half of LongTimeoutText: a call that waited out the 10000 ms answer timeout cannot finish below
// 5 s, while a slow machine still has ample room.
constexpr auto FarBelowLongTimeout = 5s;
// A wait for the board, as long as a loaded machine may stall it.
constexpr auto BoardReceivesWithin = 10s;

// Starts a fresh board for every test. The port is not a member, because several tests need it
// uninitialised, opened twice or made from another path.
class PortDeviceTest : public testing::Test {
protected:
    // The default rate equals the device's initial BaudRate, so both ends agree without any
    // property being set.
    explicit PortDeviceTest(unsigned baudRate = 115200) : m_board(simulatorOptions(baudRate)) {}

    // Runs while m_board is still being constructed, so it may use m_folder but not m_board.
    boardsim::SimulatorOptions simulatorOptions(unsigned baudRate) const
    {
        boardsim::SimulatorOptions options;
        options.portFolder = m_folder.ports();
        options.baudRate = baudRate;
        return options;
    }

    // Hands over a port that is already initialised. Tests that set properties before opening, or
    // that expect Initialize to fail, call PortModule::create themselves.
    PortModule::Port openPort()
    {
        PortModule::Port port = PortModule::create(m_board.linkPath());
        EXPECT_TRUE(port);
        // The streamed text is evaluated only when the check fails, so the second Initialize does
        // not run on a port that opened.
        EXPECT_EQ(port->Initialize(), ZR::Ok) << PortModule::errorText(*port, port->Initialize());
        return port;
    }

    // One answer line, or the error code.
    static int answer(ZR::Serial& port, std::string& line)
    {
        // Zeroed so that line ends up empty, not undefined, when GetAnswer fails without writing.
        // The copy below is made on failure too.
        char buffer[ZR::MaxStrLength] = {};
        const int result = port.GetAnswer(buffer, sizeof buffer, "\n");
        line = buffer;
        return result;
    }

    // Folds result and text into one string so that one comparison checks both and a failure
    // prints the code. Text that came with an error is dropped.
    static std::string answerOrCode(ZR::Serial& port)
    {
        std::string line;
        const int result = answer(port, line);
        return result == ZR::Ok ? line : "code " + std::to_string(result);
    }

    // Purges first, so that bytes left from an earlier exchange cannot pass for this answer. An
    // ASSERT that fails here ends the helper, not the calling test.
    static void handshake(ZR::Serial& port)
    {
        ASSERT_EQ(port.Purge(), ZR::Ok);
        ASSERT_EQ(port.SetCommand("@ ", "\n"), ZR::Ok);
        EXPECT_EQ(answerOrCode(port), "@OK");
    }

    // Must stay declared before m_board: the board takes its port folder from here, and reverse
    // destruction removes the folder only after the board is gone.
    TempFolder m_folder;
    BoardSimulator m_board;
};

// Initialize is not called: type, name and busy state have to be available on a port that was
// never opened.
TEST_F(PortDeviceTest, device_isSerialNamedAfterItsPort)
{
    PortModule::Port port = PortModule::create(m_board.linkPath());
    ASSERT_TRUE(port);
    EXPECT_EQ(port->GetType(), ZR::SerialDevice);
    char name[ZR::MaxStrLength] = {};
    port->GetName(name);
    EXPECT_EQ(name, m_board.linkPath());
    EXPECT_FALSE(port->IsBusy());
}

// Needs no board, since creating a device does not open its port. A bare name and a /dev path are
// accepted, while an empty name, a lone dot and relative paths with a slash give a null port.
TEST(PortNameTest, namesThatAreNoPort_createNoDevice)
{
    for (const char* name : {"", "dev/ttyS0", "../etc/passwd", "."})
        EXPECT_FALSE(PortModule::create(name)) << name;
    EXPECT_TRUE(PortModule::create("ttyS0"));
    EXPECT_TRUE(PortModule::create("/dev/ttyS0"));
}

TEST_F(PortDeviceTest, lineProperties_arePreInitWithAllowedValues)
{
    PortModule::Port port = PortModule::create(m_board.linkPath());
    // An allowedCount of 0 means that the property offers no list of values. It can still refuse
    // some, as AnswerTimeout does with 0 and 600001 in the next test.
    struct Expected {
        const char* name;
        const char* initial;
        bool preInit;
        unsigned allowedCount;
    };
    for (const Expected& e :
         {Expected{"BaudRate", "115200", true, 11}, Expected{"DataBits", "8", true, 4},
          Expected{"Parity", "None", true, 3}, Expected{"StopBits", "1", true, 2},
          Expected{"Handshaking", "Off", true, 2}, Expected{"AnswerTimeout", "500", false, 0},
          Expected{"DelayBetweenCharsMs", "0.000000", false, 0}}) {
        char value[ZR::MaxStrLength] = {};
        ASSERT_EQ(port->GetProperty(e.name, value), ZR::Ok) << e.name;
        EXPECT_STREQ(value, e.initial);
        // Starts as the opposite of the expected value, so a call that leaves the output untouched
        // fails the check.
        bool preInit = !e.preInit;
        port->IsPropertyPreInit(e.name, preInit);
        EXPECT_EQ(preInit, e.preInit) << e.name;
        EXPECT_EQ(port->GetAllowedValueCount(e.name), e.allowedCount) << e.name;
    }
}

TEST_F(PortDeviceTest, valuesOutsideTheAllowed_areRefusedNamingTheProperty)
{
    PortModule::Port port = PortModule::create(m_board.linkPath());
    struct Refused {
        const char* name;
        const char* value;
    };
    // One port takes all the refusals in turn, so the error text has to name the latest refused
    // property and not the first. AnswerTimeout is tried just outside both ends of its range.
    for (const Refused& r :
         {Refused{"BaudRate", "115201"}, Refused{"DataBits", "9"}, Refused{"Parity", "Mark"},
          Refused{"StopBits", "1.5"}, Refused{"Handshaking", "Software"},
          Refused{"AnswerTimeout", "0"}, Refused{"AnswerTimeout", "600001"},
          Refused{"DelayBetweenCharsMs", "-1"}}) {
        EXPECT_EQ(port->SetProperty(r.name, r.value), ZR::ErrInvalidPropertyValue) << r.name;
        EXPECT_EQ(PortModule::errorText(*port, ZR::ErrInvalidPropertyValue),
                  std::string("Invalid property value: ") + r.name);
    }
}

TEST_F(PortDeviceTest, everyOwnCode_hasTextNamingThePort)
{
    PortModule::Port port = PortModule::create(m_board.linkPath());
    // Relies on the codes being consecutive from ErrPortOpenFailed to ErrNoTerminator. A new code
    // outside these two ends would not be covered until the loop is widened.
    for (int code = comlink::ErrPortOpenFailed; code <= comlink::ErrNoTerminator; ++code) {
        char text[ZR::MaxStrLength] = {};
        EXPECT_TRUE(port->GetErrorText(code, text)) << code;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: any other position gives npos.
        EXPECT_EQ(std::string(text).rfind("Serial port " + m_board.linkPath() + ": ", 0), 0u)
            << text;
    }
}

TEST_F(PortDeviceTest, handshake_goesOutAsOneLineAndOkComesBack)
{
    PortModule::Port port = openPort();
    handshake(*port);
    // The board records a request without its newline, but the space after the @ has to arrive.
    EXPECT_EQ(m_board.requests().lines(), std::vector<std::string>{"@ "});
}

// The query brings two lines, the value and then the acknowledgement. Both may already be waiting
// at the first GetAnswer, which must return one and keep the other for the next call.
TEST_F(PortDeviceTest, queryAnswers_comeOneLinePerCall)
{
    PortModule::Port port = openPort();
    ASSERT_EQ(port->SetCommand("@AV", "\n"), ZR::Ok);
    EXPECT_EQ(answerOrCode(*port), "@08");
    EXPECT_EQ(answerOrCode(*port), "@OK");
}

TEST_F(PortDeviceTest, secondDeviceOnSamePort_isRefusedUntilFirstShutsDown)
{
    PortModule::Port first = openPort();
    PortModule::Port second = PortModule::create(m_board.linkPath());
    EXPECT_EQ(second->Initialize(), comlink::ErrPortInUse);
    EXPECT_NE(PortModule::errorText(*second, comlink::ErrPortInUse).find("in use"),
              std::string::npos);
    EXPECT_EQ(first->Shutdown(), ZR::Ok);
    // The same object that was refused is tried again, so a failed Initialize must leave the
    // device fit for another attempt.
    EXPECT_EQ(second->Initialize(), ZR::Ok);
    handshake(*second);
}

TEST_F(PortDeviceTest, shutdownThenInitialize_reopensThePort)
{
    PortModule::Port port = openPort();
    ASSERT_EQ(port->Shutdown(), ZR::Ok);
    // While shut down, the device must refuse a command with its own code instead of writing to a
    // closed port.
    EXPECT_EQ(port->SetCommand("@ ", "\n"), comlink::ErrPortNotOpen);
    ASSERT_EQ(port->Initialize(), ZR::Ok);
    handshake(*port);
}

TEST_F(PortDeviceTest, missingPort_failsWithSystemText)
{
    PortModule::Port port = PortModule::create(m_folder.path() + "/no-such-port");
    EXPECT_EQ(port->Initialize(), comlink::ErrPortOpenFailed);
    const std::string text = PortModule::errorText(*port, comlink::ErrPortOpenFailed);
    EXPECT_NE(text.find("no-such-port"), std::string::npos) << text;
    // The second half of the text is the system's wording for a missing file, so the cause of the
    // failed open has to be kept until the text is asked for.
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

// The file exists and can be opened, so the refusal must come from its not being a terminal. The
// command afterwards shows that the port did not stay open.
TEST_F(PortDeviceTest, plainFile_isNoSerialPortAndStaysUnopened)
{
    const std::string path = m_folder.path() + "/plain";
    std::ofstream(path) << "data";
    PortModule::Port port = PortModule::create(path);
    EXPECT_EQ(port->Initialize(), comlink::ErrNotSerialPort);
    EXPECT_EQ(port->SetCommand("x", "\n"), comlink::ErrPortNotOpen);
}

// BaudRate and StopBits are marked pre-init, yet the device must also take them while open,
// without Shutdown and Initialize in between.
TEST_F(PortDeviceTest, lineSettingsOnOpenPort_areAppliedAtOnce)
{
    PortModule::Port port = openPort();
    EXPECT_EQ(port->SetProperty("BaudRate", "9600"), ZR::Ok);
    EXPECT_EQ(port->SetProperty("StopBits", "2"), ZR::Ok);
    handshake(*port);
}

// A pseudo-terminal has no parity: the driver drops the flag.
TEST_F(PortDeviceTest, settingTheDriverCannotApply_isRefusedAndUndone)
{
    PortModule::Port port = openPort();
    EXPECT_EQ(port->SetProperty("Parity", "Even"), comlink::ErrLineSettingsRefused);
    // The text shows the line as it was asked for: 115200 baud, 8 data bits, even parity, 1 stop
    // bit. The property itself must fall back to None, as checked below.
    EXPECT_NE(PortModule::errorText(*port, comlink::ErrLineSettingsRefused)
                  .find("refused the line settings 115200 8E1"),
              std::string::npos);
    char parity[ZR::MaxStrLength] = {};
    port->GetProperty("Parity", parity);
    EXPECT_STREQ(parity, "None");
    // A later change has to succeed, which shows that the refused parity does not linger in the
    // settings.
    EXPECT_EQ(port->SetProperty("BaudRate", "57600"), ZR::Ok);
    handshake(*port);
}

TEST_F(PortDeviceTest, settingTheDriverCannotApply_failsInitialize)
{
    PortModule::Port port = PortModule::create(m_board.linkPath());
    // Accepted here because the port is closed and the driver has not been asked yet. The refusal
    // comes from Initialize, which must leave the port closed and ready for a second try once the
    // value is put right.
    ASSERT_EQ(port->SetProperty("DataBits", "7"), ZR::Ok);
    EXPECT_EQ(port->Initialize(), comlink::ErrLineSettingsRefused);
    EXPECT_EQ(port->SetCommand("@ ", "\n"), comlink::ErrPortNotOpen);
    ASSERT_EQ(port->SetProperty("DataBits", "8"), ZR::Ok);
    EXPECT_EQ(port->Initialize(), ZR::Ok);
}

TEST_F(PortDeviceTest, silence_costsOneAnswerTimeoutPerRead)
{
    PortModule::Port port = openPort();
    ASSERT_EQ(port->SetProperty("AnswerTimeout", "200"), ZR::Ok);
    m_board.setFault(Fault::Silent);
    ASSERT_EQ(port->SetCommand("@AR01", "\n"), ZR::Ok);
    // The second read must wait its own full 200 ms: a deadline counted once from the command
    // would let it return at once and break the lower bound.
    for (int read = 0; read < 2; ++read) {
        const auto start = Clock::now();
        std::string line;
        EXPECT_EQ(answer(*port, line), comlink::ErrAnswerTimeout);
        const auto elapsed = Clock::now() - start;
        EXPECT_GE(elapsed, 200ms);
        EXPECT_LT(elapsed, 200ms + FarBelowLongTimeout);
    }
    EXPECT_NE(PortModule::errorText(*port, comlink::ErrAnswerTimeout).find("within 200 ms"),
              std::string::npos);
}

// The terminator does not come, so the read must end as a timeout and not hand out the partial
// line. The Purge in handshake then clears whatever is left of it.
TEST_F(PortDeviceTest, halfLine_timesOutAndNextExchangeWorks)
{
    PortModule::Port port = openPort();
    ASSERT_EQ(port->SetProperty("AnswerTimeout", "200"), ZR::Ok);
    m_board.setFault(Fault::HalfLine);
    ASSERT_EQ(port->SetCommand("@ ", "\n"), ZR::Ok);
    EXPECT_EQ(answerOrCode(*port), "code " + std::to_string(comlink::ErrAnswerTimeout));
    m_board.setFault(Fault::None);
    handshake(*port);
}

TEST_F(PortDeviceTest, hangUp_givesErrorsAtOnceNotAfterTimeout)
{
    PortModule::Port port = openPort();
    ASSERT_EQ(port->SetProperty("AnswerTimeout", LongTimeoutText), ZR::Ok);
    m_board.hangUp();
    // One start time covers the read, the write and the purge, so together they must stay below 5
    // s, half of a single answer timeout.
    const auto start = Clock::now();
    std::string line;
    EXPECT_EQ(answer(*port, line), comlink::ErrPortHungUp);
    EXPECT_EQ(port->SetCommand("@ ", "\n"), comlink::ErrPortHungUp);
    EXPECT_EQ(port->Purge(), comlink::ErrPortHungUp);
    EXPECT_LT(Clock::now() - start, FarBelowLongTimeout);
    EXPECT_NE(PortModule::errorText(*port, comlink::ErrPortHungUp).find("hung up"),
              std::string::npos);
}

// The open port still belongs to the connection that was hung up. Shutdown must succeed even so,
// and Initialize then opens the link path afresh.
TEST_F(PortDeviceTest, boardBackOnSameLink_isReachedAfterReinitialize)
{
    PortModule::Port port = openPort();
    m_board.hangUp();
    m_board.comeBack();
    ASSERT_EQ(port->Shutdown(), ZR::Ok);
    ASSERT_EQ(port->Initialize(), ZR::Ok);
    handshake(*port);
}

// At 115200 baud the 2 KiB line is still arriving when the error is given,
// so Purge must keep dropping its rest rather than take it for an answer.
TEST_F(PortDeviceTest, overlongLine_failsAndNextExchangeStartsClean)
{
    // Needs the paced board: at 10 bits a byte, 2048 bytes take 2048 * 10 / 115200 s, about 178
    // ms, so the tail is still on its way when the line is found too long.
    PortModule::Port port = openPort();
    m_board.setFault(Fault::OverlongLine);
    ASSERT_EQ(port->SetCommand("@ ", "\n"), ZR::Ok);
    EXPECT_EQ(answerOrCode(*port), "code " + std::to_string(comlink::ErrAnswerTooLong));
    m_board.setFault(Fault::None);
    handshake(*port);
}

TEST_F(PortDeviceTest, garbage_isOneLineAndNextExchangeWorks)
{
    PortModule::Port port = openPort();
    m_board.setFault(Fault::Garbage);
    ASSERT_EQ(port->SetCommand("@ ", "\n"), ZR::Ok);
    // Control bytes and bytes above 127 must come through unchanged, since only the newline ends a
    // line. In the literal, the # also ends the hex escape before it.
    EXPECT_EQ(answerOrCode(*port), "\x01\xfe#?garbage\x7f");
    m_board.setFault(Fault::None);
    handshake(*port);
}

// Without a terminator no line could ever be complete, so both the empty and the null one are
// refused up front and no command is needed first.
TEST_F(PortDeviceTest, emptyTerminator_isRefused)
{
    PortModule::Port port = openPort();
    char buffer[ZR::MaxStrLength] = {};
    EXPECT_EQ(port->GetAnswer(buffer, sizeof buffer, ""), comlink::ErrNoTerminator);
    EXPECT_EQ(port->GetAnswer(buffer, sizeof buffer, nullptr), comlink::ErrNoTerminator);
}

TEST_F(PortDeviceTest, delayBetweenChars_stretchesTheWrite)
{
    PortModule::Port port = openPort();
    ASSERT_EQ(port->SetProperty("DelayBetweenCharsMs", "20"), ZR::Ok);
    const auto start = Clock::now();
    ASSERT_EQ(port->SetCommand("@ ", "\n"), ZR::Ok);
    // Two characters and the newline make three bytes with two gaps between them, hence at least
    // 40 ms. SetCommand must therefore not return before the last byte is written.
    EXPECT_GE(Clock::now() - start, 2 * 20ms);
    EXPECT_EQ(answerOrCode(*port), "@OK");
}

// Passes rate 0 to the simulator in place of 115200. The tests below need an answer to arrive
// whole within a short pause.
class FastPortDeviceTest : public PortDeviceTest {
protected:
    FastPortDeviceTest() : PortDeviceTest(0) {}
};

TEST_F(FastPortDeviceTest, purge_dropsBufferedLines)
{
    PortModule::Port port = openPort();
    ASSERT_EQ(port->SetProperty("AnswerTimeout", "200"), ZR::Ok);
    ASSERT_EQ(port->SetCommand("@AR01", "\n"), ZR::Ok);
    ASSERT_TRUE(m_board.requests().waitForSize(1, BoardReceivesWithin));
    // The board having the request does not mean that its answer has arrived. The pause lets the
    // lines reach the port, so that Purge has something to drop; the timeout below then proves
    // that nothing was left.
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(port->Purge(), ZR::Ok);
    EXPECT_EQ(answerOrCode(*port), "code " + std::to_string(comlink::ErrAnswerTimeout));
}

TEST_F(FastPortDeviceTest, rawWriteAndRead_passBytesUnchanged)
{
    PortModule::Port port = openPort();
    const unsigned char request[] = {'@', ' ', '\n'};
    ASSERT_EQ(port->Write(request, sizeof request), ZR::Ok);
    ASSERT_TRUE(m_board.requests().waitForSize(1, BoardReceivesWithin));
    std::string received;
    // Read reports Ok even with no bytes, and the answer may come in pieces, so the loop collects
    // until the 4 bytes of the expected answer are there or the deadline passes. The newline is
    // kept here, whereas GetAnswer strips it.
    for (auto deadline = Clock::now() + BoardReceivesWithin;
         received.size() < 4 && Clock::now() < deadline;) {
        unsigned char buffer[16] = {};
        uint32_t count = 0;
        ASSERT_EQ(port->Read(buffer, sizeof buffer, count), ZR::Ok);
        received.append(reinterpret_cast<char*>(buffer), count);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(received, "@OK\n");
}

} // namespace

// Serial routing through the core: a probe device calls the callback's
// serial slots with the scripted port of the TestSerial module as peer.
#include "CaseName.h"
#include "CoreTestHelpers.h"
#include "TestSerial.h"

namespace {

// Fixture with two devices in one core: Port, whose far side is the script, and Board, which calls
// the serial slots. A test sets Board's Probe properties, runs probe(), then checks result, script
// and log.
class SerialRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script is found by name and not owned by the fixture, so what an earlier test
        // queued, recorded or set to fail is cleared first.
        port.clear();
        core.loadDevice("Port", "TestSerial", "ttyRouting");
        core.loadDevice("Board", "TestDevices", "Shutter");
        core.setProperty("Board", "ProbePort", "Port");
        core.setProperty("Board", "ProbeTerminator", "\n");
        // Drops the lines written while loading, so the counts in a test cover only its own calls.
        log.clear();
    }

    // Runs one probe action on the board and answers the slot's result.
    int probe(const std::string& action)
    {
        // Writing Probe triggers the action, so its text, port, length and terminator must be set
        // before. stoi throws if the result isn't a number.
        core.setProperty("Board", "Probe", action.c_str());
        return std::stoi(core.getProperty("Board", "ProbeResult"));
    }

    // Must name the same port as loadDevice in SetUp. Members are built in this order, and log
    // needs a finished core.
    TestSerialScript& port = testSerialScript("ttyRouting");
    CZRCore core;
    LogCapture log{core};
};

TEST_F(SerialRoutingTest, sendCommand_reachesPortWithTerminator)
{
    core.setProperty("Board", "ProbeText", "@AR01");
    EXPECT_EQ(probe("send"), 0);
    EXPECT_EQ(port.commands(), std::vector<std::string>{"@AR01\n"});
}

TEST_F(SerialRoutingTest, portRefusingCommand_gives14AndOneErrorLine)
{
    // The port's own code 107 appears only in the log text; the caller of the slot gets 14.
    port.failWith(SerialOperation::SetCommand, 107);
    EXPECT_EQ(probe("send"), 14);
    const auto lines = log.find("Core", "Error occurred in device ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "Error occurred in device Port: Error in device \"Port\": "
              "Scripted port failure (107)");
    EXPECT_EQ(lines[0].level, 4);
}

struct AnswerCase {
    const char* answer;
    const char* length;
    int result;
    const char* copied;
};

// Answer and length together keep the test names distinct: "" with "1" becomes empty_1, "@OK" with
// "2000" becomes at_OK_2000.
void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.answer, c.length);
}

class AnswerLengthTest : public SerialRoutingTest,
                         public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerLengthTest, answerShorterThanLength_isCopiedOtherwise15)
{
    port.queueAnswer(GetParam().answer);
    core.setProperty("Board", "ProbeLength", GetParam().length);
    EXPECT_EQ(probe("answer"), GetParam().result);
    EXPECT_EQ(core.getProperty("Board", "ProbeAnswer"), GetParam().copied);
    // An answer that is too long is taken from the port all the same, so a second call with a
    // larger length would not find it.
    EXPECT_EQ(port.pendingAnswers(), 0u);
}

// The limit lies between the first two rows: with length 10, nine characters fit and ten give 15.
// An empty answer fits length 1.
INSTANTIATE_TEST_SUITE_P(Lengths, AnswerLengthTest,
                         ::testing::Values(AnswerCase{"123456789", "10", 0, "123456789"},
                                           AnswerCase{"1234567890", "10", 15, ""},
                                           AnswerCase{"", "1", 0, ""},
                                           AnswerCase{"@OK", "2000", 0, "@OK"}),
                         testsupport::ParamName());

// An answer is waiting, so the one still pending afterwards shows that the call ended before
// reading from the port.
TEST_F(SerialRoutingTest, emptyTerminator_gives14WithoutAskingPort)
{
    port.queueAnswer("@OK");
    core.setProperty("Board", "ProbeTerminator", "");
    core.setProperty("Board", "ProbeLength", "2000");
    EXPECT_EQ(probe("answer"), 14);
    EXPECT_EQ(port.pendingAnswers(), 1u);
    EXPECT_EQ(log.count("Core", "Error occurred in device "), 0u);
}

TEST_F(SerialRoutingTest, noAnswerInTime_gives14AndOneErrorLine)
{
    core.setProperty("Board", "ProbeLength", "2000");
    EXPECT_EQ(probe("answer"), 14);
    EXPECT_EQ(log.find("Core", "Error occurred in device ").size(), 1u);
    EXPECT_TRUE(log.contains("Core", 4,
                             "Error occurred in device Port: Error in device "
                             "\"Port\": Serial timeout occurred. (17)"));
}

// The label names a loaded device of the wrong type, not a missing one; send gives 14 here, where
// raw write gives 1.
TEST_F(SerialRoutingTest, portLabelNamingShutter_gives14WithoutErrorLine)
{
    core.loadDevice("OtherBoard", "TestDevices", "Shutter");
    core.setProperty("Board", "ProbePort", "OtherBoard");
    EXPECT_EQ(probe("send"), 14);
    EXPECT_EQ(log.count("Core", "Error occurred in device"), 0u);
}

struct RawCase {
    const char* action;
    const char* portLabel;
    int result;
};

void PrintTo(const RawCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.action, c.portLabel);
}

class RawPortTest : public SerialRoutingTest, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawPortTest, rawSlot_givesPortResultOrLookupCode)
{
    core.setProperty("Board", "ProbePort", GetParam().portLabel);
    core.setProperty("Board", "ProbeLength", "16");
    EXPECT_EQ(probe(GetParam().action), GetParam().result);
    EXPECT_EQ(log.count("Core", "Error occurred in device"), 0u);
}

// In the write and purge rows 1 means that the label gave no serial port. In the porttype rows 1
// is the result for Port and 0 for Board, so the number has meaning only with its action.
INSTANTIATE_TEST_SUITE_P(Slots, RawPortTest,
                         ::testing::Values(RawCase{"write", "Port", 0}, RawCase{"read", "Port", 0},
                                           RawCase{"purge", "Port", 0},
                                           RawCase{"purge", "Nowhere", 1},
                                           RawCase{"write", "Board", 1},
                                           RawCase{"porttype", "Port", 1},
                                           RawCase{"porttype", "Board", 0}),
                         testsupport::ParamName());

// Length 3 takes three of the five queued bytes. Unlike send, the raw purge passes the port's own
// code on, so 108 stays 108, and the failed purge isn't counted.
TEST_F(SerialRoutingTest, rawSlots_passBytesAndPortFailures)
{
    core.setProperty("Board", "ProbeText", "raw");
    probe("write");
    EXPECT_EQ(port.writes(), std::vector<std::string>{"raw"});
    port.queueReadBytes("bytes");
    core.setProperty("Board", "ProbeLength", "3");
    probe("read");
    EXPECT_EQ(core.getProperty("Board", "ProbeAnswer"), "byt");
    port.failWith(SerialOperation::Purge, 108);
    EXPECT_EQ(probe("purge"), 108);
    EXPECT_EQ(port.purgeCount(), 0);
}

class SelfReferenceTest : public SerialRoutingTest,
                          public ::testing::WithParamInterface<const char*> {};

// Port is caller and target at once, so the properties are set on it directly; probe() addresses
// Board. The script must see neither a write nor a purge.
TEST_P(SelfReferenceTest, portNamingItself_gives18)
{
    core.setProperty("Port", "ProbePort", "Port");
    core.setProperty("Port", "ProbeLength", "16");
    core.setProperty("Port", "Probe", GetParam());
    EXPECT_EQ(core.getProperty("Port", "ProbeResult"), "18");
    EXPECT_EQ(port.purgeCount(), 0);
    EXPECT_TRUE(port.writes().empty());
}

INSTANTIATE_TEST_SUITE_P(RawSlots, SelfReferenceTest, ::testing::Values("write", "read", "purge"),
                         testsupport::ParamName());

TEST_F(SerialRoutingTest, setSerialPropertiesSlot_setsPortProperties)
{
    EXPECT_EQ(probe("serialproperties"), 0);
    EXPECT_EQ(core.getProperty("Port", "AnswerTimeout"), "500");
    EXPECT_EQ(core.getProperty("Port", "Handshaking"), "Off");
    core.setProperty("Board", "ProbePort", "Nowhere");
    EXPECT_EQ(probe("serialproperties"), 1);
}

TEST_F(SerialRoutingTest, coreSerialOperations_routeAndReport)
{
    core.setSerialPortCommand("Port", "@AR02", "\r\n");
    EXPECT_EQ(port.commands(), std::vector<std::string>{"@AR02\r\n"});
    // Null command and terminator count as empty text when sending, while a null terminator throws
    // when reading an answer.
    core.setSerialPortCommand("Port", nullptr, nullptr);
    EXPECT_EQ(port.commands().back(), "");
    port.queueAnswer("@0500");
    EXPECT_EQ(core.getSerialPortAnswer("Port", "\n"), "@0500");
    EXPECT_EQ(thrownBy([&] { core.getSerialPortAnswer("Port", nullptr); }).getMessage(),
              "Null or empty terminator; cannot delimit received message");
    EXPECT_EQ(thrownBy([&] { core.setSerialPortCommand("Board", "x", "\n"); }).getMessage(),
              "Device \"Board\" is of the wrong type for the requested operation");
}

TEST_F(SerialRoutingTest, responder_answersEachCommand)
{
    // Answers are made from each command, so nothing is queued here and the command must be sent
    // before @0420 can be read.
    port.setResponder([](const std::string& command) {
        return std::vector<std::string>{command == "@AR01" ? "@0420" : "@OK"};
    });
    core.setSerialPortCommand("Port", "@AR01", "\n");
    EXPECT_EQ(core.getSerialPortAnswer("Port", "\n"), "@0420");
}

} // namespace

// Serial routing through the core: a probe device calls the callback's
// serial slots with the scripted port of the TestSerial module as peer.
#include "CZRCore.h"
#include "LogCapture.h"
#include "TestSerial.h"

#include <gtest/gtest.h>

namespace {

class SerialRoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port.clear();
        core.loadDevice("Port", "TestSerial", "ttyRouting");
        core.loadDevice("Board", "TestDevices", "Shutter");
        core.setProperty("Board", "ProbePort", "Port");
        core.setProperty("Board", "ProbeTerminator", "\n");
        log.clear();
    }

    // Runs one probe action on the board and answers the slot's result.
    int probe(const std::string& action)
    {
        core.setProperty("Board", "Probe", action.c_str());
        return std::stoi(core.getProperty("Board", "ProbeResult"));
    }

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
    port.failWith(SerialOperation::SetCommand, 107);
    EXPECT_EQ(probe("send"), 14);
    const auto lines = log.find("Core", "Error occurred in device ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Error occurred in device Port: Error in device \"Port\": "
                             "Scripted port failure (107)");
    EXPECT_EQ(lines[0].level, 4);
}

} // namespace

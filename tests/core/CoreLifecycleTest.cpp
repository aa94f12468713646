// CZRCore's lifecycle: load checks, initialising, waiting, reset, the error
// class and the core error texts.
#include "CaseName.h"
#include "CoreTestHelpers.h"

#include <chrono>
#include <memory>

namespace {

using CoreLifecycleTest = CoreTest;

// Plain pointers let null stand for a missing argument, which the table tells apart from an empty
// string.
struct BadLoad {
    const char* label;
    const char* moduleName;
    const char* deviceName;
    int code;
    const char* message;
};

// Has to stay in the namespace of BadLoad, where GoogleTest looks for it when it prints a
// parameter.
void PrintTo(const BadLoad& c, std::ostream* out)
{
    *out << testsupport::caseName(c.label, c.moduleName, c.deviceName);
}

class BadLoadTest : public CoreLifecycleTest, public ::testing::WithParamInterface<BadLoad> {};

TEST_P(BadLoadTest, loadDevice_failsBeforeAnyModuleIsLoaded)
{
    const BadLoad& bad = GetParam();
    const CZRError error =
        thrownBy([&] { core.loadDevice(bad.label, bad.moduleName, bad.deviceName); });
    EXPECT_EQ(error.getCode(), bad.code);
    EXPECT_EQ(error.getMessage(), bad.message);
    // The core logs this line when it starts to load a device. Its absence shows that the
    // arguments were checked before that.
    EXPECT_EQ(log.count("Core", "Will load device"), 0u);
}

// The codes depend on the argument: a null label gives 49, an empty one 1 and one with a comma 33,
// while a null module or device name gives 1.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadLoadTest,
    ::testing::Values(BadLoad{nullptr, "TestDevices", "Generic", 49, "Null device label"},
                      BadLoad{"", "TestDevices", "Generic", 1, "Empty device label"},
                      BadLoad{"A,B", "TestDevices", "Generic", 33,
                              "Device label \"A,B\" contains reserved characters"},
                      BadLoad{"A", nullptr, "Generic", 1, "Null device adapter name"},
                      BadLoad{"A", "TestDevices", nullptr, 1, "Null device name"}),
    testsupport::ParamName());

TEST_F(CoreLifecycleTest, loadDevice_logsAndWrapsFailures)
{
    core.loadDevice("Gen", "TestDevices", "Generic");
    EXPECT_TRUE(log.contains("Core", 1, "Will load device Generic from TestDevices"));
    EXPECT_TRUE(log.contains("Core", 2, "Did load device Generic from TestDevices; label = Gen"));

    // This module reports interface version 9 where 10 is required. The outer message names only
    // the device and the module; the version numbers sit in the cause, which getFullMessage adds.
    const CZRError error = thrownBy([&] { core.loadDevice("X", "TestVersion9", "Any"); });
    EXPECT_EQ(error.getMessage(),
              "Failed to load device \"Any\" from adapter module \"TestVersion9\"");
    EXPECT_NE(error.getFullMessage().find("(required = 10; found = 9)"), std::string::npos);
}

TEST_F(CoreLifecycleTest, initializeDevice_logsAndOffersRoleWithoutTakingIt)
{
    core.loadDevice("Shutter", "TestDevices", "Shutter");
    core.initializeDevice("Shutter");
    EXPECT_TRUE(log.contains("Core", 2, "Will initialize device Shutter"));
    EXPECT_TRUE(log.contains("Core", 2, "Did initialize device Shutter"));
    // Initialising a single device does not make it the default shutter, unlike
    // initializeAllDevices. The role stays empty until it is set by label, which from now on must
    // be accepted.
    EXPECT_EQ(core.getProperty("Core", "Shutter"), "");
    EXPECT_NO_THROW(core.setProperty("Core", "Shutter", "Shutter"));
    EXPECT_EQ(core.getProperty("Core", "Shutter"), "Shutter");
    EXPECT_TRUE(log.contains("Core", 2, "Default shutter set to Shutter"));
}

// The core picks the defaults itself once the devices are initialised. The stage's label becomes
// the value of the core's Focus property, and Gen, being neither shutter nor stage, is not
// expected in any role.
TEST_F(CoreLifecycleTest, initializeAll_assignsDefaultRoles)
{
    core.loadDevice("Gen", "TestDevices", "Generic");
    core.loadDevice("Shutter", "TestDevices", "Shutter");
    core.loadDevice("Focus", "TestDevices", "Stage");
    core.initializeAllDevices();
    EXPECT_TRUE(log.contains("Core", 2, "Will initialize 3 devices"));
    EXPECT_TRUE(log.contains("Core", 2, "Default shutter set to Shutter"));
    EXPECT_TRUE(log.contains("Core", 2, "Default stage set to Focus"));
    EXPECT_TRUE(log.contains("Core", 2, "Finished initializing 3 devices"));
    EXPECT_EQ(core.getProperty("Core", "Shutter"), "Shutter");
    EXPECT_EQ(core.getProperty("Core", "Focus"), "Focus");
}

// Devices are initialised in the order in which they were loaded. The failure of the second one is
// thrown at once, so Last is not started and the closing line is not logged.
TEST_F(CoreLifecycleTest, initializeAllWithFailingDevice_stopsThere)
{
    core.loadDevice("First", "TestDevices", "Generic");
    core.loadDevice("Failing", "TestDevices", "FailingInitialize");
    core.loadDevice("Last", "TestDevices", "Generic");
    const CZRError error = thrownBy([&] { core.initializeAllDevices(); });
    EXPECT_EQ(error.getMessage(), "Error in device \"Failing\": Initialization refused (121)");
    // The failure is logged under a logger that belongs to the core but names the device, not
    // under the plain Core one.
    EXPECT_TRUE(log.contains("Core:dev:Failing", 4,
                             "Error in device \"Failing\": Initialization refused (121)"));
    EXPECT_FALSE(log.contains("Core", 2, "Will initialize device Last"));
    EXPECT_EQ(log.count("Core", "Finished initializing"), 0u);
}

// Core is accepted as a label here although no device carries it, and there is nothing to wait
// for. A null label is still an error.
TEST_F(CoreLifecycleTest, waitForCore_returnsAtOnce)
{
    EXPECT_NO_THROW(core.waitForDevice("Core"));
    EXPECT_EQ(thrownBy([&] { core.waitForDevice(nullptr); }).getCode(), 49);
}

TEST_F(CoreLifecycleTest, defaultWaitTimeout_is5000)
{
    EXPECT_EQ(core.getProperty("Core", "TimeoutMs"), "5000");
}

TEST_F(CoreLifecycleTest, waitForAlwaysBusyDevice_timesOutWithCode25AndOneErrorLine)
{
    // Shortened from the default 5000 so that the test ends soon. The value reappears in both
    // texts below.
    core.setProperty("Core", "TimeoutMs", "50");
    core.loadDevice("Busy", "TestDevices", "Busy");
    const CZRError error = thrownBy([&] { core.waitForDevice("Busy"); });
    EXPECT_EQ(error.getCode(), 25);
    EXPECT_EQ(error.getMessage(), "Wait for device \"Busy\" timed out after 50ms");
    const auto lines = log.find("Core", "Error occurred in device ");
    ASSERT_EQ(lines.size(), 1u);
    // The log wording is separate from the thrown message, and the comparison is exact, down to
    // the space at the end.
    EXPECT_EQ(lines[0].text, "Error occurred in device Busy: wait timed out after 50 ms. ");
    EXPECT_TRUE(log.contains("Core", 1, "Waiting for device Busy..."));
}

// Waiting for AnyType covers both devices although their types differ, and logs the end of the
// wait for each by label.
TEST_F(CoreLifecycleTest, waitForIdleDevices_finishes)
{
    core.loadDevice("A", "TestDevices", "Generic");
    core.loadDevice("B", "TestDevices", "Shutter");
    core.waitForDeviceType(ZR::AnyType);
    EXPECT_TRUE(log.contains("Core", 1, "Finished waiting for device A"));
    EXPECT_TRUE(log.contains("Core", 1, "Finished waiting for device B"));
}

// A reset drops the devices but not the core's own settings, and the cache still answers for a
// device that is gone. With no System Shutdown preset defined, it must not log a problem either.
TEST_F(CoreLifecycleTest, reset_unloadsAllAndKeepsTimeoutAndRecord)
{
    core.setProperty("Core", "TimeoutMs", "300");
    core.loadDevice("Gen", "TestDevices", "Generic");
    core.setProperty("Gen", "Value", "7");
    core.reset();
    EXPECT_TRUE(core.getLoadedDevicesOfType(ZR::AnyType).empty());
    EXPECT_EQ(core.getProperty("Core", "TimeoutMs"), "300");
    EXPECT_EQ(core.getPropertyFromCache("Gen", "Value"), "7");
    EXPECT_TRUE(log.contains("Core", 2, "System reset"));
    EXPECT_EQ(log.count("Core", "Error occurred in device ZRCore::reset"), 0u);
}

// The destructor waits for a busy device only up to TimeoutMs, then shuts it down all the same.
// The log capture is declared after the core but read after the core is destroyed, so its lines
// must not depend on the core.
TEST(CoreDestructionTest, busyDeviceLoaded_waitsTimeoutLogsOnceAndUnloads)
{
    auto core = std::make_unique<CZRCore>();
    LogCapture log(*core);
    core->setProperty("Core", "TimeoutMs", "50");
    core->loadDevice("Busy", "TestDevices", "Busy");
    const auto start = std::chrono::steady_clock::now();
    // This resets the smart pointer and so destroys the core; it is not a call to CZRCore::reset.
    core.reset();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(log.count("Core", "Error occurred in device Busy: wait timed out"), 1u);
    EXPECT_EQ(log.count("dev:Busy", "Shutdown"), 1u);
    EXPECT_TRUE(log.contains("Core", 2, "Core session ended"));
}

// A device that refuses Shutdown must not let an exception escape the destructor, nor keep the
// device loaded. The second refusal in the log shows that Shutdown was called again and that the
// callback could still be used then.
TEST(CoreDestructionTest, deviceRefusingShutdown_isReleasedWhileCallbackLives)
{
    auto core = std::make_unique<CZRCore>();
    LogCapture log(*core);
    core->loadDevice("Stubborn", "TestDevices", "FailingShutdown");
    core.reset();
    EXPECT_TRUE(log.contains("Core", 4, "Exception caught in CZRCore destructor."));
    // The device logs through the callback in each Shutdown, also the last.
    EXPECT_EQ(log.count("dev:Stubborn", "Shutdown refused"), 2u);
}

// An error built from text and cause gets the general code 1, and the cause's 25 is reported as
// the specific code. The full message puts the cause in brackets after the outer text.
TEST(CZRErrorTest, wrappedError_keepsCauseCodeAsSpecific)
{
    const CZRError cause("Wait", 25);
    const CZRError error("Failed to load device", cause);
    EXPECT_EQ(error.getCode(), 1);
    EXPECT_EQ(error.getSpecificCode(), 25);
    EXPECT_EQ(error.getFullMessage(), "Failed to load device [ Wait ]");
    const CZRError copy = error;
    ASSERT_NE(copy.getCause(), nullptr);
    // Copying an error also copies its cause. Different pointers with equal texts show that the
    // copy does not share the cause with the original.
    EXPECT_NE(copy.getCause(), error.getCause());
    EXPECT_EQ(copy.getFullMessage(), error.getFullMessage());
}

TEST(CZRErrorTest, emptyOrNullText_readsAsCodeOrNullMessage)
{
    EXPECT_EQ(CZRError("", 7).getMessage(), "Error (code 7)");
    // The cast gives the null the type const char*, so that the constructor taking a text pointer
    // is chosen.
    EXPECT_EQ(CZRError(static_cast<const char*>(nullptr), 7).getMessage(), "(null message)");
    // Code 0 is not passed on as a specific code; it reads as 1, so an error does not look like
    // success.
    EXPECT_EQ(CZRError("x", 0).getSpecificCode(), 1);
    EXPECT_STREQ(CZRError("what", 3).what(), "what");
}

// A code without a table entry gives an empty text, not an exception. 18 and 51 are such gaps
// among codes that do have one. The texts are compared exactly, including the double space in the
// last.
TEST_F(CoreLifecycleTest, coreErrorTexts_haveTableEntriesOnly)
{
    EXPECT_EQ(core.getCoreErrorText(16), "Specified device label already in use.");
    EXPECT_EQ(core.getCoreErrorText(18), "");
    EXPECT_EQ(core.getCoreErrorText(51), "");
    EXPECT_EQ(core.getCoreErrorText(44), "Configuration name contains illegal characters (/\\*!')");
    EXPECT_EQ(core.getCoreErrorText(52),
              "Bad affine transform.  Affine transforms need to have 6 "
              "numbers; 2 rows of 3 column.");
}

} // namespace

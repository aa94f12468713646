// Device and core properties through CZRCore: checks, number forms, the core
// property table and the record of settings.
#include "CoreTestHelpers.h"

#include "CaseName.h"
#include "ScopedCommaLocale.h"

namespace {

// Both devices are loaded but not initialized, so a test that needs an initialized device has to
// do that itself. They also add to device counts: loading one more makes three.
class PropertiesTest : public CoreTest {
protected:
    void SetUp() override
    {
        core.loadDevice("Gen", "TestDevices", "Generic");
        core.loadDevice("Port", "TestSerial", "ttyProperties");
    }
};

// Any of the three strings may be a null pointer, since null arguments are among the cases.
struct BadWrite {
    const char* label;
    const char* name;
    const char* value;
    int code;
    const char* message;
};

void PrintTo(const BadWrite& c, std::ostream* out)
{
    *out << testsupport::caseName(c.label, c.name, c.value);
}

class BadWriteTest : public PropertiesTest, public ::testing::WithParamInterface<BadWrite> {};

// A refused write must stop before the device is called: the core logs no "Will set property" for
// Gen, and the value stays at its initial "0".
TEST_P(BadWriteTest, setProperty_failsBeforeDeviceAndRecordsNothing)
{
    const BadWrite& bad = GetParam();
    const CZRError error = thrownBy([&] { core.setProperty(bad.label, bad.name, bad.value); });
    EXPECT_EQ(error.getCode(), bad.code);
    EXPECT_EQ(error.getMessage(), bad.message);
    EXPECT_EQ(log.count("Core:dev:Gen", "Will set property"), 0u);
    EXPECT_EQ(core.getProperty("Gen", "Value"), "0");
}

// Each row has one bad argument. Null gives code 49, a comma 33, and both an empty and an unknown
// label give 1. The last row passes the checks on form and fails only when the device is looked
// up.
INSTANTIATE_TEST_SUITE_P(
    Checks, BadWriteTest,
    ::testing::Values(
        BadWrite{nullptr, "Value", "1", 49, "Null device label"},
        BadWrite{"", "Value", "1", 1, "Empty device label"},
        BadWrite{"Gen,X", "Value", "1", 33, "Device label \"Gen,X\" contains reserved characters"},
        BadWrite{"Gen", nullptr, "1", 49, "Null property name"},
        BadWrite{"Gen", "Va,lue", "1", 33, "Property name \"Va,lue\" contains reserved characters"},
        BadWrite{"Gen", "Value", nullptr, 49, "Null property value"},
        BadWrite{"Gen", "Value", "1,5", 33, "Property value \"1,5\" contains reserved characters"},
        BadWrite{"Nobody", "Value", "1", 1, "No device with label \"Nobody\""}),
    testsupport::ParamName());

TEST_F(PropertiesTest, writeThenRead_goesThroughDeviceAndIsLogged)
{
    core.setProperty("Gen", "Value", "12");
    EXPECT_EQ(core.getProperty("Gen", "Value"), "12");
    EXPECT_TRUE(log.contains("Core:dev:Gen", 1, "Will set property \"Value\" to \"12\""));
    EXPECT_TRUE(log.contains("Core:dev:Gen", 1, "Did set property \"Value\" to \"12\""));
}

// An int is sent in plain decimal, a double with six digits after the point. -0.0000004 rounds to
// zero at that precision but keeps its sign, so the device receives "-0.000000".
TEST_F(PropertiesTest, numberForms_sendDecimalAndSixDigits)
{
    core.setProperty("Gen", "Value", 40);
    EXPECT_EQ(core.getProperty("Gen", "Value"), "40");
    core.setProperty("Gen", "Value", 2.5);
    EXPECT_EQ(core.getProperty("Gen", "Value"), "2.500000");
    core.setProperty("Gen", "Value", -0.0000004);
    EXPECT_EQ(core.getProperty("Gen", "Value"), "-0.000000");
}

TEST_F(PropertiesTest, doubleFormInCommaLocale_stillWritesPoint)
{
    {
        // With a decimal comma, printf-style formatting would give "2,500000", and a comma is a
        // reserved character in property values. The block ends before the read, so the locale is
        // in force for the write alone.
        const ScopedCommaLocale commaLocale;
        if (!commaLocale.active())
            GTEST_SKIP() << "no locale with a decimal comma installed";
        core.setProperty("Gen", "Value", 2.5);
    }
    EXPECT_EQ(core.getProperty("Gen", "Value"), "2.500000");
}

// The accepted "0" puts a value in the record first. The refused "5" must leave it there, or the
// cache would claim a value the device did not take.
TEST_F(PropertiesTest, failingDeviceWrite_wrapsDeviceErrorAndKeepsRecord)
{
    core.loadDevice("Refusing", "TestDevices", "Refusing");
    core.setProperty("Refusing", "Value", "0");
    const CZRError error = thrownBy([&] { core.setProperty("Refusing", "Value", "5"); });
    EXPECT_EQ(error.getFullMessage(),
              "Cannot set property \"Value\" to \"5\" [ Error in device "
              "\"Refusing\": Value refused (120) ]");
    // The log gets the device's error alone, without the "Cannot set property" text that wraps it
    // for the caller.
    EXPECT_TRUE(
        log.contains("Core:dev:Refusing", 4, "Error in device \"Refusing\": Value refused (120)"));
    EXPECT_EQ(core.getPropertyFromCache("Refusing", "Value"), "0");
}

TEST_F(PropertiesTest, failingDeviceWrite_carriesTheDevicesLabelAndOwnTextAsFields)
{
    core.loadDevice("Refusing", "TestDevices", "Refusing");
    const CZRError error = thrownBy([&] { core.setProperty("Refusing", "Value", "5"); });
    // The outer error belongs to the core call and has no device fault; label, text and code sit
    // on its cause. The text field is the device's own wording, without the "Error in device"
    // prefix or the code.
    EXPECT_EQ(error.getDeviceFault(), nullptr);
    ASSERT_NE(error.getCause(), nullptr);
    const DeviceFault* fault = error.getCause()->getDeviceFault();
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->label, "Refusing");
    EXPECT_EQ(fault->text, "Value refused");
    EXPECT_EQ(fault->code, 120);
    // A copy, as a noted port failure is, keeps them.
    const CZRError copy = *error.getCause();
    ASSERT_NE(copy.getDeviceFault(), nullptr);
    EXPECT_EQ(copy.getDeviceFault()->text, "Value refused");
}

// A failed read is wrapped like a failed write: the core names the property, and the cause gives
// the device, its text and its code.
TEST_F(PropertiesTest, unknownDeviceProperty_failsWithDeviceText)
{
    const CZRError error = thrownBy([&] { core.getProperty("Gen", "Nothing"); });
    EXPECT_EQ(error.getFullMessage(),
              "Cannot get value of property \"Nothing\" [ Error in device "
              "\"Gen\": Invalid property name encountered (2) ]");
}

TEST_F(PropertiesTest, cache_answersWrittenAndReadValuesOnly)
{
    core.setProperty("Gen", "Value", "3");
    EXPECT_EQ(core.getPropertyFromCache("Gen", "Value"), "3");
    // Reading is enough to create the cache entry. Without this call the next look-up would throw
    // code 51, as the one for "Mode" does.
    core.getProperty("Port", "BaudRate");
    EXPECT_EQ(core.getPropertyFromCache("Port", "BaudRate"), "");
    const CZRError error = thrownBy([&] { core.getPropertyFromCache("Gen", "Mode"); });
    EXPECT_EQ(error.getCode(), 51);
    EXPECT_EQ(error.getMessage(), "Property \"Mode\" of device \"Gen\" not found in cache");
    // Core properties are in the cache from the start; this test has neither written nor read
    // TimeoutMs.
    EXPECT_EQ(core.getPropertyFromCache("Core", "TimeoutMs"), "5000");
    EXPECT_EQ(thrownBy([&] { core.getPropertyFromCache(nullptr, "Value"); }).getCode(), 49);
}

// Unloading leaves the record alone, so the cache still answers for a label that getProperty()
// would reject.
TEST_F(PropertiesTest, cacheAfterUnload_keepsEntries)
{
    core.setProperty("Gen", "Value", "9");
    core.unloadDevice("Gen");
    EXPECT_EQ(core.getPropertyFromCache("Gen", "Value"), "9");
}

struct CoreWrite {
    const char* name;
    const char* value;
    int code;
    const char* message;
};

void PrintTo(const CoreWrite& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name, c.value);
}

class CoreWriteTest : public PropertiesTest, public ::testing::WithParamInterface<CoreWrite> {};

TEST_P(CoreWriteTest, refusedCoreWrite_failsWithItsCode)
{
    const CoreWrite& bad = GetParam();
    const CZRError error = thrownBy([&] { core.setProperty("Core", bad.name, bad.value); });
    EXPECT_EQ(error.getCode(), bad.code);
    EXPECT_EQ(error.getMessage(), bad.message);
}

// Code 35 means a known property with an unusable value, 34 an unknown property name. "Port" is a
// loaded device but a serial port, so it cannot take the shutter role, and no group "Channels" has
// been defined.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreWriteTest,
    ::testing::Values(CoreWrite{"Initialize", "2", 35,
                                "Cannot set Core property Initialize to invalid value \"2\""},
                      CoreWrite{"Shutter", "Port", 35,
                                "Cannot set Core property Shutter to invalid value \"Port\""},
                      CoreWrite{
                          "ChannelGroup", "Channels", 35,
                          "Cannot set Core property ChannelGroup to invalid value \"Channels\""},
                      CoreWrite{"Nonsense", "1", 34,
                                "Cannot set invalid Core property (Nonsense) to value \"1\""}),
    testsupport::ParamName());

// A comma in a core property name gives 34 like any other unknown name, not the 33 used for
// reserved characters. Null is still caught first with 49.
TEST_F(PropertiesTest, unknownCoreProperty_readFailsWith34)
{
    for (const char* name : {"Nonsense", "Timeout,Ms"}) {
        const CZRError error = thrownBy([&] { core.getProperty("Core", name); });
        EXPECT_EQ(error.getCode(), 34) << name;
        EXPECT_EQ(error.getMessage(),
                  std::string("Cannot get value of invalid Core property (") + name + ")");
    }
    EXPECT_EQ(thrownBy([&] { core.getProperty("Core", nullptr); }).getCode(), 49);
}

TEST_F(PropertiesTest, newCore_hasTableValues)
{
    // A separate core is used because the fixture's core has already loaded two devices.
    CZRCore fresh;
    for (const char* role :
         {"Camera", "Shutter", "Focus", "XYStage", "ImageProcessor", "SLM", "ChannelGroup"})
        EXPECT_EQ(fresh.getProperty("Core", role), "") << role;
    EXPECT_EQ(fresh.getProperty("Core", "Initialize"), "0");
    EXPECT_EQ(fresh.getProperty("Core", "TimeoutMs"), "5000");
}

// The three devices are Gen and Port from the fixture and the Shutter loaded here. Initializing
// also gives the shutter role to that device without an explicit write, and writing "0" unloads
// the devices and clears the role.
TEST_F(PropertiesTest, initializeOne_initializesEveryDeviceAndZeroUnloadsThem)
{
    core.loadDevice("Shutter", "TestDevices", "Shutter");
    core.setProperty("Core", "Initialize", "1");
    EXPECT_TRUE(log.contains("Core", 2, "Finished initializing 3 devices"));
    EXPECT_EQ(core.getProperty("Core", "Shutter"), "Shutter");
    EXPECT_EQ(core.getPropertyFromCache("Core", "Initialize"), "1");
    core.setProperty("Core", "Initialize", "0");
    EXPECT_TRUE(core.getLoadedDevicesOfType(ZR::AnyType).empty());
    EXPECT_EQ(core.getProperty("Core", "Shutter"), "");
}

// storedValue is what a read gives right after the write, valueAfterRefresh what it gives once the
// table has been rebuilt from the timeout actually in force.
struct TimeoutWrite {
    const char* value;
    const char* storedValue;
    const char* valueAfterRefresh;
};

void PrintTo(const TimeoutWrite& c, std::ostream* out)
{
    *out << testsupport::caseName(c.value);
}

class TimeoutWriteTest : public PropertiesTest,
                         public ::testing::WithParamInterface<TimeoutWrite> {};

TEST_P(TimeoutWriteTest, timeoutWrite_takesLeadingPositiveNumberOnly)
{
    core.setProperty("Core", "TimeoutMs", GetParam().value);
    EXPECT_EQ(core.getProperty("Core", "TimeoutMs"), GetParam().storedValue);
    // Unloading serves here to make the core refresh its property table.
    core.unloadAllDevices();
    EXPECT_EQ(core.getProperty("Core", "TimeoutMs"), GetParam().valueAfterRefresh);
}

// The text is stored as written, whatever it is. "120ms" takes effect as 120. Zero, a negative
// number, a word and a number too large to fit leave the timeout at 5000, which shows after the
// refresh.
INSTANTIATE_TEST_SUITE_P(
    Values, TimeoutWriteTest,
    ::testing::Values(TimeoutWrite{"250", "250", "250"}, TimeoutWrite{"0", "0", "5000"},
                      TimeoutWrite{"120ms", "120ms", "120"}, TimeoutWrite{"-5", "-5", "5000"},
                      TimeoutWrite{"soon", "soon", "5000"},
                      TimeoutWrite{"99999999999999999999", "99999999999999999999", "5000"}),
    testsupport::ParamName());

// An empty value clears the role instead of failing as an unknown label, and the cache follows
// both the setting and the clearing.
TEST_F(PropertiesTest, shutterRole_setsClearsLogsAndRecords)
{
    core.loadDevice("Shutter", "TestDevices", "Shutter");
    core.initializeDevice("Shutter");
    core.setProperty("Core", "Shutter", "Shutter");
    EXPECT_EQ(core.getPropertyFromCache("Core", "Shutter"), "Shutter");
    core.setProperty("Core", "Shutter", "");
    EXPECT_TRUE(log.contains("Core", 2, "Default shutter unset"));
    EXPECT_EQ(core.getProperty("Core", "Shutter"), "");
    EXPECT_EQ(core.getPropertyFromCache("Core", "Shutter"), "");
}

// Initializing gave Shutter the role. Once it is unloaded, its label can no longer be assigned,
// and after the refresh by unloadAllDevices() the role must not name the missing device.
TEST_F(PropertiesTest, roleOfUnloadedDevice_readsEmptyAfterRefresh)
{
    core.loadDevice("Shutter", "TestDevices", "Shutter");
    core.initializeAllDevices();
    core.unloadDevice("Shutter");
    const CZRError error = thrownBy([&] { core.setProperty("Core", "Shutter", "Shutter"); });
    EXPECT_EQ(error.getMessage(), "No device with label \"Shutter\"");
    core.unloadAllDevices();
    EXPECT_EQ(core.getProperty("Core", "Shutter"), "");
}

TEST_F(PropertiesTest, coreWrite_isLoggedAndRecorded)
{
    core.setProperty("Core", "TimeoutMs", "700");
    EXPECT_TRUE(log.contains("Core", 1, "Will set Core property: TimeoutMs = 700"));
    EXPECT_TRUE(log.contains("Core", 1, "Did set Core property: TimeoutMs = 700"));
}

// AnswerTimeout is written first and BaudRate after it. Gen refuses the first one, so the call
// throws there, and the log shows that BaudRate was not attempted. Properties set before a failure
// are therefore not followed by the rest.
TEST_F(PropertiesTest, serialProperties_areSetInOrderAndStopAtFirstFailure)
{
    core.setSerialProperties("Port", "500", "115200", "0", "Off", "None", "1");
    EXPECT_EQ(core.getProperty("Port", "BaudRate"), "115200");
    EXPECT_EQ(core.getProperty("Port", "StopBits"), "1");
    const CZRError error =
        thrownBy([&] { core.setSerialProperties("Gen", "1", "2", "3", "4", "5", "6"); });
    EXPECT_EQ(error.getMessage(), "Cannot set property \"AnswerTimeout\" to \"1\"");
    EXPECT_EQ(log.count("Core:dev:Gen", "Will set property \"BaudRate\""), 0u);
}

} // namespace

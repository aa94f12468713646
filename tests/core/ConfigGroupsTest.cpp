// Configuration groups: name rules, applying presets with retry passes,
// waiting and matching the current state.
#include "CaseName.h"
#include "CoreTestHelpers.h"

namespace {

// Loads two devices to configure: Gen takes a plain Value, while the Level of Dep depends on its
// Mode, which starts as auto.
class ConfigGroupsTest : public CoreTest {
protected:
    void SetUp() override
    {
        core.loadDevice("Dep", "TestDevices", "Interdependent");
        core.loadDevice("Gen", "TestDevices", "Generic");
    }
};

// Applying a missing preset is an error, but asking for the current preset or the list of presets
// of an unknown group gives an empty answer.
TEST_F(ConfigGroupsTest, noGroups_setConfigFails20AndCurrentIsEmpty)
{
    const CZRError error = thrownBy([&] { core.setConfig("System", "Shutdown"); });
    EXPECT_EQ(error.getCode(), 20);
    EXPECT_EQ(error.getMessage(),
              "Preset \"Shutdown\" of configuration group \"System\" does not exist");
    EXPECT_EQ(core.getCurrentConfig("Channel"), "");
    EXPECT_TRUE(core.getAvailableConfigs("Channel").empty());
}

TEST_F(ConfigGroupsTest, missingPreset_getConfigLogsAndFails20)
{
    const CZRError error = thrownBy([&] { core.getConfig("Light", "Bright"); });
    EXPECT_EQ(error.getCode(), 20);
    EXPECT_EQ(error.getMessage(),
              "Configuration group \"Light\" or its preset \"Bright\" does not exist");
    // The log line puts group and preset where a device label usually stands, and its wording
    // differs from that of the thrown message.
    EXPECT_TRUE(log.contains("Core", 4,
                             "Error occurred in device Light/Bright: Configuration not defined"));
}

// The names are plain pointers so that null can be a case. The code is expected from both
// defineConfig and setConfig, the message is checked for defineConfig only.
struct BadNames {
    const char* group;
    const char* preset;
    int code;
    const char* message;
};

// GoogleTest finds this through the namespace of BadNames, so the two must stay together. Without
// it, a failing case would be printed as raw bytes.
void PrintTo(const BadNames& c, std::ostream* out)
{
    *out << testsupport::caseName(c.group, c.preset);
}

class ConfigNameTest : public ConfigGroupsTest, public ::testing::WithParamInterface<BadNames> {};

TEST_P(ConfigNameTest, badName_failsWithItsCode)
{
    const BadNames& bad = GetParam();
    const CZRError error =
        thrownBy([&] { core.defineConfig(bad.group, bad.preset, "Gen", "Value", "1"); });
    EXPECT_EQ(error.getCode(), bad.code);
    EXPECT_EQ(error.getMessage(), bad.message);
    // No such preset was ever stored, so a lookup would give 20. Getting the name's own code shows
    // that setConfig checks names before it looks anything up.
    EXPECT_EQ(thrownBy([&] { core.setConfig(bad.group, bad.preset); }).getCode(), bad.code);
}

// A null gives 49 for either name, but a comma gives 33 in a group name and 44 in a preset name.
// Preset names also refuse slash, backslash, asterisk, exclamation mark and apostrophe.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConfigNameTest,
    ::testing::Values(
        BadNames{nullptr, "P", 49, "Null configuration group name"},
        BadNames{"G,1", "P", 33, "Configuration group name \"G,1\" contains reserved characters"},
        BadNames{"G", nullptr, 49, "Null configuration preset name"},
        BadNames{"G", "P,1", 44,
                 "Configuration preset name \"P,1\" contains reserved or invalid characters"},
        BadNames{"G", "a/b", 44,
                 "Configuration preset name \"a/b\" contains reserved or invalid characters"},
        BadNames{"G", "a\\b", 44,
                 "Configuration preset name \"a\\b\" contains reserved or invalid characters"},
        BadNames{"G", "a*", 44,
                 "Configuration preset name \"a*\" contains reserved or invalid characters"},
        BadNames{"G", "a!", 44,
                 "Configuration preset name \"a!\" contains reserved or invalid characters"},
        BadNames{"G", "it's", 44,
                 "Configuration preset name \"it's\" contains reserved or invalid characters"}),
    testsupport::ParamName());

// Level comes first while Mode is still auto, so the first pass fails on it but goes on to set
// Mode to manual. The second pass can then set Level to 7.
TEST_F(ConfigGroupsTest, dependentSettingsInWrongOrder_succeedAfterOneRetry)
{
    core.defineConfig("Mode", "Manual", "Dep", "Level", "7");
    core.defineConfig("Mode", "Manual", "Dep", "Mode", "manual");
    core.setConfig("Mode", "Manual");
    EXPECT_EQ(core.getProperty("Dep", "Level"), "7");
    EXPECT_EQ(core.getPropertyFromCache("Dep", "Level"), "7");
    // A failure that the retry cures must leave no error line in the log.
    EXPECT_EQ(log.count("Core", "Error occurred in device"), 0u);
    EXPECT_TRUE(log.contains("Core", 1, "Config group Mode: will apply preset Manual"));
    EXPECT_TRUE(log.contains("Core", 1, "Config group Mode: did apply preset Manual"));
}

// Refusing turns the value down in both passes, so the retry cannot help and the preset fails as a
// whole with 22.
TEST_F(ConfigGroupsTest, refusedSetting_failsWith22AfterOneRetry)
{
    core.loadDevice("Refusing", "TestDevices", "Refusing");
    core.defineConfig("G", "P", "Gen", "Value", "4");
    core.defineConfig("G", "P", "Refusing", "Value", "5");
    const CZRError error = thrownBy([&] { core.setConfig("G", "P"); });
    EXPECT_EQ(error.getCode(), 22);
    // The device's own code, 120, shows only inside the brackets; the thrown error carries the
    // core's 22. The same text is used for the message and the log line.
    const std::string deviceError = "Cannot set property \"Value\" to \"5\" [ Error in device "
                                    "\"Refusing\": Value refused (120) ]";
    EXPECT_EQ(error.getMessage(), deviceError);
    const auto lines = log.find("Core", "Error occurred in device ");
    // Two passes fail but one line is expected, so the refusal must be logged once, not per pass.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Error occurred in device Refusing: " + deviceError);
    // Settings that were accepted stay in force when the preset fails: nothing is rolled back.
    EXPECT_EQ(core.getProperty("Gen", "Value"), "4");
}

// An unknown label is not treated like a refused value: it gives 1 instead of 22 and ends the run
// at that entry. Value, placed before Ghost, is set to 3, while Mode, placed after it, stays auto.
TEST_F(ConfigGroupsTest, unknownLabel_failsAtOnceKeepingEarlierSettings)
{
    core.defineConfig("G", "P", "Gen", "Value", "3");
    core.defineConfig("G", "P", "Ghost", "Value", "1");
    core.defineConfig("G", "P", "Dep", "Mode", "manual");
    const CZRError error = thrownBy([&] { core.setConfig("G", "P"); });
    EXPECT_EQ(error.getCode(), 1);
    EXPECT_EQ(error.getMessage(), "No device with label \"Ghost\"");
    EXPECT_EQ(core.getProperty("Gen", "Value"), "3");
    EXPECT_EQ(core.getProperty("Dep", "Mode"), "auto");
}

// The label Core addresses the core's own properties, so a preset can change them with no device
// of that name loaded. The cached value has to follow as well.
TEST_F(ConfigGroupsTest, coreSetting_inPresetSetsCoreProperty)
{
    core.defineConfig("G", "Fast", "Core", "TimeoutMs", "60");
    core.setConfig("G", "Fast");
    EXPECT_EQ(core.getProperty("Core", "TimeoutMs"), "60");
    EXPECT_EQ(core.getPropertyFromCache("Core", "TimeoutMs"), "60");
}

TEST_F(ConfigGroupsTest, currentConfig_isFirstMatchingPresetInNameOrder)
{
    core.defineConfig("Level", "High", "Gen", "Value", "9");
    // Asks for the same value as High on purpose. Any sorts before High, so after High is applied
    // the current preset reads as Any: the answer comes from matching the state, not from
    // remembering the last preset set.
    core.defineConfig("Level", "Any", "Gen", "Value", "9");
    core.defineConfig("Level", "Low", "Gen", "Value", "1");
    EXPECT_EQ(core.getAvailableConfigs("Level"), (std::vector<std::string>{"Any", "High", "Low"}));
    EXPECT_EQ(core.getCurrentConfig("Level"), "");
    core.setConfig("Level", "Low");
    EXPECT_EQ(core.getCurrentConfig("Level"), "Low");
    core.setConfig("Level", "High");
    EXPECT_EQ(core.getCurrentConfig("Level"), "Any");
    const Configuration state = core.getConfigGroupState("Level", true);
    // Three presets name the same property, yet the group state holds it once.
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state.settings()[0].value, "9");
}

// A timeout while waiting for a preset is logged and not thrown, unlike in waitForDevice. The
// preset is not applied first: the call just waits for the devices it names. The short TimeoutMs
// keeps the test quick.
TEST_F(ConfigGroupsTest, waitForConfigWithBusyDevice_logsAndReturns)
{
    core.setProperty("Core", "TimeoutMs", "30");
    core.loadDevice("Busy", "TestDevices", "Busy");
    core.defineConfig("G", "P", "Busy", "Value", "1");
    EXPECT_NO_THROW(core.waitForConfig("G", "P"));
    EXPECT_TRUE(log.contains("Core", 4,
                             "Error occurred in device waitForConfig: Wait for device "
                             "\"Busy\" timed out after 30ms"));
}

TEST_F(ConfigGroupsTest, unloadAll_emptiesGroups)
{
    core.defineConfig("G", "P", "Gen", "Value", "1");
    core.unloadAllDevices();
    EXPECT_TRUE(core.getAvailableConfigs("G").empty());
}

TEST_F(ConfigGroupsTest, resetWithShutdownPreset_appliesItBeforeUnloading)
{
    core.defineConfig("System", "Shutdown", "Gen", "Value", "0");
    // This property does not exist, so applying the preset fails and leaves a log line that proves
    // reset tried it. The failure must not stop reset from unloading the devices.
    core.defineConfig("System", "Shutdown", "Gen", "Missing", "0");
    core.reset();
    EXPECT_TRUE(log.contains("Core", 4,
                             "Error occurred in device ZRCore::reset: problem setting "
                             "System Shutdown configuration"));
    EXPECT_TRUE(core.getLoadedDevicesOfType(ZR::AnyType).empty());
}

} // namespace

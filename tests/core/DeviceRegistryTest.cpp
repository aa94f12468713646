// Device creation, type decisions, look-ups and unloading in the registry,
// driven through the core with the test modules.
#include "CPluginManager.h"
#include "CaseName.h"
#include "CoreTestHelpers.h"
#include "DeviceManager.h"
#include "DeviceTypeName.h"
#include "LogManager.h"
#include "TestSerial.h"

namespace {

using DeviceRegistryTest = CoreTest;

// The refusal has two layers: the outer error names the requested device and module, and its cause
// carries the label conflict with code 16. getSpecificCode() on the outer error also gives 16, so
// a caller need not walk the chain to learn the reason.
TEST_F(DeviceRegistryTest, labelInUse_failsWithCode16AndCreatesNoDevice)
{
    core.loadDevice("A", "TestDevices", "Generic");
    const CZRError error = thrownBy([&] { core.loadDevice("A", "TestDevices", "Shutter"); });
    EXPECT_EQ(error.getMessage(),
              "Failed to load device \"Shutter\" from adapter module \"TestDevices\"");
    ASSERT_NE(error.getCause(), nullptr);
    EXPECT_EQ(error.getCause()->getCode(), 16);
    EXPECT_EQ(error.getCause()->getMessage(), "The specified device label \"A\" is already in use");
    EXPECT_EQ(error.getSpecificCode(), 16);
    // "A" is still listed once and there is no shutter, so the Generic device from the first load
    // kept its label. A Shutter that had replaced it would show up in the second list.
    EXPECT_EQ(core.getLoadedDevicesOfType(ZR::AnyType), std::vector<std::string>{"A"});
    EXPECT_EQ(core.getLoadedDevicesOfType(ZR::ShutterDevice), std::vector<std::string>{});
}

// The core must list "S" as a shutter from the type the device itself reports, because the type
// look-up in this module gives no answer to compare with.
TEST_F(DeviceRegistryTest, moduleTypeLookupFalse_usesDeviceOwnType)
{
    core.loadDevice("S", "TestUnregistered", "Unregistered");
    EXPECT_EQ(core.getLoadedDevicesOfType(ZR::ShutterDevice), std::vector<std::string>{"S"});
}

// A name mismatch is tolerated: the load must not throw, and it leaves one level 3 entry under
// "Core:dev:O", the core's logger for the label, not for the device name.
TEST_F(DeviceRegistryTest, deviceReportingOtherName_loadsWithOneWarning)
{
    core.loadDevice("O", "TestDevices", "OtherName");
    const auto warnings = log.find("Core:dev:O", "Requested device named ");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, 3);
    EXPECT_EQ(warnings[0].text,
              "Requested device named \"OtherName\" but the actual device "
              "is named \"SomethingElse\"");
}

struct RefusedDevice {
    const char* deviceName;
    const char* cause;
};

// googletest finds PrintTo by argument-dependent look-up, so it has to stay in the namespace of
// the type it prints.
void PrintTo(const RefusedDevice& c, std::ostream* out)
{
    *out << testsupport::caseName(c.deviceName);
}

// WithParamInterface is used instead of TestWithParam because the fixture already derives from
// testing::Test, and TestWithParam would bring in that base a second time.
class RefusedDeviceTest : public DeviceRegistryTest,
                          public ::testing::WithParamInterface<RefusedDevice> {};

TEST_P(RefusedDeviceTest, loading_failsAndRegistersNothing)
{
    const CZRError error =
        thrownBy([&] { core.loadDevice("D", "TestDevices", GetParam().deviceName); });
    // ASSERT leaves the test here on a null cause, before the next line dereferences it.
    ASSERT_NE(error.getCause(), nullptr);
    EXPECT_EQ(error.getCause()->getMessage(), GetParam().cause);
    EXPECT_TRUE(core.getLoadedDevicesOfType(ZR::AnyType).empty());
    // The label is free again.
    EXPECT_NO_THROW(core.loadDevice("D", "TestDevices", "Generic"));
}

// The cases fail for different reasons: an unusable type, a type that contradicts the expected
// one, a name too long for its buffer, and no instance at all. The overflow text names the label
// "D" and not the device name, so it depends on the label used in the test body.
INSTANTIATE_TEST_SUITE_P(
    Devices, RefusedDeviceTest,
    ::testing::Values(RefusedDevice{"CoreTyped",
                                    "Device \"CoreTyped\" of device adapter \"TestDevices\" "
                                    "has invalid or unknown type (\"Core\")"},
                      RefusedDevice{"WrongType",
                                    "Device \"WrongType\" of device adapter \"TestDevices\" was "
                                    "expected to be type Shutter but turned out to be type "
                                    "Generic"},
                      RefusedDevice{"OverlongName",
                                    "Buffer overflow in device \"D\" while calling GetName(); "
                                    "this is most likely a bug in the device adapter"},
                      RefusedDevice{"NoSuchDevice",
                                    "Device adapter \"TestDevices\" failed to instantiate "
                                    "device \"NoSuchDevice\""}),
    testsupport::ParamName());

// Shutter2 is loaded before Shutter1 so that a list sorted by label would fail. Gen sits between
// them to show that filtering by type keeps the remaining labels in their load order.
TEST_F(DeviceRegistryTest, devicesOfType_listLabelsInLoadOrder)
{
    core.loadDevice("Shutter2", "TestDevices", "Shutter");
    core.loadDevice("Gen", "TestDevices", "Generic");
    core.loadDevice("Shutter1", "TestDevices", "Shutter");
    EXPECT_EQ(core.getLoadedDevicesOfType(ZR::AnyType),
              (std::vector<std::string>{"Shutter2", "Gen", "Shutter1"}));
    EXPECT_EQ(core.getLoadedDevicesOfType(ZR::ShutterDevice),
              (std::vector<std::string>{"Shutter2", "Shutter1"}));
    // The core answers to its own type with the label "Core", although the AnyType list above
    // leaves it out.
    EXPECT_EQ(core.getLoadedDevicesOfType(ZR::CoreDevice), std::vector<std::string>{"Core"});
}

// The expected order is the reverse of loading: Other, Board, Port. The port was loaded first and
// so must still be there while the board shuts down.
TEST_F(DeviceRegistryTest, unloadAll_shutsBoardDownBeforeSerialPort)
{
    core.loadDevice("Port", "TestSerial", "ttyOrder");
    core.loadDevice("Board", "TestDevices", "Shutter");
    core.loadDevice("Other", "TestDevices", "Generic");
    core.unloadAllDevices();
    std::vector<std::string> shutdownOrder;
    // The devices write "Shutdown" through their own loggers, named "dev:" plus the label. Picking
    // the entries with exactly that text gives the order of the shutdown calls.
    for (const LogEntry& entry : log.entries())
        if (entry.text == "Shutdown")
            shutdownOrder.push_back(entry.logger);
    EXPECT_EQ(shutdownOrder, (std::vector<std::string>{"dev:Other", "dev:Board", "dev:Port"}));
    EXPECT_TRUE(core.getLoadedDevicesOfType(ZR::AnyType).empty());
}

// One refused shutdown makes the whole call fail and leaves both devices registered, including
// Good, which had no error of its own. The device's text and its code 122 reach the caller without
// a wrapping error.
TEST_F(DeviceRegistryTest, failedShutdownInUnloadAll_keepsRegistry)
{
    core.loadDevice("Good", "TestDevices", "Generic");
    core.loadDevice("Stubborn", "TestDevices", "FailingShutdown");
    const CZRError error = thrownBy([&] { core.unloadAllDevices(); });
    EXPECT_EQ(error.getMessage(), "Error in device \"Stubborn\": Shutdown refused (122)");
    EXPECT_EQ(log.count("Core", "Error occurred in device ZRCore::unloadAllDevices: "), 1u);
    EXPECT_EQ(core.getLoadedDevicesOfType(ZR::AnyType),
              (std::vector<std::string>{"Good", "Stubborn"}));
}

TEST_F(DeviceRegistryTest, unloadedDevice_isGoneAndOthersKeepOrder)
{
    core.loadDevice("A", "TestDevices", "Generic");
    core.loadDevice("B", "TestDevices", "Generic");
    core.loadDevice("C", "TestDevices", "Generic");
    core.unloadDevice("B");
    EXPECT_EQ(core.getLoadedDevicesOfType(ZR::AnyType), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(log.contains("Core", 1, "Will unload device B"));
    EXPECT_TRUE(log.contains("Core", 1, "Did unload device B"));
    // The second unload shows that the label is really gone. The failure is thrown and also logged
    // at level 4, with the name of the core call in front.
    const CZRError error = thrownBy([&] { core.unloadDevice("B"); });
    EXPECT_EQ(error.getMessage(), "No device with label \"B\"");
    EXPECT_TRUE(log.contains("Core", 4,
                             "Error occurred in device ZRCore::unloadDevice: No device with "
                             "label \"B\""));
}

// This test drives the registry without a CZRCore, so it has to supply the module adapter and both
// loggers itself.
TEST(DeviceManagerTest, description_isKeptOrEmptyWhenModuleHasNone)
{
    zr::LogManager logs;
    CPluginManager plugins;
    // Locals are destroyed in reverse order, so the registry goes before the plugin manager and
    // the log manager that its devices were loaded with.
    zr::DeviceManager registry;
    const auto load = [&](const char* moduleName, const char* deviceName, const char* label) {
        return registry.loadDevice(plugins.getDeviceAdapter(moduleName), deviceName, label,
                                   logs.newLogger("dev:"), logs.newLogger("Core:dev:"));
    };
    // 1023 characters and the terminating null make 1024 bytes, and the text must arrive uncut.
    EXPECT_EQ(load("TestDevices", "Description1023", "Long")->description(),
              std::string(1023, 'd'));
    // A missing description does not stop the load; the device just has an empty one.
    EXPECT_EQ(load("TestUnregistered", "Unregistered", "None")->description(), "");
    // The raw pointer must lead back to the same device object. After unloading, found is still
    // held here, so raw() can be called, but the registry must no longer accept the pointer it
    // returns.
    const auto found = registry.getDevice("Long");
    EXPECT_EQ(registry.getDevice(found->raw()), found);
    registry.unloadDevice(found);
    EXPECT_EQ(thrownBy([&] { registry.getDevice(found->raw()); }).getMessage(),
              "Invalid device pointer");
}

// The position in the list is the type number, so index 4 is "Shutter". "Invalid" stands at 3, a
// gap between named types, and at 14, one past the last named type; -1 checks the other end.
TEST(DeviceTypeNameTest, everyNumber_hasItsName)
{
    const std::vector<std::string> names = {
        "Unknown", "Any",  "Camera",         "Invalid",  "Shutter", "Serial", "Generic", "Stage",
        "XYStage", "Core", "ImageProcessor", "SignalIO", "SLM",     "Hub",    "Invalid"};
    for (int type = 0; type < static_cast<int>(names.size()); ++type)
        EXPECT_EQ(deviceTypeName(type), names[type]) << "type " << type;
    EXPECT_EQ(deviceTypeName(-1), "Invalid");
}

} // namespace

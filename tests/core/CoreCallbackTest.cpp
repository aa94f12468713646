// The callback slots that do not route serial traffic, called by a real
// test device through the core or directly on a callback of a real core.
#include "CoreCallback.h"
#include "CoreTestHelpers.h"

#include <cstring>

namespace {

// Reaches the callback in two ways: through Board, a loaded device that calls its slots on
// request, and directly through a callback object built on the same core.
class CoreCallbackTest : public CoreTest {
protected:
    void SetUp() override
    {
        core.loadDevice("Board", "TestDevices", "Shutter");
        core.loadDevice("Gen", "TestDevices", "Generic");
    }

    // Setting Probe makes Board call the slot that action names, and ProbeResult then holds the
    // returned number. Arguments travel through the other Probe properties, so they must be set
    // before this call; text results are read from ProbeAnswer.
    int probe(const std::string& action)
    {
        core.setProperty("Board", "Probe", action.c_str());
        return std::stoi(core.getProperty("Board", "ProbeResult"));
    }

    CoreCallback callback{core};
    // An address that is not registered as a device. No ZR::Device lives there, so it serves for
    // comparison only and must not be dereferenced.
    const ZR::Device* stranger = reinterpret_cast<const ZR::Device*>(&callback);
};

TEST_F(CoreCallbackTest, deviceLogMessage_goesToItsOwnLogger)
{
    core.setProperty("Board", "ProbeText", "hello");
    EXPECT_EQ(probe("log"), 0);
    EXPECT_TRUE(log.contains("dev:Board", 2, "hello"));
    EXPECT_EQ(probe("debuglog"), 0);
    EXPECT_TRUE(log.contains("dev:Board", 1, "hello"));
}

// With no device logger to use, the message goes to the core's log as an error. LogMessage still
// answers 0, while AcqFinished answers 1.
TEST_F(CoreCallbackTest, unregisteredCaller_getsCoreErrorLine)
{
    EXPECT_EQ(callback.LogMessage(stranger, "lost", false), 0);
    EXPECT_TRUE(log.contains("Core", 4, "Attempt to log message from unregistered device: lost"));
    EXPECT_EQ(callback.AcqFinished(stranger), 1);
    EXPECT_TRUE(log.contains("Core", 4, "AcqFinished() called from unregistered device"));
}

TEST_F(CoreCallbackTest, getDevice_findsOthersButNeverCaller)
{
    core.setProperty("Board", "ProbePort", "Gen");
    EXPECT_EQ(probe("getdevice"), 1);
    // Board is loaded, so the lookup alone would find it. The 0 shows that a device asking for
    // itself gets nothing, just as for an unknown label.
    core.setProperty("Board", "ProbePort", "Board");
    EXPECT_EQ(probe("getdevice"), 0);
    core.setProperty("Board", "ProbePort", "Nobody");
    EXPECT_EQ(probe("getdevice"), 0);
    EXPECT_EQ(callback.GetDevice(nullptr, "Gen"), nullptr);
}

TEST_F(CoreCallbackTest, propertySlots_giveCoreCodes)
{
    core.setProperty("Board", "ProbePort", "Gen");
    core.setProperty("Board", "ProbeText", "Value");
    core.setProperty("Board", "ProbeValue", "17");
    EXPECT_EQ(probe("setproperty"), 0);
    EXPECT_EQ(probe("getproperty"), 0);
    EXPECT_EQ(core.getProperty("Board", "ProbeAnswer"), "17");
    // A value set by one device on another must also reach the core's cache.
    EXPECT_EQ(core.getPropertyFromCache("Gen", "Value"), "17");
    char value[ZR::MaxStrLength] = {};
    // Bad arguments come back as codes, not exceptions: 33 for the comma in the property name and
    // 49 for the null label.
    EXPECT_EQ(callback.GetDeviceProperty("Gen", "Va,lue", value), 33);
    EXPECT_EQ(callback.SetDeviceProperty(nullptr, "Value", "1"), 49);
    EXPECT_EQ(callback.GetDeviceProperty("Core", "TimeoutMs", value), 0);
    EXPECT_STREQ(value, "5000");
}

TEST_F(CoreCallbackTest, loadedDeviceOfType_indexPastEndIsEmpty)
{
    core.setProperty("Board", "ProbeText", "6");
    // ProbeLength serves as the index here. Only one loaded device matches the type, so index 0
    // gives Gen and index 1 is past the end, which gives an empty name.
    core.setProperty("Board", "ProbeLength", "0");
    probe("devicesoftype");
    EXPECT_EQ(core.getProperty("Board", "ProbeAnswer"), "Gen");
    core.setProperty("Board", "ProbeLength", "1");
    probe("devicesoftype");
    EXPECT_EQ(core.getProperty("Board", "ProbeAnswer"), "");
}

TEST_F(CoreCallbackTest, postedErrors_comeOutOldestFirstAndCut)
{
    callback.PostError(5, "first error");
    callback.PostError(6, "second");
    int code = -1;
    int copied = -1;
    // Room for five characters and the terminating null, so "first error" is cut to "first". The
    // copied count, 5, leaves the null out.
    char text[6] = {};
    callback.TakePostedError(code, text, sizeof text, copied);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(copied, 5);
    EXPECT_STREQ(text, "first");
    // The second error is still queued and is dropped here. Taking from the empty queue then gives
    // code 0 and length 0, overwriting the earlier values.
    callback.ClearPostedErrors();
    callback.TakePostedError(code, text, sizeof text, copied);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(copied, 0);
}

TEST_F(CoreCallbackTest, clock_isMonotonicMicroseconds)
{
    const int64_t first = callback.GetClockTicksUs(nullptr);
    const int64_t second = callback.GetCurrentTime(nullptr).microseconds;
    // Equal values are allowed, as both calls may fall within the same microsecond. Comparing the
    // two slots also requires them to read the same clock.
    EXPECT_GE(second, first);
}

TEST_F(CoreCallbackTest, configurationSlotsWithoutGroups_failOrAnswerEmpty)
{
    // The callback answers with 29 where the core itself throws 20 for the same missing preset.
    EXPECT_EQ(callback.SetConfig("System", "Shutdown"), 29);
    // Filled beforehand so that the empty answer has to be written. A group without presets counts
    // as success with an empty name, whereas an invalid group name is a failure.
    char name[8] = "x";
    EXPECT_EQ(callback.GetCurrentConfig("Channel", sizeof name, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(callback.GetCurrentConfig("Bad,Group", sizeof name, name), 29);
    char preset[ZR::MaxStrLength] = "x";
    EXPECT_EQ(callback.GetChannelConfig(preset, 0), 0);
    EXPECT_STREQ(preset, "");
    EXPECT_EQ(callback.GetChannelConfig(nullptr, 0), 33);
}

// These slots must cope with null arguments and answer with an error code, false or null.
// OnPropertyChanged is the exception: it reports success, 0, even for a null device.
TEST_F(CoreCallbackTest, familySlots_answerFailure)
{
    EXPECT_EQ(callback.InsertImage(nullptr, nullptr, 1, 1, 1, nullptr, false), 31);
    EXPECT_FALSE(callback.InitializeImageBuffer(1, 1, 1, 1, 1));
    EXPECT_EQ(callback.GetImage(), nullptr);
    double exposure = 0.0;
    EXPECT_EQ(callback.GetExposure(exposure), 28);
    EXPECT_EQ(callback.GetImageProcessor(nullptr), nullptr);
    EXPECT_EQ(callback.GetParentHub(nullptr), nullptr);
    EXPECT_EQ(callback.OnPropertyChanged(nullptr, "Value", "1"), 0);
}

} // namespace

/*
 * Pins down what the shared device base answers through the device interface: error texts,
 * properties and sequences, strings at their size limit, and serial helpers without a core. Errors
 * are checked in the two steps in which the base reports them: a call returns a bare code and may
 * record a property name or a note, and a later GetErrorText adds that record to the text and may
 * use it up. The order of calls within a test therefore matters. Every fixture test gets a fresh
 * KitShutter, so no record leaks from one test into the next.
 */
#include "Action.h"
#include "CShutterBase.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The smallest shutter on the kit: one writable, one read-only, one
// sequenceable property.
class KitShutter : public CShutterBase<KitShutter> {
public:
    // The index test relies on what stands at index 0: "color" without the hub property, "HubID"
    // with it.
    explicit KitShutter(bool withHubId = false)
    {
        if (withHubId)
            Properties().CreateProperty("HubID", "", ZR::StringType, false);
        Properties().CreateProperty("color", "red", ZR::StringType, false);
        Properties().CreateProperty("fixed", "1", ZR::IntegerType, true);
        // The action can point at the private OnSteps because its address is taken inside the
        // class.
        Properties().CreateProperty("steps", "0", ZR::IntegerType, false,
                                    new ZR::Action<KitShutter>(this, &KitShutter::OnSteps));
        Properties().Find("steps")->SetSequenceable(4);
    }

    bool IsBusy() override { return false; }
    int Initialize() override { return ZR::Ok; }
    int Shutdown() override { return ZR::Ok; }
    void GetName(char* name) const override { CopyLimitedString(name, "KitShutter"); }
    int SetOpen(bool) override { return ZR::Ok; }
    int GetOpen(bool&) override { return ZR::Ok; }
    int Pulse(double) override { return ZR::Ok; }

    // The last ActionKind that reached OnSteps. It starts at 0, which is no ActionKind, so an
    // action that never ran can be told apart.
    int lastKind = 0;

private:
    // Answers 77 to a load only. No ErrorCode has that number, so a 77 from LoadPropertySequence
    // shows that the action's own result is passed on unchanged.
    int OnSteps(ZR::PropertyBase*, ZR::ActionKind kind)
    {
        lastKind = kind;
        return kind == ZR::SequenceLoaded ? 77 : ZR::Ok;
    }
};

// Exists for the type test, which needs a second interface under the base. The empty overrides
// fill the slots that would otherwise leave the class abstract.
class KitSerial : public CDeviceBase<ZR::Serial, KitSerial> {
public:
    bool IsBusy() override { return false; }
    int Initialize() override { return ZR::Ok; }
    int Shutdown() override { return ZR::Ok; }
    void GetName(char* name) const override { CopyLimitedString(name, "KitSerial"); }
    int GetPortType() const override { return 0; }
    int SetCommand(const char*, const char*) override { return ZR::Ok; }
    int GetAnswer(char*, unsigned, const char*) override { return ZR::Ok; }
    int Write(const unsigned char*, uint32_t) override { return ZR::Ok; }
    int Read(unsigned char*, uint32_t, uint32_t&) override { return ZR::Ok; }
    int Purge() override { return ZR::Ok; }
};

class DeviceBaseTest : public testing::Test {
protected:
    // Every call is a real GetErrorText and can use up a recorded name or note, so an extra call
    // in a test changes what the next one sees.
    std::string errorText(int code, bool expectedFound = true)
    {
        char text[ZR::MaxStrLength] = {};
        EXPECT_EQ(device.GetErrorText(code, text), expectedFound) << code;
        return text;
    }

    KitShutter device;
};

struct ErrorTextCase {
    int code;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorTextCase. Without it a case is printed as raw bytes, including a pointer that can differ
// from run to run.
void PrintTo(const ErrorTextCase& c, std::ostream* out)
{
    *out << testsupport::caseName("code", c.code);
}

// TEST_P needs a fixture with a parameter; deriving one keeps the TEST_F tests on DeviceBaseTest
// free of it.
class RegisteredErrorText : public DeviceBaseTest,
                            public testing::WithParamInterface<ErrorTextCase> {};

// Nothing has been recorded on the fresh device, so the texts of codes 2 to 5 end after the colon
// and space, where a property name would follow.
TEST_P(RegisteredErrorText, isExact)
{
    EXPECT_EQ(errorText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegisteredErrorText,
    testing::Values(
        ErrorTextCase{1, "Unknown error in the device"},
        ErrorTextCase{2, "Invalid property name encountered: "},
        ErrorTextCase{3, "Invalid property value: "},
        ErrorTextCase{4, "Duplicate property names are not allowed: "},
        ErrorTextCase{5, "Invalid property type: "},
        ErrorTextCase{6, "Native module failed to load"},
        ErrorTextCase{7, "Unsupported data format encountered"},
        ErrorTextCase{8, "Device adapter inconsistent with the actual device"},
        ErrorTextCase{9, "Device not supported by the adapter"},
        ErrorTextCase{10, "Label not defined"}, ErrorTextCase{11, "Unsupported device command"},
        ErrorTextCase{12, "Invalid state (position) requested"},
        ErrorTextCase{13, "No callback registered"},
        ErrorTextCase{14, "Serial command failed.  Is the device connected to the serial port?"},
        ErrorTextCase{15, "Serial buffer overrun."},
        ErrorTextCase{16,
                      "Unexpected response from serial port. Is the device connected to the "
                      "correct serial port?"},
        ErrorTextCase{17, "Serial timeout occurred."}, ErrorTextCase{18, "Self reference error."},
        ErrorTextCase{19, "No property data error."},
        ErrorTextCase{20, "Position label already in use"},
        ErrorTextCase{21, "Invalid input parameter."}, ErrorTextCase{22, "Buffer Overflow."},
        ErrorTextCase{23, "Requested channel is not defined."},
        ErrorTextCase{24,
                      "Specified property limits are not valid. Either the property already "
                      "has a set of discrete values, or the range is invalid"},
        ErrorTextCase{30,
                      "Camera is busy acquiring images.  Stop camera activity before "
                      "changing this property"},
        ErrorTextCase{32, "The device can not set this property at this moment"},
        ErrorTextCase{34, "t.b.d."}, ErrorTextCase{35, "Unable to communicate with the device."},
        ErrorTextCase{36, "Parent module (Hub) is not available or defined for this device!"},
        ErrorTextCase{37, "Duplicate Device Library Name"},
        ErrorTextCase{38, "This property is not sequenceable"},
        ErrorTextCase{39, "Sequence is too large for this device"},
        ErrorTextCase{41, "This command has not yet been implemented for this device."}),
    testsupport::ParamName());

class UnregisteredErrorText : public DeviceBaseTest,
                              public testing::WithParamInterface<ErrorTextCase> {};

// The result is false, yet the buffer holds a usable text.
TEST_P(UnregisteredErrorText, namesCodeInDecimalAndHex)
{
    EXPECT_EQ(errorText(GetParam().code, false), GetParam().text);
}

// An ErrorCode enumerator does not imply a text: 29, 31 and 33 have one and still land here, as
// does 0. The hex form shows the code as 32-bit unsigned, so 101 gives 65 and -2 gives fffffffe.
INSTANTIATE_TEST_SUITE_P(Table, UnregisteredErrorText,
                         testing::Values(ErrorTextCase{0, "Error code 0 (0 hex)"},
                                         ErrorTextCase{25, "Error code 25 (19 hex)"},
                                         ErrorTextCase{29, "Error code 29 (1d hex)"},
                                         ErrorTextCase{31, "Error code 31 (1f hex)"},
                                         ErrorTextCase{33, "Error code 33 (21 hex)"},
                                         ErrorTextCase{40, "Error code 40 (28 hex)"},
                                         ErrorTextCase{101, "Error code 101 (65 hex)"},
                                         ErrorTextCase{-2, "Error code -2 (fffffffe hex)"}),
                         testsupport::ParamName());

// The note is joined to the registered text with "; " and is used up by that one request; the
// second request gets the plain text.
TEST_F(DeviceBaseTest, notedFailure_followsTheNextErrorTextOnce)
{
    device.NoteFailure("unexpected answer \"#\" to \"@ \"");
    EXPECT_EQ(errorText(ZR::ErrSerialTimeout),
              "Serial timeout occurred.; unexpected answer \"#\" to \"@ \"");
    EXPECT_EQ(errorText(ZR::ErrSerialTimeout), "Serial timeout occurred.");
}

// Even a successful read or write drops the note, so an old failure cannot attach itself to a
// later error. The note is made again before SetProperty because GetProperty has already dropped
// the first.
TEST_F(DeviceBaseTest, notedFailure_isForgottenByTheNextPropertyCall)
{
    char value[ZR::MaxStrLength] = {};
    device.NoteFailure("from an earlier call");
    ASSERT_EQ(device.GetProperty("color", value), ZR::Ok);
    EXPECT_EQ(errorText(ZR::ErrUnknown), "Unknown error in the device");
    device.NoteFailure("from an earlier call");
    ASSERT_EQ(device.SetProperty("color", "blue"), ZR::Ok);
    EXPECT_EQ(errorText(ZR::ErrUnknown), "Unknown error in the device");
}

// Only a text that ends in a name uses the recorded name up: code 1 leaves "colour" in place, the
// first request for code 2 takes it, and the second finds none.
TEST_F(DeviceBaseTest, unknownPropertyRead_namesItOnceInTheNextErrorText)
{
    char value[ZR::MaxStrLength] = {};
    EXPECT_EQ(device.GetProperty("colour", value), ZR::ErrInvalidProperty);
    EXPECT_EQ(errorText(1), "Unknown error in the device");
    EXPECT_EQ(errorText(2), "Invalid property name encountered: colour");
    EXPECT_EQ(errorText(2), "Invalid property name encountered: ");
}

// The name is recorded on every read, not just on a failed one, so a text requested later names
// the property touched last, whether or not that call caused the error.
TEST_F(DeviceBaseTest, successfulRead_stillNamesThePropertyForCode3)
{
    char value[ZR::MaxStrLength] = {};
    EXPECT_EQ(device.GetProperty("color", value), ZR::Ok);
    EXPECT_STREQ(value, "red");
    EXPECT_EQ(errorText(3), "Invalid property value: color");
}

// An unregistered code has no place for a name, so asking for 101 in between does not use it up.
TEST_F(DeviceBaseTest, unknownCode_leavesTheSubjectForLater)
{
    EXPECT_EQ(device.SetProperty("colour", "blue"), ZR::ErrInvalidProperty);
    errorText(101, false);
    EXPECT_EQ(errorText(2), "Invalid property name encountered: colour");
}

// Unlike the slots in the next test, GetPropertyType leaves the record alone: the text for its
// error still names "color" from the read before.
TEST_F(DeviceBaseTest, propertyTypeOfUnknownName_doesNotRecordIt)
{
    char value[ZR::MaxStrLength] = {};
    device.GetProperty("color", value);
    int type = 0;
    EXPECT_EQ(device.GetPropertyType("colour", type), ZR::ErrInvalidProperty);
    EXPECT_EQ(errorText(2), "Invalid property name encountered: color");
}

// Each failed query replaces the name recorded before it, so of the five only the last, "e",
// appears in the text.
TEST_F(DeviceBaseTest, unknownNameInQuerySlots_gives2AndIsRecorded)
{
    bool flag = false;
    double limit = 0;
    EXPECT_EQ(device.IsPropertyReadOnly("a", flag), ZR::ErrInvalidProperty);
    EXPECT_EQ(device.IsPropertyPreInit("b", flag), ZR::ErrInvalidProperty);
    EXPECT_EQ(device.PropertyHasLimits("c", flag), ZR::ErrInvalidProperty);
    EXPECT_EQ(device.GetPropertyLowLimit("d", limit), ZR::ErrInvalidProperty);
    EXPECT_EQ(device.GetPropertyHighLimit("e", limit), ZR::ErrInvalidProperty);
    EXPECT_EQ(errorText(2), "Invalid property name encountered: e");
}

// The write is dropped without an error, so a caller cannot tell from the result; it has to read
// the value back or ask IsPropertyReadOnly.
TEST_F(DeviceBaseTest, readOnlyWrite_answers0AndKeepsTheValue)
{
    EXPECT_EQ(device.SetProperty("fixed", "5"), ZR::Ok);
    char value[ZR::MaxStrLength] = {};
    device.GetProperty("fixed", value);
    EXPECT_STREQ(value, "1");
}

// The calls did name "color", but the text of code 38 has no place for a name.
TEST_F(DeviceBaseTest, notSequenceable_gives38WithoutAName)
{
    int32_t capacity = 0;
    EXPECT_EQ(device.GetSequenceCapacity("color", capacity), ZR::ErrNotSequenceable);
    EXPECT_EQ(device.StartPropertySequence("color"), ZR::ErrNotSequenceable);
    EXPECT_EQ(device.AddToPropertySequence("color", "x"), ZR::ErrNotSequenceable);
    EXPECT_EQ(errorText(38), "This property is not sequenceable");
}

TEST_F(DeviceBaseTest, sequenceSlots_reachTheActionAndTheCapacity)
{
    int32_t capacity = 0;
    EXPECT_EQ(device.GetSequenceCapacity("steps", capacity), ZR::Ok);
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(device.StartPropertySequence("steps"), ZR::Ok);
    EXPECT_EQ(device.lastKind, ZR::SequenceStarted);
    for (int entry = 0; entry < 4; ++entry)
        EXPECT_EQ(device.AddToPropertySequence("steps", "1"), ZR::Ok);
    // The capacity of 4 set in the constructor is full, so the fifth value is refused when it is
    // added, not at the load.
    EXPECT_EQ(device.AddToPropertySequence("steps", "1"), ZR::ErrSequenceTooLarge);
    EXPECT_EQ(device.LoadPropertySequence("steps"), 77);
    EXPECT_EQ(device.ClearPropertySequence("steps"), ZR::Ok);
    // ActionKind has no value for clearing, so the last thing the action sees is the query whether
    // the property can be sequenced.
    EXPECT_EQ(device.lastKind, ZR::SequenceQuery);
}

// The property count is the first index past the end. The preset text shows that a refused call
// writes nothing, not even an empty string.
TEST_F(DeviceBaseTest, nameIndexPastTheEnd_answersFalseAndLeavesTheBuffer)
{
    char name[ZR::MaxStrLength] = "untouched";
    EXPECT_FALSE(device.GetPropertyNameAt(device.GetPropertyCount(), name));
    EXPECT_STREQ(name, "untouched");
    EXPECT_TRUE(device.GetPropertyNameAt(0, name));
    EXPECT_STREQ(name, "color");
    KitShutter hubbed(true);
    EXPECT_TRUE(hubbed.GetPropertyNameAt(0, name));
    EXPECT_STREQ(name, "HubID");
}

// 1023 characters and the terminator fill MaxStrLength exactly. One more is cut to 1023, and as
// SetLabel returns nothing, only the false from GetLabel tells of the cut.
TEST_F(DeviceBaseTest, label_comesBackWholeUpTo1023Characters)
{
    char label[ZR::MaxStrLength] = {};
    device.SetLabel(std::string(1023, 'x').c_str());
    EXPECT_TRUE(device.GetLabel(label));
    EXPECT_EQ(std::strlen(label), 1023u);

    device.SetLabel(std::string(1024, 'y').c_str());
    EXPECT_FALSE(device.GetLabel(label));
    EXPECT_EQ(std::string(label), std::string(1023, 'y'));
}

// SetCallback was never called on this device. LogMessage has no result to check, so the test only
// shows that it returns without a core to log to.
TEST_F(DeviceBaseTest, serialHelpersWithoutCallback_give13AndLoggingIsSkipped)
{
    char answer[16] = {};
    EXPECT_EQ(device.SendSerialCommand("port", "@AV", "\n"), ZR::ErrNoCallback);
    EXPECT_EQ(device.GetSerialAnswer("port", sizeof answer, answer, "\n"), ZR::ErrNoCallback);
    EXPECT_EQ(device.PurgeSerial("port"), ZR::ErrNoCallback);
    device.LogMessage("nobody listens", false);
}

// Needs the shutter with "HubID", the property that the parent's label is copied into.
TEST_F(DeviceBaseTest, parentId_isMirroredIntoHubId)
{
    KitShutter hubbed(true);
    char value[ZR::MaxStrLength] = {};
    hubbed.SetParentID("hub-1");
    EXPECT_TRUE(hubbed.GetParentID(value));
    EXPECT_STREQ(value, "hub-1");
    EXPECT_EQ(hubbed.GetProperty("HubID", value), ZR::Ok);
    EXPECT_STREQ(value, "hub-1");
}

// Neither class overrides GetType: the base derives the number from the interface it stands on, 4
// for a shutter and 5 for a serial port.
TEST(DeviceBaseType, comesFromTheInterface)
{
    KitShutter shutter;
    KitSerial serial;
    EXPECT_EQ(shutter.GetType(), ZR::ShutterDevice);
    EXPECT_EQ(serial.GetType(), ZR::SerialDevice);
}

TEST(DeviceBaseStrings, copyOf1024Characters_isCutAndTerminated)
{
    char buffer[ZR::MaxStrLength];
    // Filling the buffer with a non-zero character proves that the copy itself writes the
    // terminator at index 1023.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_FALSE(KitShutter::CopyLimitedString(buffer, std::string(1024, 'a')));
    EXPECT_EQ(buffer[ZR::MaxStrLength - 1], '\0');
    EXPECT_TRUE(KitShutter::CopyLimitedString(buffer, "short"));
    EXPECT_STREQ(buffer, "short");
}

} // namespace

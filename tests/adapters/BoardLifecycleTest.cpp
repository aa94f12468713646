// What both board modules share: loading through the core, the handshake,
// the properties before and after Initialize, the shutter slots and the
// module exports.
#include "BoardModule.h"
#include "BoardThroughCore.h"
#include "CaseName.h"
#include "CoreCallback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Lines = std::vector<std::string>;

class BoardLifecycle : public testing::TestWithParam<BoardModuleInfo> {
protected:
    // The port name contains the module name, so the LED and laser runs use separate scripted
    // ports.
    BoardThroughCore board{GetParam().moduleName, GetParam().deviceName,
                           std::string("ttyLifecycle") + GetParam().moduleName};
};

// Turns the core's exception into the device's error code, with 0 for success. The code is read
// from the text behind the last opening parenthesis, and atoi stops at the closing one: a message
// ending in (17) gives 17. The last one is searched for because the message itself may contain
// others.
int initializeCode(BoardThroughCore& board)
{
    try {
        board.core.initializeDevice(BoardThroughCore::BoardLabel);
    } catch (const CZRError& error) {
        const std::string message = error.getMessage();
        return std::atoi(message.c_str() + message.rfind('(') + 1);
    }
    return 0;
}

TEST_P(BoardLifecycle, handshake_sendsAtBlankAndWantsOk)
{
    board.reply("@ ", {"@OK"});
    // Taken before Initialize and compared as a difference, so purges made earlier do not count.
    const int purgesBefore = board.port.purgeCount();
    EXPECT_EQ(initializeCode(board), 0);
    EXPECT_EQ(board.port.commands(), Lines{"@ \n"});
    EXPECT_EQ(board.port.purgeCount(), purgesBefore + 1);
}

TEST_P(BoardLifecycle, silentBoard_fails17WithTraceAndCanRetry)
{
    // No reply is scripted yet, so the handshake gets no answer.
    EXPECT_EQ(initializeCode(board), 17);
    EXPECT_EQ(board.traces(), GetParam().handshakeFailureTrace);

    board.reply("@ ", {"@OK"});
    // The same device is initialized again without being reloaded, so the failed attempt must not
    // leave it in a state that blocks a second one. Reading chnID then shows that the properties
    // were created.
    EXPECT_EQ(initializeCode(board), 0);
    EXPECT_EQ(board.read("chnID").code, 0);
}

TEST_P(BoardLifecycle, wrongHandshakeAnswer_fails17)
{
    // The acknowledgement is compared with its case: @ok is not @OK.
    board.reply("@ ", {"@ok"});
    EXPECT_EQ(initializeCode(board), 17);
}

TEST_P(BoardLifecycle, beforeInitialize_onlyDescriptionAndPortExist)
{
    EXPECT_EQ(board.read("Description").value, GetParam().description);
    EXPECT_EQ(board.read("chnID").code, 2);
    EXPECT_EQ(board.read("current").code, 2);
    board.initialize();
    EXPECT_EQ(board.read("chnID").code, 0);
}

TEST_P(BoardLifecycle, portBeforeAnyWrite_readsUndefined)
{
    // Uses a core and a device of its own, on which nothing has written the port yet.
    CZRCore core;
    core.setProperty("Core", "TimeoutMs", BoardThroughCore::BusyWaitMs);
    core.loadDevice("Fresh", GetParam().moduleName, GetParam().deviceName);
    EXPECT_EQ(core.getProperty("Fresh", "Port"), "Undefined");
}

TEST_P(BoardLifecycle, wrongDeviceName_isRefusedByTheCore)
{
    // For the LED module this name differs from the right one only in case, so the name has to
    // match exactly.
    EXPECT_THROW(board.core.loadDevice("Other", GetParam().moduleName, "zeverive"), CZRError);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardLifecycle, testing::Values(LedModule, LaserModule),
                         testsupport::ParamName());

// The core has no shutter operation, so the shutter slots are called on a
// device made by the module itself, with the real core's callback routing
// its serial traffic to the scripted port loaded in that core.
class ShutterSlots : public testing::TestWithParam<BoardModuleInfo> {
protected:
    // The order matters: the port script is ready before the core loads the port, and the device
    // gets its callback before the first property is set, since its serial traffic runs through
    // that callback.
    void SetUp() override
    {
        port.clear();
        // Requests arrive here without the line end that commands() shows. A state query gets a
        // data line and an acknowledgement, a switch command or the handshake gets only the
        // acknowledgement, and anything else stays unanswered. Case separates the query @Ae from
        // the switch command @AE.
        port.setResponder([](const std::string& request) {
            if (request == "@AB" || request == "@Ae")
                return Lines{"@1000", "@OK"};
            return request.rfind("@AE", 0) == 0 || request == "@ " ? Lines{"@OK"} : Lines{};
        });
        core.loadDevice(BoardThroughCore::PortLabel, "TestSerial", portName.c_str());
        core.initializeDevice(BoardThroughCore::PortLabel);
        device.reset(static_cast<ZR::Shutter*>(
            module.bind<ZR::CreateDeviceFn>("CreateDevice")(GetParam().deviceName)));
        ASSERT_NE(device, nullptr);
        device->SetCallback(&callback);
        device->SetProperty("Port", BoardThroughCore::PortLabel);
    }

    // Selects channel 2, which is why the expected commands contain 02. The count is taken last,
    // so sent() leaves out the handshake and all other traffic of the set-up.
    void initialize()
    {
        ASSERT_EQ(device->Initialize(), 0);
        device->SetProperty("chnID", "2");
        sentBefore = port.commands().size();
    }

    Lines sent() const
    {
        const Lines all = port.commands();
        return Lines(all.begin() + sentBefore, all.end());
    }

    // The device was made by the test and not loaded by the core, so the core logs its messages
    // under its own name with this prefix.
    bool logged(const std::string& text) const
    {
        return log.contains("Core", 4, "Attempt to log message from unregistered device: " + text);
    }

    // An object created inside the module has to be deleted by the module too, so the pointer
    // carries the module's own delete function.
    struct Deleter {
        ZR::DeleteDeviceFn deleteDevice;
        void operator()(ZR::Shutter* shutter) const { deleteDevice(shutter); }
    };

    // Members are destroyed in reverse order, so the device goes first, while its callback, the
    // core and the module's code still exist. The module also has to come before the device
    // because the deleter is bound from it.
    BoardModule module{GetParam().path};
    std::string portName = std::string("ttyShutter") + GetParam().moduleName;
    TestSerialScript& port = testSerialScript(portName);
    CZRCore core;
    LogCapture log{core};
    CoreCallback callback{core};
    std::unique_ptr<ZR::Shutter, Deleter> device{nullptr,
                                                 {module.bind<ZR::DeleteDeviceFn>("DeleteDevice")}};
    std::size_t sentBefore = 0;
};

TEST_P(ShutterSlots, beforeInitialize_answer35WithoutTraffic)
{
    bool open = true;
    EXPECT_EQ(device->SetOpen(true), 35);
    EXPECT_EQ(device->GetOpen(open), 35);
    EXPECT_EQ(device->Pulse(1.0), 35);
    // The refusal comes before any request is sent, not from a missing answer.
    EXPECT_TRUE(port.commands().empty());
}

TEST_P(ShutterSlots, setOpen_switchesTheChannelAndRefreshesTheStates)
{
    initialize();
    EXPECT_EQ(device->SetOpen(true), 0);
    // A successful switch is followed by the query for the states, which differs between the
    // boards: @AB for the LED and @Ae for the laser.
    EXPECT_EQ(sent(), (Lines{"@AE02T\n", GetParam().switchStatesQuery}));
    EXPECT_TRUE(logged("open led!"));
}

TEST_P(ShutterSlots, setOpenWithoutAck_fails1AndLogsClose)
{
    initialize();
    // Replaced only after initialize(), whose handshake still needs an answer. With the switch
    // command unacknowledged, the state query is not sent.
    port.setResponder([](const std::string&) { return Lines{}; });
    EXPECT_EQ(device->SetOpen(false), 1);
    EXPECT_EQ(sent(), Lines{"@AE02F\n"});
    EXPECT_TRUE(logged("close led!"));
}

TEST_P(ShutterSlots, successfulClose_logsOpen)
{
    initialize();
    EXPECT_EQ(device->SetOpen(false), 0);
    EXPECT_TRUE(logged("open led!"));
}

TEST_P(ShutterSlots, getOpenAfterInitialize_answers9AndLeavesTheValue)
{
    initialize();
    // Starts as true so that a false stored by the call would show.
    bool open = true;
    EXPECT_EQ(device->GetOpen(open), 9);
    EXPECT_TRUE(open);
    EXPECT_TRUE(logged("device not support get open status!!!"));
}

TEST_P(ShutterSlots, pulse_opensThenCloses)
{
    initialize();
    // A negative duration is accepted. Both switches still take place, each followed by its own
    // state query, which makes four commands.
    EXPECT_EQ(device->Pulse(-5.0), 0);
    EXPECT_EQ(sent(),
              (Lines{"@AE02T\n", GetParam().switchStatesQuery, "@AE02F\n",
                     GetParam().switchStatesQuery}));
}

TEST_P(ShutterSlots, shutdown_makesShutterSlotsAnswer35Again)
{
    initialize();
    EXPECT_EQ(device->Shutdown(), 0);
    EXPECT_EQ(device->SetOpen(true), 35);
    // Shutdown is not final: the same device can be initialized again. The scripted port
    // acknowledges a switch on any channel, so the last check does not depend on chnID being kept.
    EXPECT_EQ(device->Initialize(), 0);
    EXPECT_EQ(device->SetOpen(true), 0);
}

TEST_P(ShutterSlots, identity_isAlwaysBusyShutterWithItsName)
{
    char name[ZR::MaxStrLength] = {};
    device->GetName(name);
    EXPECT_STREQ(name, GetParam().deviceName);
    EXPECT_EQ(device->GetType(), ZR::ShutterDevice);
    EXPECT_TRUE(device->IsBusy());
    initialize();
    EXPECT_EQ(device->GetPropertyCount(), GetParam().propertyCount);
    char text[ZR::MaxStrLength] = {};
    // An unknown code returns false but still fills in a text, with the number in decimal and hex:
    // 101 is 6 * 16 + 5, so 65 hex.
    EXPECT_FALSE(device->GetErrorText(101, text));
    EXPECT_STREQ(text, "Error code 101 (65 hex)");
}

INSTANTIATE_TEST_SUITE_P(Boards, ShutterSlots, testing::Values(LedModule, LaserModule),
                         testsupport::ParamName());

class ModuleExports : public testing::TestWithParam<BoardModuleInfo> {
protected:
    BoardModule module{GetParam().path};
};

TEST_P(ModuleExports, registerTheOneShutterDevice)
{
    module.bind<ZR::InitializeModuleDataFn>("InitializeModuleData")();
    // Called twice on purpose: a repeated registration must not add the device again, so the count
    // below stays 1.
    module.bind<ZR::InitializeModuleDataFn>("InitializeModuleData")();
    EXPECT_EQ(module.bind<ZR::GetModuleVersionFn>("GetModuleVersion")(), 10);
    EXPECT_EQ(module.bind<ZR::GetDeviceInterfaceVersionFn>("GetDeviceInterfaceVersion")(), 71);
    EXPECT_EQ(module.bind<ZR::GetNumberOfDevicesFn>("GetNumberOfDevices")(), 1u);

    const std::size_t nameLength = std::strlen(GetParam().deviceName);
    char name[ZR::MaxStrLength] = {};
    const auto getDeviceName = module.bind<ZR::GetDeviceNameFn>("GetDeviceName");
    // The buffer size includes the terminating zero, so a size equal to the name's length is one
    // too small.
    EXPECT_FALSE(getDeviceName(0, name, static_cast<unsigned>(nameLength)));
    EXPECT_TRUE(getDeviceName(0, name, static_cast<unsigned>(nameLength + 1)));
    EXPECT_STREQ(name, GetParam().deviceName);
    EXPECT_FALSE(getDeviceName(1, name, sizeof name));

    int type = -1;
    const auto getDeviceType = module.bind<ZR::GetDeviceTypeFn>("GetDeviceType");
    EXPECT_TRUE(getDeviceType(GetParam().deviceName, &type));
    EXPECT_EQ(type, ZR::ShutterDevice);
    // The lower-case copy serves as a name that is nearly right, to show that the lookup is
    // case-sensitive.
    std::string lowerCase = GetParam().deviceName;
    for (char& letter : lowerCase)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    EXPECT_FALSE(getDeviceType(lowerCase.c_str(), &type));
    // A failed lookup overwrites the output with 0 and does not leave the earlier type in it.
    EXPECT_EQ(type, 0);

    char description[ZR::MaxStrLength] = {};
    EXPECT_TRUE(module.bind<ZR::GetDeviceDescriptionFn>("GetDeviceDescription")(
        GetParam().deviceName, description, sizeof description));
    // The exported description is the device name, unlike the Description property, which has a
    // longer text.
    EXPECT_STREQ(description, GetParam().deviceName);

    const auto createDevice = module.bind<ZR::CreateDeviceFn>("CreateDevice");
    EXPECT_EQ(createDevice(nullptr), nullptr);
    EXPECT_EQ(createDevice(lowerCase.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Boards, ModuleExports, testing::Values(LedModule, LaserModule),
                         testsupport::ParamName());

} // namespace

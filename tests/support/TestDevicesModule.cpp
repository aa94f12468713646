// The good test module: one device per behaviour the core must handle.
#include "ModuleExports.h"
#include "ModuleRegistry.h"
#include "TestDevice.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>

namespace {

// Counts the runs of InitializeModuleData since the module was loaded. TestDevicesInitializeCount
// exports it, so a test can check how often the core initialized the module.
std::atomic<int> initializeModuleDataCalls{0};

// Codes of this module's own. TestGeneric gives each a text, so its subclasses can return them and
// GetErrorText can explain them.
constexpr int refusedCode = 120;
constexpr int initializeFailedCode = 121;
constexpr int shutdownFailedCode = 122;

// A shutter that logs its shutdown, so tests see the order of unloading.
class TestShutter : public testsupport::TestDevice<ZR::Shutter> {
public:
    TestShutter(const std::string& name, int type) : TestDevice(name, type)
    {
        defineProperty("Port", "");
        defineProperty("Value", "0");
    }
    int Shutdown() override
    {
        log("Shutdown");
        return ZR::Ok;
    }
    int SetOpen(bool) override { return ZR::Ok; }
    // SetOpen stores nothing, so the shutter reports closed even after it was told to open.
    int GetOpen(bool& open) override
    {
        open = false;
        return ZR::Ok;
    }
    int Pulse(double) override { return ZR::Ok; }
};

// The plain device that the special cases below derive from, each changing one behaviour. It also
// logs its shutdown, so these devices appear in the unloading order too.
class TestGeneric : public testsupport::TestDevice<ZR::Generic> {
public:
    TestGeneric(const std::string& name, int type) : TestDevice(name, type)
    {
        defineProperty("Value", "0");
        defineErrorText(refusedCode, "Value refused");
        defineErrorText(initializeFailedCode, "Initialization refused");
        defineErrorText(shutdownFailedCode, "Shutdown refused");
    }
    int Shutdown() override
    {
        log("Shutdown");
        return ZR::Ok;
    }
};

// Never becomes idle, so waiting for it cannot end by the device finishing.
class BusyDevice : public TestGeneric {
public:
    using TestGeneric::TestGeneric;
    bool IsBusy() override { return true; }
};

// "Level" takes a value only while "Mode" is "manual".
class InterdependentDevice : public TestGeneric {
public:
    InterdependentDevice(const std::string& name, int type) : TestGeneric(name, type)
    {
        defineProperty("Mode", "auto");
        defineProperty("Level", "0");
    }

protected:
    // The order of writes matters. With "Mode" still "auto", setting "Level" to "5" returns 120
    // and keeps "0"; after "Mode" is set to "manual" the same write succeeds. Switching back to
    // "auto" leaves the stored "Level" as it is.
    int checkValue(const std::string& name, const std::string&) override
    {
        return name == "Level" && property("Mode") != "manual" ? refusedCode : ZR::Ok;
    }
};

// "Value" keeps "0" and refuses everything else.
class RefusingDevice : public TestGeneric {
public:
    using TestGeneric::TestGeneric;

protected:
    // Runs for SetProperty only, so the "0" defined in the TestGeneric constructor does not pass
    // through here. Other properties, the probe's included, still accept any value.
    int checkValue(const std::string& name, const std::string& value) override
    {
        return name == "Value" && value != "0" ? refusedCode : ZR::Ok;
    }
};

class FailingInitializeDevice : public TestGeneric {
public:
    using TestGeneric::TestGeneric;
    int Initialize() override { return initializeFailedCode; }
};

class FailingShutdownDevice : public TestGeneric {
public:
    using TestGeneric::TestGeneric;
    int Shutdown() override
    {
        // Logged before the failure is returned, so a test can tell that the shutdown was
        // attempted.
        log("Shutdown refused");
        return shutdownFailedCode;
    }
};

class OtherNameDevice : public TestGeneric {
public:
    // Drops the requested name, so GetName differs from the name the device was created under.
    OtherNameDevice(const std::string&, int type) : TestGeneric("SomethingElse", type) {}
};

// Writes its name one byte past the contract's buffer.
class OverlongNameDevice : public TestGeneric {
public:
    using TestGeneric::TestGeneric;
    void GetName(char* name) const override { std::memset(name, 'n', ZR::MaxStrLength + 1); }
};

} // namespace

ZR_MODULE_EXPORT int TestDevicesInitializeCount()
{
    return initializeModuleDataCalls.load();
}

// Announces the devices by name, type and description; CreateDevice builds them. The two lists are
// separate, so a new device needs an entry in both under the same name. Some entries disagree with
// the device on purpose: "WrongType" is registered as a shutter, but its GetType reports generic.
void InitializeModuleData()
{
    ++initializeModuleDataCalls;
    ZR::RegisterDevice("Shutter", ZR::ShutterDevice, "Test shutter");
    ZR::RegisterDevice("Generic", ZR::GenericDevice, "Test generic device");
    ZR::RegisterDevice("Busy", ZR::GenericDevice, "Always busy");
    ZR::RegisterDevice("Interdependent", ZR::GenericDevice, "Level needs manual mode");
    ZR::RegisterDevice("Refusing", ZR::GenericDevice, "Refuses values");
    ZR::RegisterDevice("FailingInitialize", ZR::GenericDevice, "Initialize fails");
    ZR::RegisterDevice("FailingShutdown", ZR::GenericDevice, "Shutdown fails");
    ZR::RegisterDevice("OtherName", ZR::GenericDevice, "Reports another name");
    ZR::RegisterDevice("OverlongName", ZR::GenericDevice, "Overruns the name buffer");
    ZR::RegisterDevice("CoreTyped", ZR::CoreDevice, "Claims to be the core");
    ZR::RegisterDevice("WrongType", ZR::ShutterDevice, "Registered as shutter, is generic");
    ZR::RegisterDevice("Stage", ZR::StageDevice, "Test focus stage");
    // 1023 characters is the longest description that still fits a 1024-byte buffer with its
    // terminator.
    ZR::RegisterDevice("Description1023", ZR::GenericDevice, std::string(1023, 'd').c_str());
}

namespace {

// Gives every class the same function signature, so that the factories fit into one map. Type sets
// only what GetType reports and need not match the class: "CoreTyped" is a TestGeneric that claims
// ZR::CoreDevice.
template <typename Device, int Type = ZR::GenericDevice>
ZR::Device* make(const std::string& name)
{
    return new Device(name, Type);
}

} // namespace

// Returns a new object that the caller takes over, or null for a null or unknown name. The factory
// map is built on the first call and kept.
ZR::Device* CreateDevice(const char* name)
{
    using Factory = ZR::Device* (*)(const std::string&);
    static const std::map<std::string, Factory> factories = {
        {"Shutter", make<TestShutter, ZR::ShutterDevice>},
        {"Generic", make<TestGeneric>},
        {"Description1023", make<TestGeneric>},
        {"Busy", make<BusyDevice>},
        {"Interdependent", make<InterdependentDevice>},
        {"Refusing", make<RefusingDevice>},
        {"FailingInitialize", make<FailingInitializeDevice>},
        {"FailingShutdown", make<FailingShutdownDevice>},
        {"OtherName", make<OtherNameDevice>},
        {"OverlongName", make<OverlongNameDevice>},
        {"CoreTyped", make<TestGeneric, ZR::CoreDevice>},
        {"WrongType", make<TestGeneric>},
        {"Stage", make<TestGeneric, ZR::StageDevice>},
    };
    if (!name)
        return nullptr;
    const auto found = factories.find(name);
    return found == factories.end() ? nullptr : found->second(name);
}

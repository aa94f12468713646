// The good test module: one device per behaviour the core must handle.
#include "ModuleExports.h"
#include "ModuleRegistry.h"
#include "TestDevice.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> initializeModuleDataCalls{0};

constexpr int refusedCode = 120;
constexpr int initializeFailedCode = 121;
constexpr int shutdownFailedCode = 122;

// A shutter that logs its shutdown, so tests see the order of unloading.
class TestShutter : public testsupport::TestDevice<ZR::Shutter> {
public:
    explicit TestShutter(const std::string& name) : TestDevice(name, ZR::ShutterDevice)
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
    int GetOpen(bool& open) override
    {
        open = false;
        return ZR::Ok;
    }
    int Pulse(double) override { return ZR::Ok; }
};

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

class BusyDevice : public TestGeneric {
public:
    using TestGeneric::TestGeneric;
    bool IsBusy() override { return true; }
};

// "Level" takes a value only while "Mode" is "manual".
class InterdependentDevice : public TestGeneric {
public:
    explicit InterdependentDevice(const std::string& name) : TestGeneric(name, ZR::GenericDevice)
    {
        defineProperty("Mode", "auto");
        defineProperty("Level", "0");
    }

protected:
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
        log("Shutdown refused");
        return shutdownFailedCode;
    }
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
    ZR::RegisterDevice("Description1023", ZR::GenericDevice, std::string(1023, 'd').c_str());
}

ZR::Device* CreateDevice(const char* name)
{
    if (!name)
        return nullptr;
    const std::string device = name;
    if (device == "Shutter")
        return new TestShutter(device);
    if (device == "Generic" || device == "Description1023")
        return new TestGeneric(device, ZR::GenericDevice);
    if (device == "Busy")
        return new BusyDevice(device, ZR::GenericDevice);
    if (device == "Interdependent")
        return new InterdependentDevice(device);
    if (device == "Refusing")
        return new RefusingDevice(device, ZR::GenericDevice);
    if (device == "FailingInitialize")
        return new FailingInitializeDevice(device, ZR::GenericDevice);
    if (device == "FailingShutdown")
        return new FailingShutdownDevice(device, ZR::GenericDevice);
    if (device == "OtherName")
        return new TestGeneric("SomethingElse", ZR::GenericDevice);
    if (device == "OverlongName")
        return new OverlongNameDevice(device, ZR::GenericDevice);
    if (device == "CoreTyped")
        return new TestGeneric(device, ZR::CoreDevice);
    if (device == "WrongType")
        return new TestGeneric(device, ZR::GenericDevice);
    if (device == "Stage")
        return new TestGeneric(device, ZR::StageDevice);
    return nullptr;
}

// The scripted serial-port module: one port device per device name, each
// driven by the script of that name (TestSerialScript.h).
#include "ModuleExports.h"
#include "ModuleRegistry.h"
#include "TestDevice.h"
#include "TestSerialScript.h"

#include <memory>

namespace {

// Passes each port call on to its script and keeps no serial state itself. Devices created under
// the same name share one script, so what was recorded remains after a device is deleted.
class TestSerialPort : public testsupport::TestDevice<ZR::Serial> {
public:
    TestSerialPort(const std::string& portName, TestSerialScript& script)
        : TestDevice(portName, ZR::SerialDevice),
          script_(script)
    {
        // Defined empty so that SetProperty accepts them; the values have no effect on the script.
        for (const char* name : {"AnswerTimeout", "BaudRate", "DataBits", "DelayBetweenCharsMs",
                                 "Handshaking", "Parity", "StopBits"})
            defineProperty(name, "");
    }

    // The script's texts come first, so a test can replace even the text of a code that the device
    // defines itself.
    bool GetErrorText(int code, char* text) const override
    {
        std::string scripted;
        if (!script_.errorText(code, scripted))
            return TestDevice::GetErrorText(code, text);
        testsupport::copyOut(scripted, text);
        return true;
    }
    int Shutdown() override
    {
        log("Shutdown");
        return ZR::Ok;
    }

    int GetPortType() const override { return 1; }
    int SetCommand(const char* command, const char* terminator) override
    {
        return script_.onSetCommand(command, terminator);
    }
    int GetAnswer(char* answer, unsigned length, const char*) override
    {
        std::string line;
        const int code = script_.onGetAnswer(line);
        if (code != ZR::Ok)
            return code;
        // The length includes the terminator: a line of 4 characters needs a length of at least 5.
        // The script has already removed the line by now, so a retry with a larger buffer gets the
        // next one.
        if (line.size() >= length)
            return ZR::ErrSerialBufferOverrun;
        testsupport::copyOut(line, answer);
        return ZR::Ok;
    }
    int Write(const unsigned char* bytes, uint32_t length) override
    {
        return script_.onWrite(std::string(reinterpret_cast<const char*>(bytes), length));
    }
    int Read(unsigned char* buffer, uint32_t length, uint32_t& count) override
    {
        std::string bytes;
        const int code = script_.onRead(bytes, length);
        if (code != ZR::Ok)
            return code;
        // Fits the buffer because onRead returns no more than length bytes.
        std::memcpy(buffer, bytes.data(), bytes.size());
        count = static_cast<uint32_t>(bytes.size());
        return ZR::Ok;
    }
    int Purge() override { return script_.onPurge(); }

private:
    TestSerialScript& script_;
};

} // namespace

// Finds or creates the script for a name; null counts as the empty name. Entries are never removed
// and each script is held by pointer, so the references kept by ports and tests stay valid as the
// map grows. The lock covers the map only, as each script has its own.
ZR_MODULE_EXPORT TestSerialScript* TestSerialScriptFor(const char* portName)
{
    static std::mutex scriptsMutex;
    static std::map<std::string, std::unique_ptr<TestSerialScript>> scripts;
    std::lock_guard<std::mutex> lock(scriptsMutex);
    auto& script = scripts[portName ? portName : ""];
    if (!script)
        script = std::make_unique<TestSerialScript>();
    return script.get();
}

void InitializeModuleData()
{
    ZR::RegisterDevice("TestPort", ZR::SerialDevice, "Scripted serial port");
}

// Accepts any name but null, although only "TestPort" is registered, and uses it as the script's
// name.
ZR::Device* CreateDevice(const char* name)
{
    if (!name)
        return nullptr;
    return new TestSerialPort(name, *TestSerialScriptFor(name));
}

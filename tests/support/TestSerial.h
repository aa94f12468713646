// The scripted serial port of the test module "TestSerial"
// (ZRDevice_TestSerial.so): a serial-port device (type 5) for any device
// name, which the real core loads like any module. Each port name has one
// script that records what the port is sent and says what it answers:
//
//   #include "TestSerial.h"
//   CZRCore core;
//   core.loadDevice("Port", "TestSerial", "ttyTest1");
//   TestSerialScript& port = testSerialScript("ttyTest1");
//   port.clear();                                  // scripts outlive devices
//   port.queueAnswer("@OK");                       // one GetAnswer line each
//   port.setResponder([](const std::string& sent) { // or answers per command
//       return std::vector<std::string>{"@OK"}; });
//   port.failWith(SerialOperation::SetCommand, 107); // 0 stops failing
//   ... drive a board whose "Port" is "Port" ...
//   port.commands();  // every SetCommand as command + terminator
//   port.purgeCount();
//
// GetAnswer with nothing queued answers TestSerialScript::NoAnswerCode, as a
// real port does on a timeout. Codes have texts ("Serial timeout occurred."
// for NoAnswerCode, "Scripted port failure" for every code given to
// failWith) unless setErrorText says otherwise. Thread-safe. Link the CMake
// target `testsupport`; it makes the test depend on the module.
#pragma once

#include "TestSerialScript.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

// The module's one export beyond the nine: the script of a port name,
// created on first use.
using TestSerialScriptForFn = TestSerialScript* (*)(const char* portName);

// Opens the module (it stays loaded; the core later finds the same one) and
// returns the script of that port name.
inline TestSerialScript& testSerialScript(const std::string& portName)
{
    static const TestSerialScriptForFn scriptFor = [] {
        void* module = dlopen(LUCIVO_TEST_SERIAL_MODULE, RTLD_NOW | RTLD_LOCAL);
        void* function = module ? dlsym(module, "TestSerialScriptFor") : nullptr;
        if (!function) {
            const char* reason = dlerror();
            throw std::runtime_error(std::string("TestSerial module not usable: ")
                                     + (reason ? reason : "unknown reason"));
        }
        return reinterpret_cast<TestSerialScriptForFn>(function);
    }();
    return *scriptFor(portName.c_str());
}

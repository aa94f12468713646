// The nine functions every adapter module exports, unmangled.
#pragma once

#include "Device.h"

#ifdef _WIN32
// C linkage keeps the plain function name in the export table, which is what lets the core bind it
// by name.
#define ZR_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
// Default visibility keeps the function exported even when the module is built with hidden
// symbols.
#define ZR_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

ZR_MODULE_EXPORT void InitializeModuleData();
ZR_MODULE_EXPORT int GetModuleVersion();
ZR_MODULE_EXPORT int GetDeviceInterfaceVersion();
ZR_MODULE_EXPORT unsigned GetNumberOfDevices();
ZR_MODULE_EXPORT bool GetDeviceName(unsigned index, char* name, unsigned bufferLength);
ZR_MODULE_EXPORT bool GetDeviceType(const char* name, int* type);
ZR_MODULE_EXPORT bool GetDeviceDescription(const char* name, char* description,
                                           unsigned bufferLength);
// The device goes back through DeleteDevice of the same module and is not deleted by the core: the
// two binaries may use different heaps, and memory must return to the heap it came from.
ZR_MODULE_EXPORT ZR::Device* CreateDevice(const char* name);
ZR_MODULE_EXPORT void DeleteDevice(ZR::Device* device);

// Function types the core binds by name.
namespace ZR {
using InitializeModuleDataFn = void (*)();
using GetModuleVersionFn = int (*)();
using GetDeviceInterfaceVersionFn = int (*)();
using GetNumberOfDevicesFn = unsigned (*)();
using GetDeviceNameFn = bool (*)(unsigned, char*, unsigned);
using GetDeviceTypeFn = bool (*)(const char*, int*);
using GetDeviceDescriptionFn = bool (*)(const char*, char*, unsigned);
using CreateDeviceFn = Device* (*)(const char*);
using DeleteDeviceFn = void (*)(Device*);
} // namespace ZR

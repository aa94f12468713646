// The device interface: the slot order below is the binary contract between
// the core and every adapter module. Never reorder, insert or remove a slot.
#pragma once

#include "DeviceCodes.h"

#include <cstdint>

namespace ZR {

// The interface passes the core only by pointer, so this declaration is enough and an adapter
// module compiles against the header without the core's definition.
class Core;

class Device {
public:
    // The numbers count declarations, with the destructor as 0. Compilers on the Itanium ABI, such
    // as GCC, give a virtual destructor two table entries, so there the raw index of each later
    // slot is one above its number.
    virtual ~Device() {} // 0

    virtual unsigned GetPropertyCount() const = 0; // 1
    // No buffer length crosses the interface: the caller must bring MaxStrLength bytes for every
    // char* output, here and in the slots below. The result is an ErrorCode, or a number of the
    // adapter's own.
    virtual int GetProperty(const char* name, char* value) const = 0; // 2
    virtual int SetProperty(const char* name, const char* value) = 0; // 3
    virtual bool HasProperty(const char* name) const = 0; // 4
    virtual bool GetPropertyNameAt(unsigned index, char* name) const = 0; // 5
    // The answer comes back through the reference and the result carries the error, so an unknown
    // name can be told from a plain false.
    virtual int IsPropertyReadOnly(const char* name, bool& readOnly) const = 0; // 6
    virtual int IsPropertyPreInit(const char* name, bool& preInit) const = 0; // 7
    virtual int PropertyHasLimits(const char* name, bool& hasLimits) const = 0; // 8
    virtual int GetPropertyLowLimit(const char* name, double& low) const = 0; // 9
    virtual int GetPropertyHighLimit(const char* name, double& high) const = 0; // 10
    virtual int GetPropertyType(const char* name, int& type) const = 0; // 11
    virtual unsigned GetAllowedValueCount(const char* name) const = 0; // 12
    virtual bool GetAllowedValueAt(const char* name, unsigned index,
                                   char* value) const = 0; // 13
    virtual int IsPropertySequenceable(const char* name, bool& sequenceable) const = 0; // 14
    virtual int GetSequenceCapacity(const char* name, int32_t& capacity) const = 0; // 15
    virtual int StartPropertySequence(const char* name) = 0; // 16
    virtual int StopPropertySequence(const char* name) = 0; // 17
    virtual int ClearPropertySequence(const char* name) = 0; // 18
    // Values are added one per call. On the adapter kit a property with capacity 4 takes four and
    // answers the fifth with ErrSequenceTooLarge.
    virtual int AddToPropertySequence(const char* name, const char* value) = 0; // 19
    virtual int LoadPropertySequence(const char* name) = 0; // 20
    // False means that the code has no registered text. The adapter kit still fills the buffer
    // then, with the code in decimal and hex.
    virtual bool GetErrorText(int code, char* text) const = 0; // 21
    virtual bool IsBusy() = 0; // 22
    virtual double GetDelayMs() const = 0; // 23
    virtual void SetDelayMs(double delayMs) = 0; // 24
    virtual bool DelayEnabled() const = 0; // 25
    virtual void* GetOwnerHandle() const = 0; // 26
    virtual void SetOwnerHandle(void* handle) = 0; // 27
    virtual void SetLabel(const char* label) = 0; // 28
    virtual bool GetLabel(char* label) const = 0; // 29
    virtual void SetInfoText1(const char* text) = 0; // 30
    virtual bool GetInfoText1(char* text) const = 0; // 31
    virtual void SetInfoText2(const char* text) = 0; // 32
    virtual bool GetInfoText2(char* text) const = 0; // 33
    virtual int Initialize() = 0; // 34
    virtual int Shutdown() = 0; // 35
    virtual int GetType() const = 0; // 36
    virtual void GetName(char* name) const = 0; // 37
    // Must come before any work that goes through the core: until then the kit's serial helpers
    // answer ErrNoCallback.
    virtual void SetCallback(Core* callback) = 0; // 38
    virtual bool CanDetect() = 0; // 39
    virtual int Detect() = 0; // 40
    virtual void SetParentID(const char* parentId) = 0; // 41
    virtual bool GetParentID(char* parentId) const = 0; // 42
};

// Single inheritance puts the slots of Device first and appends these from 43 on, so one more slot
// in Device would shift the slots of every family.
class Shutter : public Device {
public:
    virtual int SetOpen(bool open) = 0; // 43
    virtual int GetOpen(bool& open) = 0; // 44
    virtual int Pulse(double durationMs) = 0; // 45
};

// The serial-port device that boards reach by label through the core.
class Serial : public Device {
public:
    virtual int GetPortType() const = 0; // 43
    virtual int SetCommand(const char* command, const char* terminator) = 0; // 44
    virtual int GetAnswer(char* answer, unsigned length, const char* terminator) = 0; // 45
    // The length is explicit, so the bytes may include zeros, which the zero-terminated strings of
    // SetCommand cannot carry.
    virtual int Write(const unsigned char* bytes, uint32_t length) = 0; // 46
    virtual int Read(unsigned char* buffer, uint32_t length, uint32_t& count) = 0; // 47
    virtual int Purge() = 0; // 48
};

// Families the core knows by type number; no device of this system is one,
// so they carry no slots beyond the device interface.
class Camera : public Device {};
class AutoFocus : public Device {};
class Generic : public Device {};
class Stage : public Device {};
class XYStage : public Device {};
class ImageProcessor : public Device {};
class SignalIO : public Device {};
class SLM : public Device {};
class Hub : public Device {};

} // namespace ZR

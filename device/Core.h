// The callback interface through which a device reaches the core that loaded
// it. The slot order is part of the binary contract with every module.
#pragma once

#include "DeviceCodes.h"

#include <cstdint>

namespace ZR {

// Only pointers to these types appear below, so declarations suffice and modules need not see the
// definitions here.
class Device;
class Metadata;
class ImageBuffer;

// Returned by value; kept trivially copyable so it travels in a register.
struct TimeStamp {
    // Giving this struct its own copy constructor or destructor could change how it is returned,
    // and so break GetCurrentTime for modules already built.
    int64_t microseconds;
};

// The trailing numbers give each function's position in declaration order. Inserting, removing or
// reordering one shifts those after it, so a module built earlier would call the wrong function.
// Changing a signature breaks callers just the same. Each function has its own name; overloads
// would be risky, as some compilers group overloaded virtual functions together in the table.
class Core {
public:
    // Being virtual, the destructor takes part in the table too and must stay first.
    virtual ~Core() {} // 0

    virtual int LogMessage(const Device* caller, const char* text, bool debugOnly) = 0; // 1
    virtual Device* GetDevice(const Device* caller, const char* label) = 0; // 2
    virtual int GetDeviceProperty(const char* label, const char* name, char* value) = 0; // 3
    virtual int SetDeviceProperty(const char* label, const char* name, const char* value) = 0; // 4
    // Has no status code, so label is its only channel for a result.
    virtual void GetLoadedDeviceOfType(const Device* caller, int type, char* label,
                                       unsigned index) = 0; // 5
    // The six settings travel as text in the same order as in CZRCore::setSerialProperties. As all
    // are const char*, swapped arguments still compile.
    virtual int SetSerialProperties(const char* portLabel, const char* answerTimeout,
                                    const char* baudRate, const char* delayBetweenCharsMs,
                                    const char* handshaking, const char* parity,
                                    const char* stopBits) = 0; // 6
    virtual int SendSerialCommand(const Device* caller, const char* portLabel, const char* command,
                                  const char* terminator) = 0; // 7
    // The buffer's length comes before the buffer here, while ReadFromSerial takes it after.
    virtual int GetSerialAnswer(const Device* caller, const char* portLabel, unsigned answerLength,
                                char* answer,
                                const char* terminator) = 0; // 8
    // The explicit length lets the data contain zero bytes, which a terminated command string
    // cannot.
    virtual int WriteToSerial(const Device* caller, const char* portLabel,
                              const unsigned char* bytes, uint32_t length) = 0; // 9
    // The count comes back through bytesRead, apart from the status, so reading fewer bytes than
    // asked for can be told from an error.
    virtual int ReadFromSerial(const Device* caller, const char* portLabel, unsigned char* buffer,
                               uint32_t length,
                               uint32_t& bytesRead) = 0; // 10
    virtual int PurgeSerial(const Device* caller, const char* portLabel) = 0; // 11
    virtual int GetSerialPortType(const char* portLabel) = 0; // 12
    virtual int OnPropertiesChanged(const Device* caller) = 0; // 13
    // The value is passed as text, whereas the notifications that follow with a value pass it as
    // double.
    virtual int OnPropertyChanged(const Device* caller, const char* name,
                                  const char* value) = 0; // 14
    virtual int OnValueChanged(const Device* caller, double value) = 0; // 15
    virtual int OnPairChanged(const Device* caller, double first, double second) = 0; // 16
    virtual int OnExposureChanged(const Device* caller, double exposure) = 0; // 17
    virtual int OnLockedValueChanged(const Device* caller, double value) = 0; // 18
    virtual int OnLockedDeviceChanged(const Device* caller) = 0; // 19
    // The return value is the tick count itself, which leaves no room for an error code.
    virtual int64_t GetClockTicksUs(const Device* caller) = 0; // 20
    virtual TimeStamp GetCurrentTime(const Device* caller) = 0; // 21
    virtual int AcqFinished(const Device* caller) = 0; // 22
    // Must stay even if nothing calls it: without it, functions 24 to 42 would each move up by
    // one.
    virtual int ReservedCall(const Device* caller) = 0; // 23
    // Takes metadata as serialized text, while InsertImage takes a Metadata object. The pixels
    // come without a byte count, so their extent has to follow from the dimensions.
    virtual int InsertImageSerialized(const Device* caller, const unsigned char* pixels,
                                      unsigned width, unsigned height, unsigned bytesPerPixel,
                                      const char* serializedMetadata,
                                      bool doProcess) = 0; // 24
    virtual int InsertImage(const Device* caller, const unsigned char* pixels, unsigned width,
                            unsigned height, unsigned bytesPerPixel, const Metadata* metadata,
                            bool doProcess) = 0; // 25
    virtual int InsertImageComponents(const Device* caller, const unsigned char* pixels,
                                      unsigned width, unsigned height, unsigned bytesPerPixel,
                                      unsigned components, const char* serializedMetadata,
                                      bool doProcess) = 0; // 26
    virtual int InsertImageBuffer(const Device* caller, const ImageBuffer* buffer) = 0; // 27
    virtual void ClearImageBuffer(const Device* caller) = 0; // 28
    // Returns a bool, not a device code, so the result must not be compared with ZR::Ok.
    virtual bool InitializeImageBuffer(unsigned channels, unsigned slices, unsigned width,
                                       unsigned height,
                                       unsigned bytesPerPixel) = 0; // 29
    // The channel count stands before width and height. All the dimensions are unsigned, so the
    // compiler does not notice a wrong order.
    virtual int InsertMultiChannel(const Device* caller, const unsigned char* pixels,
                                   unsigned channels, unsigned width, unsigned height,
                                   unsigned bytesPerPixel, const Metadata* metadata) = 0; // 30
    // Returns a bare pointer; the matching size comes from GetImageDimensions.
    virtual const unsigned char* GetImage() = 0; // 31
    // Uses signed int for the dimensions, unlike the unsigned ones of the insert functions.
    virtual int GetImageDimensions(int& width, int& height, int& bytesPerPixel) = 0; // 32
    virtual int SetExposure(double exposure) = 0; // 33
    // The exposure comes back by reference, leaving the return value for the status.
    virtual int GetExposure(double& exposure) = 0; // 34
    virtual int SetConfig(const char* group, const char* preset) = 0; // 35
    // As in GetSerialAnswer, the length comes before the buffer it describes.
    virtual int GetCurrentConfig(const char* group, int length, char* name) = 0; // 36
    virtual int GetChannelConfig(char* name, unsigned index) = 0; // 37
    virtual Device* GetImageProcessor(const Device* caller) = 0; // 38
    virtual Device* GetParentHub(const Device* caller) = 0; // 39
    // Returns a code and text, the same pair a PostedErrorQueue entry holds. The caller supplies
    // the text buffer and its length, and copiedLength reports back separately.
    virtual void TakePostedError(int& code, char* text, int textLength,
                                 int& copiedLength) = 0; // 40
    virtual void PostError(int code, const char* text) = 0; // 41
    virtual void ClearPostedErrors() = 0; // 42
};

} // namespace ZR

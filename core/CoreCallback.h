// The core's side of the callback interface, handed to every device it
// loads: logging, device look-ups, property access and serial routing.
// Slots of device families this system never loads keep their place and
// answer the slot's failure.
#pragma once

#include "Core.h"

// A forward declaration is enough here because the class only stores a reference; code that uses
// the core's members needs its full definition.
class CZRCore;

// Every public method after the constructor is an override, so ZR::Core sets its signature and its
// place among the slots. A parameter changed here alone stops the build instead of quietly adding
// a new method that devices would never reach. Devices get this object as a plain ZR::Core
// pointer, the type that DeviceInstance::setCallback passes on.
class CoreCallback : public ZR::Core {
public:
    explicit CoreCallback(CZRCore& core);

    int LogMessage(const ZR::Device* caller, const char* text, bool debugOnly) override;
    ZR::Device* GetDevice(const ZR::Device* caller, const char* label) override;
    // No caller is passed, so this slot can't tell which device asks. The value is written through
    // a bare pointer with no length beside it, so its size has to be agreed between both sides;
    // GetCurrentConfig, by contrast, is given a length.
    int GetDeviceProperty(const char* label, const char* name, char* value) override;
    int SetDeviceProperty(const char* label, const char* name, const char* value) override;
    // There is no result code, so the label buffer is the only way to give an answer.
    void GetLoadedDeviceOfType(const ZR::Device* caller, int type, char* label,
                               unsigned index) override;
    int SetSerialProperties(const char* portLabel, const char* answerTimeout, const char* baudRate,
                            const char* delayBetweenCharsMs, const char* handshaking,
                            const char* parity, const char* stopBits) override;
    int SendSerialCommand(const ZR::Device* caller, const char* portLabel, const char* command,
                          const char* terminator) override;
    int GetSerialAnswer(const ZR::Device* caller, const char* portLabel, unsigned answerLength,
                        char* answer, const char* terminator) override;
    // Counting LogMessage as slot 1 in the order declared here, this is slot 9, ReadFromSerial is
    // 10 and PurgeSerial is 11: the three that callRawPort covers. The explicit length lets the
    // data contain zero bytes, which the plain C string of SendSerialCommand can't carry.
    int WriteToSerial(const ZR::Device* caller, const char* portLabel, const unsigned char* bytes,
                      uint32_t length) override;
    // The count comes back through bytesRead, apart from the result code, so neither has to be
    // encoded in the other.
    int ReadFromSerial(const ZR::Device* caller, const char* portLabel, unsigned char* buffer,
                       uint32_t length, uint32_t& bytesRead) override;
    int PurgeSerial(const ZR::Device* caller, const char* portLabel) override;
    int GetSerialPortType(const char* portLabel) override;
    int OnPropertiesChanged(const ZR::Device* caller) override;
    int OnPropertyChanged(const ZR::Device* caller, const char* name, const char* value) override;
    int OnValueChanged(const ZR::Device* caller, double value) override;
    int OnPairChanged(const ZR::Device* caller, double first, double second) override;
    int OnExposureChanged(const ZR::Device* caller, double exposure) override;
    int OnLockedValueChanged(const ZR::Device* caller, double value) override;
    int OnLockedDeviceChanged(const ZR::Device* caller) override;
    int64_t GetClockTicksUs(const ZR::Device* caller) override;
    ZR::TimeStamp GetCurrentTime(const ZR::Device* caller) override;
    int AcqFinished(const ZR::Device* caller) override;
    int ReservedCall(const ZR::Device* caller) override;
    // The metadata arrives here as one C string, while InsertImage takes a ZR::Metadata object.
    // The pixel pointer has no byte count of its own; its extent follows from the three sizes, so
    // 512 by 512 pixels of 2 bytes make 524288 bytes.
    int InsertImageSerialized(const ZR::Device* caller, const unsigned char* pixels, unsigned width,
                              unsigned height, unsigned bytesPerPixel,
                              const char* serializedMetadata, bool doProcess) override;
    int InsertImage(const ZR::Device* caller, const unsigned char* pixels, unsigned width,
                    unsigned height, unsigned bytesPerPixel, const ZR::Metadata* metadata,
                    bool doProcess) override;
    int InsertImageComponents(const ZR::Device* caller, const unsigned char* pixels, unsigned width,
                              unsigned height, unsigned bytesPerPixel, unsigned components,
                              const char* serializedMetadata, bool doProcess) override;
    int InsertImageBuffer(const ZR::Device* caller, const ZR::ImageBuffer* buffer) override;
    void ClearImageBuffer(const ZR::Device* caller) override;
    bool InitializeImageBuffer(unsigned channels, unsigned slices, unsigned width, unsigned height,
                               unsigned bytesPerPixel) override;
    int InsertMultiChannel(const ZR::Device* caller, const unsigned char* pixels, unsigned channels,
                           unsigned width, unsigned height, unsigned bytesPerPixel,
                           const ZR::Metadata* metadata) override;
    const unsigned char* GetImage() override;
    int GetImageDimensions(int& width, int& height, int& bytesPerPixel) override;
    int SetExposure(double exposure) override;
    int GetExposure(double& exposure) override;
    int SetConfig(const char* group, const char* preset) override;
    int GetCurrentConfig(const char* group, int length, char* name) override;
    int GetChannelConfig(char* name, unsigned index) override;
    ZR::Device* GetImageProcessor(const ZR::Device* caller) override;
    ZR::Device* GetParentHub(const ZR::Device* caller) override;
    // The text buffer's size goes in as textLength, and the code and copied length come back by
    // reference.
    void TakePostedError(int& code, char* text, int textLength, int& copiedLength) override;
    void PostError(int code, const char* text) override;
    void ClearPostedErrors() override;

private:
    // Slots 9 to 11: the port's own result, 18 when the port is the caller.
    template <typename PortCall>
    int callRawPort(const ZR::Device* caller, const char* portLabel, PortCall call);

    // Not owned: the core must outlive this object and every device that may still call through
    // it.
    CZRCore& core_;
};

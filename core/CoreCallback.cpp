/*
 * Answers the calls that loaded devices make into the core. Calls about properties, serial ports
 * and presets go on to CZRCore, whose exceptions are turned into return codes here, since the
 * devices read results as codes. Property and raw port calls pass on the core's own code, while
 * the serial text calls note the error in PortFailureRecord and return one general code. Calls
 * about image buffers, exposure, change events and parent hubs have fixed answers and leave the
 * core untouched.
 */
#include "CoreCallback.h"

#include "CZRCore.h"
#include "DeviceInstances.h"
#include "DeviceManager.h"
#include "PortFailureRecord.h"
#include "PostedErrorQueue.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using zr::logging::LogError;

namespace {

// Copies at most maxChars characters and a terminator; answers the count.
std::size_t copyText(const std::string& text, char* out, std::size_t maxChars)
{
    // The terminator comes on top of maxChars, so `out` needs maxChars + 1 bytes. Callers with a
    // fixed buffer therefore pass its size less one.
    const std::size_t length = std::min(text.size(), maxChars);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return length;
}

int64_t monotonicMicroseconds()
{
    // The steady clock does not jump when the system time is set, but its origin is arbitrary, so
    // only differences between two readings mean anything. The division drops the remainder: 1999
    // ns gives 1.
    const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceOrigin).count() / 1000;
}

} // namespace

CoreCallback::CoreCallback(CZRCore& core) : core_(core)
{
}

int CoreCallback::LogMessage(const ZR::Device* caller, const char* text, bool debugOnly)
{
    std::shared_ptr<DeviceInstance> instance;
    try {
        instance = core_.deviceManager_->getDevice(caller);
    } catch (const CZRError&) {
        // Never registered: reported below like one already gone.
    }
    // Whether the lookup threw or gave null, the text still reaches the log, under the core's
    // name, and the caller gets Ok.
    if (!instance) {
        core_.coreLogger_(LogError,
                          std::string("Attempt to log message from unregistered device: ")
                              + (text ? text : ""));
        return ZR::Ok;
    }
    return instance->logMessage(text, debugOnly);
}

ZR::Device* CoreCallback::GetDevice(const ZR::Device* caller, const char* label)
{
    if (!caller || !label)
        return nullptr;
    try {
        ZR::Device* found = core_.deviceManager_->getDevice(label)->raw();
        // A device asking for its own label gets null, as for an unknown one. The raw pointer
        // holds no share in the device, so it is good only while that device stays loaded.
        return found == caller ? nullptr : found;
    } catch (const CZRError&) {
        return nullptr;
    }
}

int CoreCallback::GetDeviceProperty(const char* label, const char* name, char* value)
{
    if (!value)
        return zr::CoreErrNullPointer;
    try {
        // The caller's buffer must hold MaxStrLength bytes; a longer value is cut to fit without
        // an error.
        copyText(core_.getProperty(label, name), value, ZR::MaxStrLength - 1);
        return ZR::Ok;
    } catch (const CZRError& error) {
        // This is the outermost error's own code, so a wrapped failure or a device's fault reads
        // as 1, whatever lies beneath.
        return error.getCode();
    }
}

int CoreCallback::SetDeviceProperty(const char* label, const char* name, const char* value)
{
    try {
        core_.setProperty(label, name, value);
        return ZR::Ok;
    } catch (const CZRError& error) {
        return error.getCode();
    }
}

void CoreCallback::GetLoadedDeviceOfType(const ZR::Device*, int type, char* label, unsigned index)
{
    if (!label)
        return;
    // Cleared first, so an index past the end leaves an empty label. A caller can count up from 0
    // until it gets one. The list is fetched afresh on each call, so loading or unloading in
    // between shifts the positions.
    label[0] = '\0';
    const std::vector<std::string> labels = core_.getLoadedDevicesOfType(type);
    if (index < labels.size())
        copyText(labels[index], label, ZR::MaxStrLength - 1);
}

int CoreCallback::SetSerialProperties(const char* portLabel, const char* answerTimeout,
                                      const char* baudRate, const char* delayBetweenCharsMs,
                                      const char* handshaking, const char* parity,
                                      const char* stopBits)
{
    try {
        core_.setSerialProperties(portLabel, answerTimeout, baudRate, delayBetweenCharsMs,
                                  handshaking, parity, stopBits);
        return ZR::Ok;
    } catch (const CZRError& error) {
        return error.getCode();
    }
}

int CoreCallback::SendSerialCommand(const ZR::Device*, const char* portLabel, const char* command,
                                    const char* terminator)
{
    try {
        core_.setSerialPortCommand(portLabel, command, terminator);
        return ZR::Ok;
    } catch (const CZRError& error) {
        // The return code says only that the command failed; the noted error keeps the reason the
        // port gave.
        PortFailureRecord::note(error);
        return ZR::ErrSerialCommandFailed;
    } catch (...) {
        return ZR::ErrSerialCommandFailed;
    }
}

int CoreCallback::GetSerialAnswer(const ZR::Device*, const char* portLabel, unsigned answerLength,
                                  char* answer, const char* terminator)
{
    if (!answer)
        return ZR::ErrSerialCommandFailed;
    std::string received;
    try {
        received = core_.getSerialPortAnswer(portLabel, terminator);
    } catch (const CZRError& error) {
        PortFailureRecord::note(error);
        return ZR::ErrSerialCommandFailed;
    } catch (...) {
        return ZR::ErrSerialCommandFailed;
    }
    // The buffer must also hold the terminator: an answer of 10 characters needs an answerLength
    // of at least 11. On overrun the buffer is left untouched, though the answer has already been
    // read from the port.
    if (received.size() >= answerLength)
        return ZR::ErrSerialBufferOverrun;
    copyText(received, answer, received.size());
    return ZR::Ok;
}

template <typename PortCall>
int CoreCallback::callRawPort(const ZR::Device* caller, const char* portLabel, PortCall call)
{
    // Common path of the raw port calls: it finds the port, refuses a port that names itself, and
    // turns exceptions into codes. The local shared_ptr keeps the port alive during the call. What
    // the port itself returns is passed on unchanged.
    try {
        const auto port = core_.getSerialPort(portLabel);
        if (port->raw() == caller)
            return ZR::ErrSelfReference;
        return call(*port);
    } catch (const CZRError& error) {
        return error.getCode();
    } catch (...) {
        return ZR::ErrSerialCommandFailed;
    }
}

int CoreCallback::WriteToSerial(const ZR::Device* caller, const char* portLabel,
                                const unsigned char* bytes, uint32_t length)
{
    // Capturing by reference is fine, because callRawPort runs the lambda before it returns.
    return callRawPort(caller, portLabel,
                       [&](SerialInstance& port) { return port.write(bytes, length); });
}

int CoreCallback::ReadFromSerial(const ZR::Device* caller, const char* portLabel,
                                 unsigned char* buffer, uint32_t length, uint32_t& bytesRead)
{
    return callRawPort(caller, portLabel,
                       [&](SerialInstance& port) { return port.read(buffer, length, bytesRead); });
}

int CoreCallback::PurgeSerial(const ZR::Device* caller, const char* portLabel)
{
    return callRawPort(caller, portLabel, [](SerialInstance& port) { return port.purge(); });
}

int CoreCallback::GetSerialPortType(const char* portLabel)
{
    try {
        // Any failure reads as type 0, so the caller learns nothing of the reason.
        return core_.getSerialPort(portLabel)->getPortType();
    } catch (...) {
        return 0;
    }
}

// No event sink is installed, so the notifications end here.
int CoreCallback::OnPropertiesChanged(const ZR::Device*)
{
    return ZR::Ok;
}

int CoreCallback::OnPropertyChanged(const ZR::Device*, const char*, const char*)
{
    return ZR::Ok;
}

int CoreCallback::OnValueChanged(const ZR::Device*, double)
{
    return ZR::Ok;
}

int CoreCallback::OnPairChanged(const ZR::Device*, double, double)
{
    return ZR::Ok;
}

int CoreCallback::OnExposureChanged(const ZR::Device*, double)
{
    return ZR::Ok;
}

int CoreCallback::OnLockedValueChanged(const ZR::Device*, double)
{
    return ZR::Ok;
}

int CoreCallback::OnLockedDeviceChanged(const ZR::Device*)
{
    return ZR::Ok;
}

int64_t CoreCallback::GetClockTicksUs(const ZR::Device*)
{
    return monotonicMicroseconds();
}

ZR::TimeStamp CoreCallback::GetCurrentTime(const ZR::Device*)
{
    // Uses the same clock as GetClockTicksUs, so the two can be compared, but the stamp is not a
    // calendar time.
    return ZR::TimeStamp{monotonicMicroseconds()};
}

int CoreCallback::AcqFinished(const ZR::Device* caller)
{
    try {
        // A null result falls through to the log entry below, just as a caught error does.
        if (core_.deviceManager_->getDevice(caller))
            return ZR::Ok;
    } catch (const CZRError&) {
        // Never registered: reported below like one already gone.
    }
    core_.coreLogger_(LogError, "AcqFinished() called from unregistered device");
    return ZR::ErrUnknown;
}

int CoreCallback::ReservedCall(const ZR::Device*)
{
    return ZR::Ok;
}

// The core keeps no image buffer: every image insertion fails as the core
// failing would.
int CoreCallback::InsertImageSerialized(const ZR::Device*, const unsigned char*, unsigned, unsigned,
                                        unsigned, const char*, bool)
{
    return ZR::ErrIncompatibleImage;
}

int CoreCallback::InsertImage(const ZR::Device*, const unsigned char*, unsigned, unsigned, unsigned,
                              const ZR::Metadata*, bool)
{
    return ZR::ErrIncompatibleImage;
}

int CoreCallback::InsertImageComponents(const ZR::Device*, const unsigned char*, unsigned, unsigned,
                                        unsigned, unsigned, const char*, bool)
{
    return ZR::ErrIncompatibleImage;
}

int CoreCallback::InsertImageBuffer(const ZR::Device*, const ZR::ImageBuffer*)
{
    return ZR::ErrIncompatibleImage;
}

void CoreCallback::ClearImageBuffer(const ZR::Device*)
{
}

bool CoreCallback::InitializeImageBuffer(unsigned, unsigned, unsigned, unsigned, unsigned)
{
    // Refuses the buffer, in line with the insertions, which all fail.
    return false;
}

int CoreCallback::InsertMultiChannel(const ZR::Device*, const unsigned char*, unsigned, unsigned,
                                     unsigned, unsigned, const ZR::Metadata*)
{
    return ZR::ErrIncompatibleImage;
}

const unsigned char* CoreCallback::GetImage()
{
    return nullptr;
}

int CoreCallback::GetImageDimensions(int& width, int& height, int& bytesPerPixel)
{
    // Zero sizes with Ok go with the null from GetImage: the caller sees an empty image, not an
    // error.
    width = 0;
    height = 0;
    bytesPerPixel = 0;
    return ZR::Ok;
}

int CoreCallback::SetExposure(double)
{
    return ZR::ErrExposureFailed;
}

int CoreCallback::GetExposure(double&)
{
    // The caller's variable is not written, so it must not be read after this code.
    return ZR::ErrExposureFailed;
}

int CoreCallback::SetConfig(const char* group, const char* preset)
{
    try {
        core_.setConfig(group, preset);
        // Waits so that the preset's devices have had time to settle before the caller goes on.
        // waitForConfig logs a timeout instead of throwing it, so Ok means that the preset was
        // applied, not that each device is idle.
        core_.waitForConfig(group, preset);
        return ZR::Ok;
    } catch (...) {
        return ZR::ErrConfigFailed;
    }
}

int CoreCallback::GetCurrentConfig(const char* group, int length, char* name)
{
    try {
        const std::string current = core_.getCurrentConfig(group);
        // length counts the terminator: 8 leaves room for 7 characters, and a longer name is cut.
        // With no usable buffer nothing is copied and the answer is still Ok. When no preset
        // matches, the name comes back empty.
        if (name && length > 0)
            copyText(current, name, static_cast<std::size_t>(length - 1));
        return ZR::Ok;
    } catch (...) {
        return ZR::ErrConfigFailed;
    }
}

int CoreCallback::GetChannelConfig(char* name, unsigned index)
{
    if (!name)
        return ZR::ErrChannelPresetsFailed;
    try {
        // As with the device labels, an index past the last preset leaves an empty name and
        // returns Ok, which lets a caller step through the channel group until the name is empty.
        name[0] = '\0';
        const std::vector<std::string> presets =
            core_.getAvailableConfigs(core_.channelGroup_.c_str());
        if (index < presets.size())
            copyText(presets[index], name, ZR::MaxStrLength - 1);
        return ZR::Ok;
    } catch (...) {
        return ZR::ErrChannelPresetsFailed;
    }
}

ZR::Device* CoreCallback::GetImageProcessor(const ZR::Device*)
{
    // Roles hold weak pointers, so a role does not keep its device loaded; once the device is
    // gone, the lock fails and the caller gets null.
    const auto processor = core_.roles_[CZRCore::ImageProcessorRole].lock();
    return processor ? processor->raw() : nullptr;
}

// No device of this system is a hub, so no device has a parent hub.
ZR::Device* CoreCallback::GetParentHub(const ZR::Device*)
{
    return nullptr;
}

void CoreCallback::TakePostedError(int& code, char* text, int textLength, int& copiedLength)
{
    // Both outputs are set before the queue is asked, so with nothing posted the caller reads code
    // 0 and length 0. The text buffer is not written in that case.
    code = 0;
    copiedLength = 0;
    const auto oldest = core_.postedErrors_->take();
    if (!oldest)
        return;
    code = oldest->first;
    // textLength counts the terminator but copiedLength does not: with a textLength of 5, "error"
    // arrives as "erro" and the length is 4. Without a buffer the code is still handed over.
    if (text && textLength > 0)
        copiedLength = static_cast<int>(
            copyText(oldest->second, text, static_cast<std::size_t>(textLength - 1)));
}

void CoreCallback::PostError(int code, const char* text)
{
    // A null text is posted as an empty one, since a std::string cannot be built from null.
    core_.postedErrors_->post(code, text ? text : "");
}

void CoreCallback::ClearPostedErrors()
{
    core_.postedErrors_->clear();
}

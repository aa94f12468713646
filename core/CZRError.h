// The core's exception: a message, a code and an optional cause, so that a
// failure deep in module loading still reads as one chain of reasons.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace zr {

// The core's own error codes (a numbering apart from the device codes).
enum CoreErrorCode : int {
    CoreOk = 0,
    CoreErrGeneric = 1,
    CoreErrNoConfiguration = 20,
    CoreErrDevice = 22,
    CoreErrDuplicateLabel = 16,
    CoreErrWaitTimedOut = 25,
    CoreErrReservedCharacters = 33,
    CoreErrUnknownCoreProperty = 34,
    CoreErrInvalidCorePropertyValue = 35,
    CoreErrInvalidPresetName = 44,
    CoreErrNullPointer = 49,
    CoreErrNotInCache = 51
};

} // namespace zr

// A device's failing code as the core met it: the device's label and the device's own text
// for the code ("(Error message unavailable)" when it has none).
struct DeviceFault {
    std::string label;
    std::string text;
    int code = 0;
};

// 'Error in device "<label>": <text> (<code>)', the message of a device's error.
std::string deviceFaultMessage(const DeviceFault& fault);

class CZRError : public std::exception {
public:
    // A null text reads "(null message)".
    CZRError(const char* text, int code);
    CZRError(const std::string& text, int code);
    // A wrapping error; its own code is 1 and the cause keeps the specific one.
    CZRError(const char* text, const CZRError& cause);
    CZRError(const std::string& text, const CZRError& cause);
    // A device's failing code, with deviceFaultMessage as the message; the cause, if any, is
    // what the device met (a port's failure).
    explicit CZRError(const DeviceFault& fault);
    CZRError(const DeviceFault& fault, const CZRError& cause);
    CZRError(const CZRError& other);
    CZRError& operator=(const CZRError& other);
    ~CZRError() override;

    const char* what() const noexcept override;
    // The message, or "Error (code N)" when it is empty.
    virtual std::string getMessage() const;
    // getMessage followed by " [ " + the cause's full message + " ]".
    virtual std::string getFullMessage() const;
    virtual int getCode() const;
    // The first code greater than 1 along the cause chain, otherwise 1.
    virtual int getSpecificCode() const;
    virtual const CZRError* getCause() const;
    // The device's label and text when this error is a device's failing code; null otherwise.
    const DeviceFault* getDeviceFault() const;

private:
    std::string message_;
    int code_;
    std::unique_ptr<CZRError> cause_;
    std::optional<DeviceFault> deviceFault_;
};

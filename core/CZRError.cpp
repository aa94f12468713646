/*
 * Builds errors from a message, a code and an owned copy of the cause, and walks the chain of
 * causes for the full message and the specific code. Wrapping an error copies the whole chain
 * below it, so the new error does not depend on the caught one staying alive.
 */
#include "CZRError.h"

#include "Quoted.h"

std::string deviceFaultMessage(const DeviceFault& fault)
{
    return "Error in device " + quoted(fault.label) + ": " + fault.text + " ("
        + std::to_string(fault.code) + ")";
}

CZRError::CZRError(const char* text, int code)
    : message_(text ? text : "(null message)"),
      code_(code)
{
}

CZRError::CZRError(const std::string& text, int code) : message_(text), code_(code)
{
}

CZRError::CZRError(const char* text, const CZRError& cause)
    : message_(text ? text : "(null message)"),
      code_(zr::CoreErrGeneric),
      cause_(std::make_unique<CZRError>(cause))
{
}

CZRError::CZRError(const std::string& text, const CZRError& cause) : CZRError(text.c_str(), cause)
{
}

CZRError::CZRError(const DeviceFault& fault)
    : message_(deviceFaultMessage(fault)),
      code_(zr::CoreErrGeneric),
      deviceFault_(fault)
{
}

CZRError::CZRError(const DeviceFault& fault, const CZRError& cause)
    : message_(deviceFaultMessage(fault)),
      code_(zr::CoreErrGeneric),
      cause_(std::make_unique<CZRError>(cause)),
      deviceFault_(fault)
{
}

// Written out because a unique_ptr cannot be copied. Copying the cause runs this constructor
// again, link by link, down to the error without a cause.
CZRError::CZRError(const CZRError& other)
    : std::exception(other),
      message_(other.message_),
      code_(other.code_),
      cause_(other.cause_ ? std::make_unique<CZRError>(*other.cause_) : nullptr),
      deviceFault_(other.deviceFault_)
{
}

CZRError& CZRError::operator=(const CZRError& other)
{
    if (this != &other) {
        message_ = other.message_;
        code_ = other.code_;
        cause_ = other.cause_ ? std::make_unique<CZRError>(*other.cause_) : nullptr;
        deviceFault_ = other.deviceFault_;
    }
    return *this;
}

CZRError::~CZRError() = default;

const char* CZRError::what() const noexcept
{
    // Gives the outermost message only. The pointer is good until this error is destroyed or
    // assigned to.
    return message_.c_str();
}

std::string CZRError::getMessage() const
{
    if (message_.empty())
        return "Error (code " + std::to_string(code_) + ")";
    return message_;
}

std::string CZRError::getFullMessage() const
{
    if (!cause_)
        return getMessage();
    // Nests one bracket per cause: A caused by B caused by C reads "A [ B [ C ] ]".
    return getMessage() + " [ " + cause_->getFullMessage() + " ]";
}

int CZRError::getCode() const
{
    return code_;
}

int CZRError::getSpecificCode() const
{
    // A generic code defers to the cause: 1 wrapped around 22 gives 22, while 22 wrapped around 49
    // stops at once with 22.
    if (code_ > zr::CoreErrGeneric)
        return code_;
    if (cause_)
        return cause_->getSpecificCode();
    return zr::CoreErrGeneric;
}

const CZRError* CZRError::getCause() const
{
    return cause_.get();
}

const DeviceFault* CZRError::getDeviceFault() const
{
    return deviceFault_ ? &*deviceFault_ : nullptr;
}

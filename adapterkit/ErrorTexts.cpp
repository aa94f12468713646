/*
 * Supplies the wording for error codes in two ways. kitErrorTexts hands out a fixed table of codes
 * with prepared texts, and unregisteredErrorText composes a text from the number itself for a code
 * that has no entry. Neither function consults the other, so choosing between them is left to the
 * caller.
 */
#include "ErrorTexts.h"

#include "DeviceCodes.h"

#include <cstdint>
#include <locale>
#include <sstream>

namespace ZR {

const std::vector<std::pair<int, const char*>>& kitErrorTexts()
{
    // Built on the first call and kept until the program ends, so the returned reference and the
    // literals it points to stay valid. Nothing here sorts the entries: a new one has to be put at
    // its code's place by hand to keep the promised ascending order.
    static const std::vector<std::pair<int, const char*>> texts = {
        {ErrUnknown, "Unknown error in the device"},
        {ErrInvalidProperty, "Invalid property name encountered"},
        {ErrInvalidPropertyValue, "Invalid property value"},
        {ErrDuplicateProperty, "Duplicate property names are not allowed"},
        {ErrInvalidPropertyType, "Invalid property type"},
        {ErrNativeModuleFailed, "Native module failed to load"},
        {ErrUnsupportedDataFormat, "Unsupported data format encountered"},
        {ErrAdapterInconsistent, "Device adapter inconsistent with the actual device"},
        {ErrNotSupported, "Device not supported by the adapter"},
        {ErrLabelNotDefined, "Label not defined"},
        {ErrUnsupportedCommand, "Unsupported device command"},
        {ErrInvalidState, "Invalid state (position) requested"},
        {ErrNoCallback, "No callback registered"},
        {ErrSerialCommandFailed,
         "Serial command failed.  Is the device connected to the serial port?"},
        {ErrSerialBufferOverrun, "Serial buffer overrun."},
        {ErrSerialUnexpectedResponse,
         "Unexpected response from serial port. Is the device "
         "connected to the correct serial port?"},
        {ErrSerialTimeout, "Serial timeout occurred."},
        {ErrSelfReference, "Self reference error."},
        {ErrNoPropertyData, "No property data error."},
        {ErrPositionLabelInUse, "Position label already in use"},
        {ErrInvalidInputParameter, "Invalid input parameter."},
        {ErrBufferOverflow, "Buffer Overflow."},
        {ErrChannelNotDefined, "Requested channel is not defined."},
        {ErrInvalidPropertyLimits,
         "Specified property limits are not valid. Either the "
         "property already has a set of discrete values, or the "
         "range is invalid"},
        {ErrCameraBusy,
         "Camera is busy acquiring images.  Stop camera activity before "
         "changing this property"},
        {ErrCannotSetProperty, "The device can not set this property at this moment"},
        {ErrToBeDefined, "t.b.d."},
        {ErrNotConnected, "Unable to communicate with the device."},
        {ErrHubMissing, "Parent module (Hub) is not available or defined for this device!"},
        {ErrDuplicateLibrary, "Duplicate Device Library Name"},
        {ErrNotSequenceable, "This property is not sequenceable"},
        {ErrSequenceTooLarge, "Sequence is too large for this device"},
        {ErrNotImplemented, "This command has not yet been implemented for this device."},
    };
    return texts;
}

std::string unregisteredErrorText(int code)
{
    std::ostringstream text;
    // A stream starts with the global locale, which may group digits and turn 10001 into "10,001";
    // the classic locale keeps the number plain.
    text.imbue(std::locale::classic());
    // The decimal form is written first because std::hex stays in force for later integers. The
    // unsigned cast fixes the width at 32 bits, so -1 gives "Error code -1 (ffffffff hex)".
    text << "Error code " << code << " (" << std::hex << static_cast<uint32_t>(code) << " hex)";
    return text.str();
}

} // namespace ZR

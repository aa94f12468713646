// The serial-port device's own error codes; each text names the port.
#pragma once

namespace comlink {

enum ComLinkError : int {
    ErrPortOpenFailed = 201,
    ErrPortInUse = 202,
    ErrNotSerialPort = 203,
    ErrLineSettingsRefused = 204,
    ErrPortNotOpen = 205,
    ErrPortWriteFailed = 206,
    ErrPortReadFailed = 207,
    ErrPortHungUp = 208,
    ErrAnswerTimeout = 209,
    ErrAnswerTooLong = 210,
    ErrNoTerminator = 211,
};

} // namespace comlink

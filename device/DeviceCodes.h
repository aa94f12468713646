// Numbers that cross the device contract unchanged in both directions.
#pragma once

#include <cstdint>

namespace ZR {

constexpr int ModuleVersion = 10;
constexpr int DeviceInterfaceVersion = 71;

// Every string buffer handed across the contract holds this many bytes:
// at most MaxStrLength - 1 characters and a terminator.
constexpr unsigned MaxStrLength = 1024;

enum DeviceType : int {
    UnknownType = 0,
    AnyType = 1,
    CameraDevice = 2,
    AutoFocusDevice = 3,
    ShutterDevice = 4,
    SerialDevice = 5,
    GenericDevice = 6,
    StageDevice = 7,
    XYStageDevice = 8,
    CoreDevice = 9,
    ImageProcessorDevice = 10,
    SignalIODevice = 11,
    SLMDevice = 12,
    HubDevice = 13
};

enum PropertyType : int { StringType = 1, FloatType = 2, IntegerType = 3 };

enum ActionKind : int {
    BeforeRead = 1,
    AfterWrite = 2,
    SequenceQuery = 3,
    SequenceLoaded = 4,
    SequenceStarted = 5,
    SequenceStopped = 6
};

// Device error codes; 0 is success. The texts live in the adapter kit.
enum ErrorCode : int {
    Ok = 0,
    ErrUnknown = 1,
    ErrInvalidProperty = 2,
    ErrInvalidPropertyValue = 3,
    ErrDuplicateProperty = 4,
    ErrInvalidPropertyType = 5,
    ErrNativeModuleFailed = 6,
    ErrUnsupportedDataFormat = 7,
    ErrAdapterInconsistent = 8,
    ErrNotSupported = 9,
    ErrLabelNotDefined = 10,
    ErrUnsupportedCommand = 11,
    ErrInvalidState = 12,
    ErrNoCallback = 13,
    ErrSerialCommandFailed = 14,
    ErrSerialBufferOverrun = 15,
    ErrSerialUnexpectedResponse = 16,
    ErrSerialTimeout = 17,
    ErrSelfReference = 18,
    ErrNoPropertyData = 19,
    ErrPositionLabelInUse = 20,
    ErrInvalidInputParameter = 21,
    ErrBufferOverflow = 22,
    ErrChannelNotDefined = 23,
    ErrInvalidPropertyLimits = 24,
    ErrExposureFailed = 28,
    ErrConfigFailed = 29,
    ErrCameraBusy = 30,
    ErrIncompatibleImage = 31,
    ErrCannotSetProperty = 32,
    ErrChannelPresetsFailed = 33,
    ErrToBeDefined = 34,
    ErrNotConnected = 35,
    ErrHubMissing = 36,
    ErrDuplicateLibrary = 37,
    ErrNotSequenceable = 38,
    ErrSequenceTooLarge = 39,
    ErrNotImplemented = 41,
    // A board device refuses a new "Port" once it is initialised.
    ErrPortChangeForbidden = 101
};

} // namespace ZR

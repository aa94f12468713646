// Serial traffic of the devices, routed to a serial-port device by label.
#include "CZRCore.h"

#include "DeviceInstances.h"
#include "DeviceManager.h"
#include "GuardedBuffer.h"

// Looks the port up as a SerialInstance; the shared pointer keeps it alive for as long as the
// caller holds it.
std::shared_ptr<SerialInstance> CZRCore::getSerialPort(const char* portLabel) const
{
    return deviceManager_->getDeviceOfType<SerialInstance>(portLabel);
}

// Turns a port's failure code into a logged and thrown CZRError. It never returns normally, so
// callers invoke it only after seeing a code other than ZR::Ok.
void CZRCore::throwPortError(const DeviceInstance& port, const char* portLabel, int code) const
{
    DeviceFault fault;
    {
        // The lock covers only the query for the fault details; it is released before logging and
        // throwing.
        std::lock_guard<std::recursive_mutex> moduleLock(port.moduleLock());
        fault = port.deviceFault(code);
    }
    const CZRError error(fault);
    logDeviceError(portLabel, error.getMessage());
    throw error;
}

// Makes six separate writes, each checked and recorded by setProperty. If one throws, those before
// it stay in effect and the rest are not attempted.
void CZRCore::setSerialProperties(const char* portLabel, const char* answerTimeout,
                                  const char* baudRate, const char* delayBetweenCharsMs,
                                  const char* handshaking, const char* parity, const char* stopBits)
{
    setProperty(portLabel, "AnswerTimeout", answerTimeout);
    setProperty(portLabel, "BaudRate", baudRate);
    setProperty(portLabel, "DelayBetweenCharsMs", delayBetweenCharsMs);
    setProperty(portLabel, "Handshaking", handshaking);
    setProperty(portLabel, "Parity", parity);
    setProperty(portLabel, "StopBits", stopBits);
}

void CZRCore::setSerialPortCommand(const char* portLabel, const char* command,
                                   const char* terminator)
{
    const auto port = getSerialPort(portLabel);
    // A null command or terminator is sent as empty text.
    const int code = port->setCommand(command ? command : "", terminator ? terminator : "");
    if (code != ZR::Ok)
        throwPortError(*port, portLabel, code);
}

std::string CZRCore::getSerialPortAnswer(const char* portLabel, const char* terminator)
{
    const auto port = getSerialPort(portLabel);
    // Unlike when sending, a terminator is required here, since it marks where the answer ends.
    if (!terminator || !*terminator)
        throw CZRError("Null or empty terminator; cannot delimit received message",
                       zr::CoreErrGeneric);
    GuardedBuffer answer;
    const int code = port->getAnswer(answer.data(), answer.capacity(), terminator);
    // The code is tested before the buffer's text is used, so a failed read returns no partial
    // answer.
    if (code != ZR::Ok)
        throwPortError(*port, portLabel, code);
    return answer.text();
}

// A board object's connection: the serial-port device and the board device
// loaded, set up and initialised in its core, and unloaded again.
#include "CBaseBoard.h"

#include "CZRCore.h"
#include "LogCategories.h"

namespace {

// Names the port device inside the core; the board device's "Port" property refers to it by this
// same label.
const char* const SerialPortLabel = "SerialPort_Led4Channel";
const char* const SerialPortModule = "ComLinkAdapter";

} // namespace

bool CBaseBoard::usartConnect(const QString& usart)
{
    qCDebug(lucivoBoard) << "connecting to" << usart;
    const QByteArray portName = usart.toUtf8();
    // The board device is tried only once the port is up, since it talks through it. Each step has
    // already stored its own connect error when it returns false.
    if (!connectSerialPort(portName) || !connectBoardDevice())
        return false;
    line(QtInfoMsg) << "connected to" << usart;
    return true;
}

bool CBaseBoard::unloadDevices()
{
    // Stops at a failure, which guarded has logged, so the success line is written only after a
    // complete unload.
    if (!guarded("CBaseBoard::unloadDevices",
                 [](CZRCore& core, const char*) { core.unloadAllDevices(); }))
        return false;
    qCDebug(lucivoBoard) << "unload SerialDevice success!";
    return true;
}

bool CBaseBoard::connectSerialPort(const QByteArray& portName)
{
    bool loaded = false;
    const bool connected = guarded(
        [&](CZRCore& core, const char*) {
            core.loadDevice(SerialPortLabel, SerialPortModule, portName.constData());
            // Reached only when loadDevice did not throw, so a port that never loaded is not
            // unloaded below, while one that failed in a later step is.
            loaded = true;
            core.setProperty(SerialPortLabel, "StopBits", "1");
            core.setProperty(SerialPortLabel, "BaudRate", "115200");
            core.setProperty(SerialPortLabel, "DataBits", "8");
            core.setProperty(SerialPortLabel, "Parity", "None");
            core.initializeDevice(SerialPortLabel);
        },
        [this](const std::string& cause) {
            line(QtWarningMsg) << "load device: " << SerialPortLabel << " failed: "
                               << " for " << cause.c_str();
            // Copied now because the unload that follows may fail as well and overwrite the
            // operator's text.
            m_lastConnectError = QString::fromStdString(m_lastFailureForOperator);
        });
    if (!connected && loaded)
        unloadQuietly(SerialPortLabel);
    return connected;
}

bool CBaseBoard::connectBoardDevice()
{
    bool loaded = false;
    const bool connected = guarded(
        [&](CZRCore& core, const char* label) {
            core.loadDevice(label, m_moduleName.c_str(), m_deviceName.c_str());
            loaded = true;
            // The board device is bound to its port before it is initialised, as initialising may
            // already need the port.
            core.setProperty(label, "Port", SerialPortLabel);
            core.initializeDevice(label);
        },
        [this](const std::string&) {
            m_lastConnectError = QString::fromStdString(m_lastFailureForOperator);
        });
    if (!connected && loaded) {
        line(QtInfoMsg) << "initializeDevice " << deviceLabel() << " failed";
        // Unloaded in the reverse order of loading: the board device refers to the port, so it
        // goes first.
        unloadQuietly(deviceLabel());
        unloadQuietly(SerialPortLabel);
    }
    return connected;
}

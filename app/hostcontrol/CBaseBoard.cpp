#include "CBaseBoard.h"

#include "CZRCore.h"
#include "CZRError.h"

#include <QDebug>

#include <stdexcept>

namespace {

const char* const SerialPortLabel = "SerialPort_Led4Channel";
const char* const SerialPortModule = "ComLinkAdapter";
const char* const ChannelProperty = "chnID";

template <typename Value>
bool writeAfterChannel(CZRCore& core, const char* label, const char* operation, int channel,
                       const char* propName, Value value)
{
    try {
        core.setProperty(label, ChannelProperty, channel);
        core.setProperty(label, propName, value);
        return true;
    } catch (const CZRError& error) {
        qWarning() << operation << "exec failed for: " << error.getMessage().c_str();
        return false;
    }
}

// A cleanup step inside a failure path: its own failure changes nothing.
void unloadQuietly(CZRCore& core, const char* label)
{
    try {
        core.unloadDevice(label);
    } catch (const CZRError&) {
    }
}

} // namespace

CBaseBoard::CBaseBoard(const char* deviceLabel, const char* moduleName, const char* deviceName)
    : m_pCore(std::make_unique<CZRCore>()),
      m_deviceLabel(deviceLabel),
      m_moduleName(moduleName),
      m_deviceName(deviceName)
{
}

CBaseBoard::~CBaseBoard()
{
    // The core's own shutdown waits up to its timeout for every device that
    // reports busy (the boards always do); unloading first spares that wait.
    try {
        m_pCore->unloadAllDevices();
    } catch (const CZRError&) {
    }
}

bool CBaseBoard::lightOpen(int channel)
{
    return writeChannelProperty("CBaseBoard::lightOpen", channel, "switch", 1);
}

bool CBaseBoard::closeChannel(int channel)
{
    return writeChannelProperty("CBaseBoard::closeChannel", channel, "switch", 0);
}

bool CBaseBoard::setChanelCurrentValue(int channel, double value)
{
    return writeChannelProperty("CBaseBoard::setChanelCurrentValue", channel, "current", value);
}

double CBaseBoard::getChanelCurrentValue(int channel)
{
    try {
        m_pCore->setProperty(deviceLabel(), ChannelProperty, channel);
        return QByteArray::fromStdString(m_pCore->getProperty(deviceLabel(), "current")).toDouble();
    } catch (const CZRError& error) {
        qWarning() << "CBaseBoard::getChanelCurrentValue"
                   << "exec failed for: " << error.getMessage().c_str();
        return 0.0;
    }
}

int CBaseBoard::getChannelSwitchState(int channel)
{
    return readChannelState(channel, "switch", true);
}

int CBaseBoard::getShutterPowerState(int channel)
{
    return readChannelState(channel, "shutter", false);
}

bool CBaseBoard::setShutterPower(int channel, bool state)
{
    try {
        m_pCore->setProperty(deviceLabel(), ChannelProperty, channel);
    } catch (const CZRError& error) {
        qDebug() << "chNum =====" << channel;
        qWarning() << "CBaseBoard::setShutterPower"
                   << "exec failed for: " << error.getMessage().c_str();
        return false;
    }
    try {
        m_pCore->setProperty(deviceLabel(), "shutter", state ? 1 : 0);
        return true;
    } catch (const CZRError& error) {
        qDebug() << "-1************error =====" << error.getMessage().c_str();
        return false;
    }
}

int CBaseBoard::readType()
{
    try {
        return std::stoi(m_pCore->getProperty(deviceLabel(), "type"));
    } catch (const CZRError&) {
    } catch (const std::logic_error&) {
        // No leading number, or one beyond 32 bits: no channel count either.
    }
    qWarning() << "readType: failed!";
    return 0;
}

bool CBaseBoard::usartConnect(QString usart)
{
    qDebug() << "------usartConnect--usart:" << usart;
    const QByteArray portName = usart.toUtf8();
    qDebug() << "--------------------1----------------------";
    if (!connectSerialPort(portName) || !connectBoardDevice())
        return false;
    qInfo() << "-------------------------usart-init-success-----------------------------";
    return true;
}

bool CBaseBoard::unloadDevices()
{
    try {
        m_pCore->unloadAllDevices();
    } catch (const std::exception&) {
        qDebug() << "unload SerialDevice failed!";
        return false;
    }
    qDebug() << "unload SerialDevice success!";
    return true;
}

bool CBaseBoard::writeChannelProperty(const char* operation, int channel, const char* propName,
                                      int value)
{
    return writeAfterChannel(*m_pCore, deviceLabel(), operation, channel, propName, value);
}

bool CBaseBoard::writeChannelProperty(const char* operation, int channel, const char* propName,
                                      double value)
{
    return writeAfterChannel(*m_pCore, deviceLabel(), operation, channel, propName, value);
}

int CBaseBoard::readChannelState(int channel, const char* propName, bool logReadFailure)
{
    try {
        m_pCore->setProperty(deviceLabel(), ChannelProperty, channel);
    } catch (const CZRError&) {
        qDebug() << "chNum =====" << channel;
        return -2;
    }
    try {
        return m_pCore->getProperty(deviceLabel(), propName) == "1" ? 1 : 0;
    } catch (const CZRError& error) {
        if (logReadFailure)
            qDebug() << "-2************error =====" << error.getMessage().c_str();
        return -1;
    }
}

bool CBaseBoard::connectSerialPort(const QByteArray& portName)
{
    bool loaded = false;
    try {
        qDebug() << "--------------------2----------------------";
        m_pCore->loadDevice(SerialPortLabel, SerialPortModule, portName.constData());
        loaded = true;
        qDebug() << "--------------------3----------------------";
        m_pCore->setProperty(SerialPortLabel, "StopBits", "1");
        m_pCore->setProperty(SerialPortLabel, "BaudRate", "115200");
        m_pCore->setProperty(SerialPortLabel, "DataBits", "8");
        m_pCore->setProperty(SerialPortLabel, "Parity", "None");
        qDebug() << "set SerialDevice param success!";
        m_pCore->initializeDevice(SerialPortLabel);
        qDebug() << "init SerialDevice success!";
        return true;
    } catch (const CZRError& error) {
        qWarning() << "load device: " << SerialPortLabel << " failed: "
                   << " for " << error.getMessage().c_str();
        m_lastConnectError = QString::fromStdString(error.getFullMessage());
        if (loaded)
            unloadQuietly(*m_pCore, SerialPortLabel);
        return false;
    }
}

bool CBaseBoard::connectBoardDevice()
{
    bool loaded = false;
    try {
        qDebug() << "--------------------5----------------------";
        m_pCore->loadDevice(deviceLabel(), m_moduleName.c_str(), m_deviceName.c_str());
        qDebug() << "load LEDDevice success!";
        loaded = true;
        m_pCore->setProperty(deviceLabel(), "Port", SerialPortLabel);
        qDebug() << "initializeDevice LEDDevice";
        m_pCore->initializeDevice(deviceLabel());
        qInfo() << "initializeDevice " << deviceLabel() << " success";
        qDebug() << "load SerialDevice success!";
        return true;
    } catch (const std::exception& error) {
        const auto* coreError = dynamic_cast<const CZRError*>(&error);
        m_lastConnectError = QString::fromStdString(coreError ? coreError->getFullMessage()
                                                              : std::string(error.what()));
        if (loaded) {
            qInfo() << "initializeDevice " << deviceLabel() << " failed";
            unloadQuietly(*m_pCore, deviceLabel());
            unloadQuietly(*m_pCore, SerialPortLabel);
        }
        return false;
    }
}

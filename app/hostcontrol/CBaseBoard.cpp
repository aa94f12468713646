#include "CBaseBoard.h"

#include "BoardKinds.h"
#include "CZRCore.h"
#include "CZRError.h"
#include "CoreLogSink.h"
#include "LogManager.h"

#include <QDebug>

#include <stdexcept>
#include <vector>

namespace {

const char* const SerialPortLabel = "SerialPort_Led4Channel";
const char* const SerialPortModule = "ComLinkAdapter";

std::string causeOf(const std::exception& error)
{
    const auto* coreError = dynamic_cast<const CZRError*>(&error);
    return coreError ? coreError->getFullMessage() : std::string(error.what());
}

// A device's error text from the core: 'Error in device "label": text (code)'.
bool deviceText(const std::string& message, std::string& text)
{
    const std::string prefix = "Error in device \"";
    const std::size_t labelEnd = message.find("\": ", prefix.size());
    const std::size_t codeStart = message.rfind(" (");
    if (message.rfind(prefix, 0) != 0 || labelEnd == std::string::npos
        || codeStart == std::string::npos || codeStart < labelEnd + 3)
        return false;
    text = message.substr(labelEnd + 3, codeStart - labelEnd - 3);
    return true;
}

// The board's own account of the failure (its text names the answer and
// the request after "; ") and the port's text that caused it, without the
// core's wrapping; the whole chain when it holds no device's text.
std::string operatorCauseOf(const std::exception& error)
{
    const auto* coreError = dynamic_cast<const CZRError*>(&error);
    if (!coreError)
        return error.what();
    std::vector<std::string> texts;
    for (const CZRError* level = coreError; level; level = level->getCause()) {
        std::string text;
        if (deviceText(level->getMessage(), text))
            texts.push_back(text);
    }
    if (texts.empty())
        return coreError->getFullMessage();
    const std::size_t detail = texts.front().find("; ");
    std::string cause =
        detail == std::string::npos ? texts.front() : texts.front().substr(detail + 2);
    if (texts.size() > 1)
        cause += " (" + texts.back() + ")";
    return cause;
}

// Cleanup inside a failure path, or on the way out: its own failure changes nothing.
void ignoreFailure(const std::string&)
{
}

} // namespace

CBaseBoard::CBaseBoard(const BoardKind& kind)
    : m_kind(kind),
      m_pCore(std::make_unique<CZRCore>()),
      m_deviceLabel(kind.label),
      m_moduleName(kind.moduleName),
      m_deviceName(kind.deviceName)
{
    // Off the caller's thread: the core's delivery thread writes the lines.
    m_pCore->getLogManager().addSink(std::make_shared<CoreLogSink>(),
                                     zr::logging::SinkMode::Asynchronous);
}

CBaseBoard::~CBaseBoard()
{
    // The core's own shutdown waits up to its timeout for every device that
    // reports busy (the boards always do); unloading first spares that wait.
    guarded([](CZRCore& core, const char*) { core.unloadAllDevices(); }, ignoreFailure);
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
    return guarded("CBaseBoard::setChanelCurrentValue", [&](CZRCore& core, const char* label) {
        selectChannel(core, label, channel);
        core.setProperty(label, "current", value);
    });
}

double CBaseBoard::getChanelCurrentValue(int channel)
{
    return readCurrentValue(channel).value_or(0.0);
}

std::optional<double> CBaseBoard::readCurrentValue(int channel)
{
    double value = 0.0;
    const bool read =
        guarded("CBaseBoard::getChanelCurrentValue", [&](CZRCore& core, const char* label) {
            selectChannel(core, label, channel);
            value = QByteArray::fromStdString(core.getProperty(label, "current")).toDouble();
        });
    return read ? std::optional<double>(value) : std::nullopt;
}

int CBaseBoard::getChannelSwitchState(int channel)
{
    return readChannelState(channel, "switch", [](const std::string& cause) {
        qDebug() << "-2************error =====" << cause.c_str();
    });
}

int CBaseBoard::getShutterPowerState(int channel)
{
    return readChannelState(channel, "shutter", ignoreFailure);
}

bool CBaseBoard::setShutterPower(int channel, bool state)
{
    const bool selected = guarded(
        [channel](CZRCore& core, const char* label) { selectChannel(core, label, channel); },
        [channel](const std::string& cause) {
            qDebug() << "chNum =====" << channel;
            qWarning() << "CBaseBoard::setShutterPower"
                       << "exec failed for: " << cause.c_str();
        });
    return selected
        && guarded(
               [state](CZRCore& core, const char* label) {
                   core.setProperty(label, "shutter", state ? 1 : 0);
               },
               [](const std::string& cause) {
                   qDebug() << "-1************error =====" << cause.c_str();
               });
}

bool CBaseBoard::setAllChannelsPower(bool on)
{
    return guarded("CBaseBoard::setAllChannelsPower", [on](CZRCore& core, const char* label) {
        core.setProperty(label, "allChannelPower", on ? 1 : 0);
    });
}

std::optional<std::string> CBaseBoard::readSwitchStates()
{
    return readStates("CBaseBoard::readSwitchStates", "switchStates");
}

std::optional<std::string> CBaseBoard::readShutterStates()
{
    return readStates("CBaseBoard::readShutterStates", "shutterStates");
}

std::optional<std::string> CBaseBoard::readStates(const char* operation, const char* propName)
{
    std::string states;
    const bool read = guarded(operation, [&](CZRCore& core, const char* label) {
        states = core.getProperty(label, propName);
    });
    return read ? std::optional<std::string>(states) : std::nullopt;
}

int CBaseBoard::readType()
{
    // A text with no leading number, or one beyond 32 bits, is no channel count either.
    int type = 0;
    guarded([&](CZRCore& core,
                const char* label) { type = std::stoi(core.getProperty(label, "type")); },
            [](const std::string&) { qWarning() << "readType: failed!"; });
    return type;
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
    if (!guarded([](CZRCore& core, const char*) { core.unloadAllDevices(); },
                 [](const std::string&) { qDebug() << "unload SerialDevice failed!"; }))
        return false;
    qDebug() << "unload SerialDevice success!";
    return true;
}

bool CBaseBoard::guarded(const char* operation, const CoreCall& call)
{
    return guarded(call, [operation](const std::string& cause) {
        qWarning() << operation << "exec failed for: " << cause.c_str();
    });
}

bool CBaseBoard::guarded(const CoreCall& call, const FailureLine& writeFailure)
{
    try {
        call(*m_pCore, deviceLabel());
        return true;
    } catch (const std::exception& error) {
        m_lastFailureForOperator = operatorCauseOf(error);
        writeFailure(causeOf(error));
        return false;
    }
}

void CBaseBoard::unloadQuietly(const char* label)
{
    guarded([label](CZRCore& core, const char*) { core.unloadDevice(label); }, ignoreFailure);
}

void CBaseBoard::selectChannel(CZRCore& core, const char* label, int channel)
{
    core.setProperty(label, "chnID", channel);
}

bool CBaseBoard::writeChannelProperty(const char* operation, int channel, const char* propName,
                                      int value)
{
    return guarded(operation, [&](CZRCore& core, const char* label) {
        selectChannel(core, label, channel);
        core.setProperty(label, propName, value);
    });
}

int CBaseBoard::readChannelState(int channel, const char* propName,
                                 const FailureLine& writeReadFailure)
{
    const bool selected = guarded(
        [channel](CZRCore& core, const char* label) { selectChannel(core, label, channel); },
        [channel](const std::string&) { qDebug() << "chNum =====" << channel; });
    if (!selected)
        return -2;
    int state = -1;
    guarded([&](CZRCore& core,
                const char* label) { state = core.getProperty(label, propName) == "1" ? 1 : 0; },
            writeReadFailure);
    return state;
}

bool CBaseBoard::connectSerialPort(const QByteArray& portName)
{
    bool loaded = false;
    const bool connected = guarded(
        [&](CZRCore& core, const char*) {
            qDebug() << "--------------------2----------------------";
            core.loadDevice(SerialPortLabel, SerialPortModule, portName.constData());
            loaded = true;
            qDebug() << "--------------------3----------------------";
            core.setProperty(SerialPortLabel, "StopBits", "1");
            core.setProperty(SerialPortLabel, "BaudRate", "115200");
            core.setProperty(SerialPortLabel, "DataBits", "8");
            core.setProperty(SerialPortLabel, "Parity", "None");
            qDebug() << "set SerialDevice param success!";
            core.initializeDevice(SerialPortLabel);
            qDebug() << "init SerialDevice success!";
        },
        [this](const std::string& cause) {
            qWarning() << "load device: " << SerialPortLabel << " failed: "
                       << " for " << cause.c_str();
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
            qDebug() << "--------------------5----------------------";
            core.loadDevice(label, m_moduleName.c_str(), m_deviceName.c_str());
            qDebug() << "load LEDDevice success!";
            loaded = true;
            core.setProperty(label, "Port", SerialPortLabel);
            qDebug() << "initializeDevice LEDDevice";
            core.initializeDevice(label);
            qInfo() << "initializeDevice " << label << " success";
            qDebug() << "load SerialDevice success!";
        },
        [this](const std::string&) {
            m_lastConnectError = QString::fromStdString(m_lastFailureForOperator);
        });
    if (!connected && loaded) {
        qInfo() << "initializeDevice " << deviceLabel() << " failed";
        unloadQuietly(deviceLabel());
        unloadQuietly(SerialPortLabel);
    }
    return connected;
}

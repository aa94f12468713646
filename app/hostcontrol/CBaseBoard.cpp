/*
 * Carries out a board's channel operations as property writes and reads on the board device in its
 * core. Operations pass a lambda to guarded, which supplies the core and the device label and
 * turns a thrown std::exception into false, so callers see a result instead of an exception.
 * Operations on one channel select it and access the property inside the same guarded call, which
 * keeps a failed selection from reaching the wrong channel. Each failure also leaves a text for
 * the operator, and the next failure overwrites it.
 */
#include "CBaseBoard.h"

#include "BoardKinds.h"
#include "CZRCore.h"
#include "CZRError.h"
#include "CoreLogSink.h"
#include "LogCategories.h"
#include "LogManager.h"

#include <stdexcept>
#include <vector>

namespace {

std::string causeOf(const std::exception& error)
{
    // Errors from outside the core, such as the ones std::stoi throws, have only their what()
    // text.
    const auto* coreError = dynamic_cast<const CZRError*>(&error);
    return coreError ? coreError->getFullMessage() : std::string(error.what());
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
    // Goes from the outermost error down to its root cause, so the front text is the board's and
    // the back one the deepest device's. With "A; B" above "C" the result is "B (C)".
    for (const CZRError* level = coreError; level; level = level->getCause()) {
        if (const DeviceFault* fault = level->getDeviceFault())
            texts.push_back(fault->text);
    }
    if (texts.empty())
        return coreError->getFullMessage();
    // Cuts at the first "; " only: "x; y; z" leaves "y; z", and a text without the separator is
    // kept whole.
    const std::size_t detail = texts.front().find("; ");
    std::string cause =
        detail == std::string::npos ? texts.front() : texts.front().substr(detail + 2);
    // With a single text front and back are the same, and adding it would say the cause twice.
    // Texts between the first and the last are left out.
    if (texts.size() > 1)
        cause += " (" + texts.back() + ")";
    return cause;
}

// Cleanup inside a failure path, or on the way out: its own failure changes nothing.
void ignoreFailure(const std::string&)
{
}

} // namespace

// The kind is kept by reference and must outlive the board; kind() hands out that same object.
CBaseBoard::CBaseBoard(const BoardKind& kind)
    : m_kind(kind),
      m_pCore(std::make_unique<CZRCore>()),
      m_logSink(std::make_shared<CoreLogSink>()),
      m_deviceLabel(kind.label),
      m_moduleName(kind.moduleName),
      m_deviceName(kind.deviceName)
{
    // Off the caller's thread: the core's delivery thread writes the lines.
    m_pCore->getLogManager().addSink(m_logSink, zr::logging::SinkMode::Asynchronous);
}

// An exception leaving a destructor ends the program, so the unload runs through guarded, with its
// failure dropped.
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

// A failed read and a channel really at 0 look alike here; readCurrentValue tells them apart.
double CBaseBoard::getChanelCurrentValue(int channel)
{
    return readCurrentValue(channel).value_or(0.0);
}

std::optional<double> CBaseBoard::readCurrentValue(int channel)
{
    double value = 0.0;
    // A failure warns under this name whichever of the two current reads was called.
    const bool read =
        guarded("CBaseBoard::getChanelCurrentValue", [&](CZRCore& core, const char* label) {
            selectChannel(core, label, channel);
            value = QByteArray::fromStdString(core.getProperty(label, "current")).toDouble();
        });
    return read ? std::optional<double>(value) : std::nullopt;
}

std::optional<bool> CBaseBoard::readSwitchState(int channel)
{
    return readChannelState(channel, "switch", warnFailure("CBaseBoard::readSwitchState"));
}

// No line is written on failure, but guarded still replaces the operator's failure text.
std::optional<bool> CBaseBoard::readShutterState(int channel)
{
    return readChannelState(channel, "shutter", ignoreFailure);
}

bool CBaseBoard::setShutterPower(int channel, bool state)
{
    return guarded("CBaseBoard::setShutterPower", [&](CZRCore& core, const char* label) {
        selectChannel(core, label, channel);
        core.setProperty(label, "shutter", state ? 1 : 0);
    });
}

// No "chnID" is written first, as the property concerns all channels at once.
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
    // An empty text from the device is still a successful read; only an exception gives the empty
    // optional.
    return read ? std::optional<std::string>(states) : std::nullopt;
}

int CBaseBoard::readType()
{
    // A text with no leading number, or one beyond 32 bits, is no channel count either.
    int type = 0;
    guarded("CBaseBoard::readType", [&](CZRCore& core, const char* label) {
        // What std::stoi throws is caught by guarded like a core error: type stays 0 and a warning
        // goes out. Digits followed by other text still count, so "8 ch" gives 8.
        type = std::stoi(core.getProperty(label, "type"));
    });
    return type;
}

CBaseBoard::FailureLine CBaseBoard::warnFailure(const char* operation) const
{
    // Holds the operation pointer and not a copy of its text, so the name must live as long as the
    // returned function; string literals do.
    return [this, operation](const std::string& cause) {
        line(QtWarningMsg) << operation << "exec failed for: " << cause.c_str();
    };
}

void CBaseBoard::setLoggingQuiet(bool quiet)
{
    m_loggingQuiet = quiet;
    // The flag covers only the lines made by line(); the core's lines pass through the sink, which
    // has to be told separately.
    m_logSink->setQuiet(quiet);
}

// The text goes out when the returned QDebug is destroyed, at the end of the caller's streaming
// statement.
QDebug CBaseBoard::line(QtMsgType type) const
{
    const QMessageLogger logger;
    // Quiet swaps the type for debug before the choice is made. A type other than warning or info
    // also ends in the debug branch.
    switch (m_loggingQuiet ? QtDebugMsg : type) {
    case QtWarningMsg:
        return logger.warning(lucivoBoard());
    case QtInfoMsg:
        return logger.info(lucivoBoard());
    default:
        return logger.debug(lucivoBoard());
    }
}

bool CBaseBoard::guarded(const char* operation, const CoreCall& call)
{
    return guarded(call, warnFailure(operation));
}

bool CBaseBoard::guarded(const CoreCall& call, const FailureLine& writeFailure)
{
    try {
        call(*m_pCore, deviceLabel());
        return true;
    } catch (const std::exception& error) {
        // Set before writeFailure runs, because the connect steps copy this text inside their
        // failure line. A success does not clear it, so it is meaningful only right after a failed
        // call.
        m_lastFailureForOperator = operatorCauseOf(error);
        writeFailure(causeOf(error));
        return false;
    }
}

void CBaseBoard::unloadQuietly(const char* label)
{
    // The label handed in by guarded is always the board's; the captured one is used so that the
    // serial port can be unloaded too.
    guarded([label](CZRCore& core, const char*) { core.unloadDevice(label); }, ignoreFailure);
}

void CBaseBoard::selectChannel(CZRCore& core, const char* label, int channel)
{
    core.setProperty(label, "chnID", channel);
}

bool CBaseBoard::writeChannelProperty(const char* operation, int channel, const char* propName,
                                      int value)
{
    // If writing "chnID" throws, the second write is skipped and the channel selected earlier is
    // not switched by mistake.
    return guarded(operation, [&](CZRCore& core, const char* label) {
        selectChannel(core, label, channel);
        core.setProperty(label, propName, value);
    });
}

std::optional<bool> CBaseBoard::readChannelState(int channel, const char* propName,
                                                 const FailureLine& writeReadFailure)
{
    bool on = false;
    const bool read = guarded(
        [&](CZRCore& core, const char* label) {
            selectChannel(core, label, channel);
            // Any text other than exactly "1" reads as off; only an exception makes the state
            // unknown.
            on = core.getProperty(label, propName) == "1";
        },
        writeReadFailure);
    return read ? std::optional<bool>(on) : std::nullopt;
}

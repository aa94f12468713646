/*
 * Drives one serial port as a device. Bytes go out through writeBytes; incoming ones are collected
 * in m_received, from which GetAnswer cuts lines and Read takes raw bytes. The line settings live
 * in properties: Initialize applies them after opening the port, and onLineSetting applies later
 * changes to the open port. Sending, reading and purging are refused until Initialize has
 * succeeded. Failures end in fail, which stores a text naming the port under the code it returns;
 * failPort first translates the port's status into such a code.
 */
#include "ComLinkPort.h"

#include "Action.h"
#include "ComLinkErrors.h"

#include <algorithm>
#include <cstring>

using namespace comlink;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* BaudRateProperty = "BaudRate";
constexpr const char* DataBitsProperty = "DataBits";
constexpr const char* ParityProperty = "Parity";
constexpr const char* StopBitsProperty = "StopBits";
constexpr const char* HandshakingProperty = "Handshaking";
constexpr const char* AnswerTimeoutProperty = "AnswerTimeout";
constexpr const char* DelayBetweenCharsProperty = "DelayBetweenCharsMs";
// The properties that together describe the line; rememberAppliedLine saves the value of each, so
// a setting missing here could not be restored after a refusal.
constexpr const char* LineProperties[] = {BaudRateProperty, DataBitsProperty, ParityProperty,
                                          StopBitsProperty, HandshakingProperty};

// Used for both the member and the property's initial text, because creating a property runs no
// action that would copy one to the other.
constexpr int DefaultAnswerTimeoutMs = 500;
constexpr double MaxAnswerTimeoutMs = 60000;
constexpr double MaxDelayBetweenCharsMs = 1000;
// A device that never stops sending must not keep Purge reading forever.
constexpr std::size_t MaxPurgeBytes = 64 * 1024;
constexpr std::size_t ReadChunkBytes = 4096;
// Causes that are both the registered text and the text of a failure.
constexpr const char* NotOpenCause = "the port is not open; initialize the device first";
constexpr const char* InUseCause = "the port is in use by another program or device";
constexpr const char* HungUpCause = "the port hung up (device unplugged or closed)";
constexpr const char* NoTerminatorCause = "an answer needs a terminator and a buffer";
// The port type a plain serial port reports.
constexpr int SerialPortType = 1;

// An error number of 0 would otherwise be shown as the system's text for success, which misleads
// in a failure message.
std::string systemText(int error)
{
    return error != 0 ? std::strerror(error) : std::string("unknown cause");
}

// Reads the stored value directly, without the BeforeRead action that GetValue would run.
std::string textOf(const ZR::PropertyBase* property)
{
    std::string text;
    property->GetAsText(text);
    return text;
}

int32_t numberOf(const ZR::PropertyBase* property)
{
    int32_t number = 0;
    property->GetAsInt(number);
    return number;
}

} // namespace

ComLinkPort::ComLinkPort(const std::string& portName, const std::string& path)
    : m_portName(portName),
      m_path(path),
      m_answerTimeout(DefaultAnswerTimeoutMs)
{
    // General texts registered up front, so each code has one before a failure occurs. fail later
    // replaces the entry with a text that carries the details of the actual failure.
    const std::pair<int, const char*> causes[] = {
        {ErrPortOpenFailed, "cannot open the port"},
        {ErrPortInUse, InUseCause},
        {ErrNotSerialPort, "not a serial port"},
        {ErrLineSettingsRefused, "the driver refused the line settings"},
        {ErrPortNotOpen, NotOpenCause},
        {ErrPortWriteFailed, "writing to the port failed"},
        {ErrPortReadFailed, "reading from the port failed"},
        {ErrPortHungUp, HungUpCause},
        {ErrAnswerTimeout, "no complete answer within the answer timeout"},
        {ErrAnswerTooLong, "the answer line is too long; its rest is dropped"},
        {ErrNoTerminator, NoTerminatorCause},
    };
    for (const auto& [code, cause] : causes)
        SetErrorText(code, portText(cause).c_str());
    createProperties();
}

void ComLinkPort::createProperties()
{
    PropertyCollection& properties = Properties();
    // Creates a writable property whose action calls the given member on this port, and returns
    // the property so that values or limits can be added. The collection owns the property, and
    // the property owns the action.
    auto create = [&](const char* name, const char* initial, ZR::PropertyType type, bool preInit,
                      int (ComLinkPort::*member)(ZR::PropertyBase*, ZR::ActionKind)) {
        properties.CreateProperty(name, initial, type, false,
                                  new ZR::Action<ComLinkPort>(this, member), preInit);
        return properties.Find(name);
    };
    // The lists are filled after creation, so the initial values are not checked against them; a
    // changed default has to be one of the listed names.
    auto allow = [](ZR::Property* property, const std::vector<std::string>& values) {
        for (const std::string& value : values)
            property->AddAllowedValue(value);
    };

    ZR::Property* baudRate =
        create(BaudRateProperty, "115200", ZR::IntegerType, true, &ComLinkPort::onLineSetting);
    for (int rate : standardBaudRates())
        baudRate->AddAllowedValue(std::to_string(rate));
    allow(create(DataBitsProperty, "8", ZR::IntegerType, true, &ComLinkPort::onLineSetting),
          DataBitsNames);
    allow(create(ParityProperty, "None", ZR::StringType, true, &ComLinkPort::onLineSetting),
          ParityNames);
    allow(create(StopBitsProperty, "1", ZR::StringType, true, &ComLinkPort::onLineSetting),
          StopBitsNames);
    allow(create(HandshakingProperty, "Off", ZR::StringType, true, &ComLinkPort::onLineSetting),
          HandshakingNames);
    create(AnswerTimeoutProperty, std::to_string(DefaultAnswerTimeoutMs).c_str(), ZR::IntegerType,
           false, &ComLinkPort::onAnswerTimeout)
        ->SetLimits(1, MaxAnswerTimeoutMs);
    // Fractions of a millisecond are allowed, hence a float property.
    create(DelayBetweenCharsProperty, "0", ZR::FloatType, false, &ComLinkPort::onDelayBetweenChars)
        ->SetLimits(0, MaxDelayBetweenCharsMs);
}

// Builds the complete line from the stored property values, since configure takes the settings
// together rather than one at a time.
LineSettings ComLinkPort::lineSettingsFromProperties() const
{
    auto text = [this](const char* name) { return textOf(Properties().Find(name)); };
    auto number = [this](const char* name) { return numberOf(Properties().Find(name)); };
    LineSettings settings;
    settings.baudRate = number(BaudRateProperty);
    settings.dataBits = number(DataBitsProperty);
    settings.parity = parityFromName(text(ParityProperty));
    // Held as text, so the number is parsed from its leading digits: "1" gives 1.
    settings.stopBits = number(StopBitsProperty);
    settings.hardwareHandshake = text(HandshakingProperty) == "Hardware";
    return settings;
}

// The allowed values have checked the text already; an open port takes the
// new line at once, so a value it cannot apply is refused right here and the
// property goes back to the value in force.
int ComLinkPort::onLineSetting(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    // While the port is closed the value is merely stored, and Initialize applies it later.
    if (kind != ZR::AfterWrite || !m_port.isOpen())
        return ZR::Ok;
    // The property already holds the new value, so the settings read here include it. failPort
    // also runs before the value is put back, which lets its text describe the line that was
    // refused.
    const int result =
        failPort(m_port.configure(lineSettingsFromProperties()), Operation::Configuring);
    if (result == ZR::Ok)
        rememberAppliedLine();
    else
        property->SetFromText(m_appliedLine[property->CopyName()]);
    return result;
}

// Called only after configure has succeeded, so the saved texts are those of the line in force and
// give onLineSetting something valid to return to.
void ComLinkPort::rememberAppliedLine()
{
    for (const char* name : LineProperties)
        m_appliedLine[name] = textOf(Properties().Find(name));
}

int ComLinkPort::onAnswerTimeout(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    int32_t timeoutMs = DefaultAnswerTimeoutMs;
    // The limits of 1 to 60000 ms were checked when the value was stored. The new timeout counts
    // from the next write or GetAnswer; a running GetAnswer has fixed its deadline already.
    if (kind == ZR::AfterWrite && property->GetAsInt(timeoutMs))
        m_answerTimeout = std::chrono::milliseconds(timeoutMs);
    return ZR::Ok;
}

int ComLinkPort::onDelayBetweenChars(ZR::PropertyBase* property, ZR::ActionKind kind)
{
    double delayMs = 0;
    // Milliseconds become whole microseconds with the rest cut off: 0.5 gives 500 and 0.0004 gives
    // 0, which means no delay.
    if (kind == ZR::AfterWrite && property->GetAsDouble(delayMs))
        m_delayBetweenChars = std::chrono::microseconds(static_cast<long>(delayMs * 1000));
    return ZR::Ok;
}

// Opens the port, applies the line settings and starts with empty input. A second call on an open
// port changes nothing and keeps the bytes received so far.
int ComLinkPort::Initialize()
{
    if (m_port.isOpen())
        return ZR::Ok;
    const PortResult opened = m_port.open(m_path);
    if (!opened.ok())
        return failPort(opened, Operation::Opening);
    const PortResult configured = m_port.configure(lineSettingsFromProperties());
    if (!configured.ok()) {
        // Closed again so that a failed Initialize leaves no half-configured port, which a later
        // call would take for an initialised one. The error to report is already held in
        // configured.
        m_port.close();
        return failPort(configured, Operation::Configuring);
    }
    rememberAppliedLine();
    // Input that arrived before this point, possibly under other line settings, must not be taken
    // for the answer to the first command. Both places that can hold it are emptied, the port and
    // m_received.
    m_port.discardInput();
    m_received.reset();
    return ZR::Ok;
}

int ComLinkPort::Shutdown()
{
    m_port.close();
    m_received.reset();
    return ZR::Ok;
}

void ComLinkPort::GetName(char* name) const
{
    CopyLimitedString(name, m_portName);
}

int ComLinkPort::GetPortType() const
{
    return SerialPortType;
}

int ComLinkPort::SetCommand(const char* command, const char* terminator)
{
    // Joined so that command and terminator leave in a single write: "GO" with "\r" sends 3 bytes.
    // A null pointer counts as empty, so a command can be sent without a terminator.
    const std::string bytes = ZR::fromContract(command) + ZR::fromContract(terminator);
    return writeBytes(bytes.data(), bytes.size());
}

int ComLinkPort::Write(const unsigned char* bytes, uint32_t length)
{
    // A null pointer is accepted with length 0, where there is nothing to read from it.
    if (!bytes && length > 0)
        return fail(ErrPortWriteFailed, "no bytes to write");
    return writeBytes(reinterpret_cast<const char*>(bytes), length);
}

int ComLinkPort::writeBytes(const char* bytes, std::size_t count)
{
    if (!m_port.isOpen())
        return failNotOpen();
    // The answer timeout also bounds writing, so a port that stops taking bytes cannot block the
    // caller without end.
    return failPort(m_port.writeAll(bytes, count, m_delayBetweenChars, m_answerTimeout),
                    Operation::Writing);
}

// Makes one read of at most 4096 bytes and hands them to m_received. The bytes are appended before
// the result is looked at, so whatever arrived ahead of a failure is kept; count starts at 0, so a
// read that brings nothing appends nothing.
PortResult ComLinkPort::receive(std::chrono::milliseconds timeout)
{
    char chunk[ReadChunkBytes];
    std::size_t count = 0;
    const PortResult result = m_port.readSome(chunk, sizeof chunk, count, timeout);
    m_received.append(chunk, count);
    return result;
}

// Alternates between looking for a complete line in m_received and reading more, until a line, an
// overlong line, a port error or the deadline ends the loop. Bytes of an unfinished line stay
// buffered after a timeout, so a later call can still complete it.
int ComLinkPort::GetAnswer(char* answer, unsigned length, const char* terminator)
{
    if (!m_port.isOpen())
        return failNotOpen();
    if (!answer || length == 0 || !terminator || terminator[0] == '\0')
        return fail(ErrNoTerminator, NoTerminatorCause);

    // One byte is kept for the terminator: a buffer of 64 allows 63 characters, and larger ones
    // stop at MaxStrLength - 1. The check for length 0 above keeps the subtraction from wrapping.
    const std::size_t maxLineLength = std::min(length, ZR::MaxStrLength) - 1;
    // Fixed once for the whole answer, so a device that sends single bytes slowly cannot extend
    // the wait.
    const auto deadline = Clock::now() + m_answerTimeout;
    std::string line;
    for (;;) {
        // Tried before any reading, so a line that came in together with the previous answer is
        // returned without touching the port.
        switch (m_received.takeLine(terminator, maxLineLength, line)) {
        case LineSplitter::Outcome::Line:
            std::memcpy(answer, line.data(), line.size());
            answer[line.size()] = '\0';
            return ZR::Ok;
        case LineSplitter::Outcome::Overlong:
            return fail(ErrAnswerTooLong,
                        "the answer line is longer than " + std::to_string(maxLineLength)
                            + " characters; its rest is dropped");
        case LineSplitter::Outcome::Incomplete:
            break;
        }
        // Rounded up: a poll of 0 ms just before the deadline would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return fail(ErrAnswerTimeout,
                        "no complete answer within " + std::to_string(m_answerTimeout.count())
                            + " ms");
        const PortResult received = receive(left);
        // A timed-out read is no error yet: the loop looks at the buffer once more, and the
        // deadline check then ends it with its own text.
        if (!received.ok() && received.status != PortStatus::TimedOut)
            return failPort(received, Operation::Reading);
    }
}

// Returns at once with what is there; no data gives Ok with a count of 0, and a null buffer does
// the same.
int ComLinkPort::Read(unsigned char* buffer, uint32_t length, uint32_t& count)
{
    count = 0;
    if (!m_port.isOpen())
        return failNotOpen();
    if (!buffer)
        return ZR::Ok;
    char* out = reinterpret_cast<char*>(buffer);
    // Buffered bytes arrived earlier, so they go out first to keep the order. The port is asked
    // only when there are none: with 3 buffered and room for 10, this call gives 3 and the next
    // one reads the port.
    std::size_t taken = m_received.takeBytes(out, length);
    if (taken == 0) {
        const PortResult result = m_port.readSome(out, length, taken, std::chrono::milliseconds(0));
        // With a wait of 0 ms, TimedOut just means that nothing was waiting.
        if (!result.ok() && result.status != PortStatus::TimedOut)
            return failPort(result, Operation::Reading);
    }
    count = static_cast<uint32_t>(taken);
    return ZR::Ok;
}

// Reads what the driver holds rather than only flushing it, so that the rest
// of an overlong line still on its way is recognised and dropped.
int ComLinkPort::Purge()
{
    if (!m_port.isOpen())
        return failNotOpen();
    for (std::size_t drained = 0; drained < MaxPurgeBytes;) {
        // Taken before the read so that bytes left from earlier are not counted as drained: 10
        // before and 4106 after adds 4096. At full chunks the limit of 65536 is reached after 16
        // rounds.
        const std::size_t before = m_received.bufferedBytes();
        const PortResult received = receive(std::chrono::milliseconds(0));
        if (received.status == PortStatus::TimedOut)
            break;
        // Checked after TimedOut, which is the normal end of the loop; other failures reach the
        // caller.
        if (!received.ok())
            return failPort(received, Operation::Reading);
        drained += m_received.bufferedBytes() - before;
        m_received.discardBuffered();
    }
    // The driver is empty once a poll finds nothing: a flush on top would
    // only cost the exchange a call.
    m_received.discardBuffered();
    return ZR::Ok;
}

std::string ComLinkPort::portText(const std::string& cause) const
{
    return "Serial port " + m_portName + ": " + cause;
}

// Stores the text before returning the code, so a caller that looks the code up afterwards gets
// the details of this failure. The next failure with the same code overwrites them.
int ComLinkPort::fail(int code, const std::string& cause)
{
    SetErrorText(code, portText(cause).c_str());
    return code;
}

int ComLinkPort::failNotOpen()
{
    return fail(ErrPortNotOpen, NotOpenCause);
}

// Turns a port result into a device code, passing success through so that callers can wrap a port
// call directly. The operation matters for TimedOut and Failed, whose meaning depends on what was
// being done; the other statuses explain themselves.
int ComLinkPort::failPort(const PortResult& result, Operation operation)
{
    switch (result.status) {
    case PortStatus::Ok:
        return ZR::Ok;
    case PortStatus::InUse:
        return fail(ErrPortInUse, InUseCause);
    case PortStatus::NotATerminal:
        return fail(ErrNotSerialPort, m_path + " is not a serial port");
    case PortStatus::Refused:
        // Describes the settings as the properties hold them now, so a refused value has to be
        // still in place when this runs.
        return fail(ErrLineSettingsRefused,
                    "the driver refused the line settings " + describe(lineSettingsFromProperties())
                        + ": " + systemText(result.error));
    case PortStatus::HungUp:
        return fail(ErrPortHungUp, HungUpCause);
    case PortStatus::TimedOut:
        // On a write, the port did not accept the bytes in time, which is a write failure and not
        // a missing answer.
        if (operation == Operation::Writing)
            return fail(ErrPortWriteFailed,
                        "the port took no more bytes within "
                            + std::to_string(m_answerTimeout.count()) + " ms");
        return fail(ErrAnswerTimeout,
                    "no answer within " + std::to_string(m_answerTimeout.count()) + " ms");
    // Only a general failure leaves this switch; the second one picks its code by operation and
    // adds the system's cause.
    case PortStatus::Failed:
        break;
    }
    const std::string cause = systemText(result.error);
    switch (operation) {
    case Operation::Opening:
        return fail(ErrPortOpenFailed, "cannot open " + m_path + ": " + cause);
    case Operation::Configuring:
        return fail(ErrLineSettingsRefused, "cannot set the line: " + cause);
    case Operation::Writing:
        return fail(ErrPortWriteFailed, "writing failed: " + cause);
    case Operation::Reading:
        break;
    }
    return fail(ErrPortReadFailed, "reading failed: " + cause);
}

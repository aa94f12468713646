// One light-source board behind one serial port. The board owns a private
// device core, loads the serial-port device and the board device into it at
// connect, and turns channel operations into property writes and reads of the
// board device. Not safe for concurrent use: a channel operation writes
// "chnID" first, and another caller in between would redirect it.
#pragma once

#include <QDebug>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CZRCore;
class CoreLogSink;
struct BoardKind;

class CBaseBoard {
public:
    virtual ~CBaseBoard();
    CBaseBoard(const CBaseBoard&) = delete;
    CBaseBoard& operator=(const CBaseBoard&) = delete;

    // Pulse width and control mode; only the LED board carries them out.
    virtual bool setChannelDuty(int channel, int duty) = 0;
    virtual bool setChannelDutyPeriod(int channel, int period) = 0;
    virtual bool setDutyEnable(int channel, bool enable, int duty, int period) = 0;
    virtual bool setContolMode(int mode) = 0;

    bool lightOpen(int channel);
    bool closeChannel(int channel);
    bool setChanelCurrentValue(int channel, double value);
    // 0 when the read fails or the text is no number.
    double getChanelCurrentValue(int channel);
    // The same, empty when the read fails.
    std::optional<double> readCurrentValue(int channel);
    // On or off; empty when the read failed (a warning names the cause).
    std::optional<bool> readSwitchState(int channel);
    // The same without a line: a laser board tells only four shutters until one is set.
    std::optional<bool> readShutterState(int channel);
    bool setShutterPower(int channel, bool state);
    // Every channel on or off with one request.
    bool setAllChannelsPower(bool on);
    // Every channel's on/off state ("1010", channel 1 first) from one query;
    // empty when the read fails.
    std::optional<std::string> readSwitchStates();
    // The same for the shutters, on a board that has them.
    std::optional<std::string> readShutterStates();
    // The board device's "type", its channel count; 0 when it can't be read.
    int readType();

    // Loads and initialises the serial-port device for port usart, then the
    // board device bound to it.
    bool usartConnect(const QString& usart);
    // Why the last usartConnect failed, for the operator.
    QString lastConnectError() const { return m_lastConnectError; }
    // Why the last failed core call failed, in the words an operator can
    // act on: the request, what the board answered and what the port said.
    std::string lastFailureForOperator() const { return m_lastFailureForOperator; }
    bool unloadDevices();
    // What this board is and can do.
    const BoardKind& kind() const { return m_kind; }
    // While quiet, the board's lines and its core's go out at debug level:
    // for the attempts to get a lost board back.
    void setLoggingQuiet(bool quiet);

protected:
    explicit CBaseBoard(const BoardKind& kind);

    using CoreCall = std::function<void(CZRCore& core, const char* label)>;
    // Writes the line of a failed call; the cause names the device and why.
    using FailureLine = std::function<void(const std::string& cause)>;

    // Runs call on the core with the board device's label. A failure gives
    // false and the warning "<operation> exec failed for: <cause>".
    bool guarded(const char* operation, const CoreCall& call);
    // The same with a failure line of the caller's own.
    bool guarded(const CoreCall& call, const FailureLine& writeFailure);
    // Writes "chnID", which every channel operation does first.
    static void selectChannel(CZRCore& core, const char* label, int channel);
    // Writes "chnID" then propName.
    bool writeChannelProperty(const char* operation, int channel, const char* propName, int value);

    // A line of the board's at type, at debug while quiet.
    QDebug line(QtMsgType type) const;

private:
    std::optional<std::string> readStates(const char* operation, const char* propName);
    // The warning "<operation> exec failed for: <cause>".
    FailureLine warnFailure(const char* operation) const;
    std::optional<bool> readChannelState(int channel, const char* propName,
                                         const FailureLine& writeReadFailure);
    bool connectSerialPort(const QByteArray& portName);
    bool connectBoardDevice();
    void unloadQuietly(const char* label);
    const char* deviceLabel() const { return m_deviceLabel.c_str(); }

    const BoardKind& m_kind;
    std::unique_ptr<CZRCore> m_pCore;
    std::shared_ptr<CoreLogSink> m_logSink;
    std::atomic<bool> m_loggingQuiet{false};
    std::string m_deviceLabel;
    std::string m_moduleName;
    std::string m_deviceName;
    QString m_lastConnectError;
    std::string m_lastFailureForOperator;
};

// One row of the channel model as an object that a panel binds to: what the
// board last reported of its channel.
#pragma once

#include <QDateTime>
#include <QObject>

#include <optional>

struct ChannelRecord {
    std::optional<bool> on;
    std::optional<double> intensity;
    std::optional<bool> shutter;
    // Pulse settings are not read from the board: these keep what was sent.
    std::optional<int> duty;
    std::optional<int> periodMs;
    std::optional<bool> pwm;
    QDateTime polledAt;
    // The polling pass that last read the channel; 0 before one did.
    int polledPass = 0;
    // The board turned down the last command carried out for the channel.
    bool refused = false;
};

class ChannelState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel CONSTANT)
    // Switch state reported since the board last began to answer.
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(double intensity READ intensity NOTIFY changed)
    Q_PROPERTY(bool shutterKnown READ shutterKnown NOTIFY changed)
    Q_PROPERTY(bool shutter READ shutter NOTIFY changed)
    Q_PROPERTY(int duty READ duty NOTIFY changed)
    Q_PROPERTY(int period READ period NOTIFY changed)
    Q_PROPERTY(bool pwm READ pwm NOTIFY changed)
    // The pulse-width output's state was taken by the board in this connection.
    Q_PROPERTY(bool pwmKnown READ pwmKnown NOTIFY changed)
    Q_PROPERTY(bool refused READ refused NOTIFY changed)
public:
    ChannelState(int channel, QObject* parent);

    int channel() const { return m_channel; }
    bool known() const { return m_onFresh && m_record.on.has_value(); }
    bool on() const { return m_record.on.value_or(false); }
    double intensity() const { return m_record.intensity.value_or(0.0); }
    bool shutterKnown() const { return m_shutterFresh && m_record.shutter.has_value(); }
    bool shutter() const { return m_record.shutter.value_or(false); }
    int duty() const { return m_record.duty.value_or(0); }
    int period() const { return m_record.periodMs.value_or(0); }
    bool pwm() const { return m_record.pwm.value_or(false); }
    bool pwmKnown() const { return m_record.pwm.has_value(); }
    bool refused() const { return m_record.refused; }
    const ChannelRecord& record() const { return m_record; }

    // Each is true when a value of the record changed.
    bool reportOn(bool on);
    bool reportIntensity(double percent);
    bool reportShutter(bool open);
    bool notePulse(std::optional<int> duty, std::optional<int> periodMs, std::optional<bool> pwm);
    bool setRefused(bool refused);
    void setPolled(const QDateTime& polledAt, int pass)
    {
        m_record.polledAt = polledAt;
        m_record.polledPass = pass;
    }
    // Reported states count as unknown until the board reports them again;
    // the record keeps them.
    void forgetReports();
    void clear();

signals:
    void changed();

private:
    template <typename T>
    bool store(std::optional<T>& stored, T value);
    // A reported state, which also makes it known again.
    bool reportState(bool& fresh, std::optional<bool>& stored, bool value);

    int m_channel;
    ChannelRecord m_record;
    bool m_onFresh = false;
    bool m_shutterFresh = false;
};

/*
 * Keeps what was last reported of one channel and tells bindings when it changes. Whether a switch
 * or shutter state is current is held in flags apart from the record, so a lost board makes it
 * unknown without erasing it. The report methods return whether the record changed, while the
 * signal also covers a state becoming known again.
 */
#include "ChannelState.h"

#include <utility>

ChannelState::ChannelState(int channel, QObject* parent) : QObject(parent), m_channel(channel)
{
}

template <typename T>
bool ChannelState::store(std::optional<T>& stored, T value)
{
    // An empty optional equals no value, so a first report of false or 0 counts as a change.
    if (stored == value)
        return false;
    stored = value;
    return true;
}

bool ChannelState::reportState(bool& fresh, std::optional<bool>& stored, bool value)
{
    const bool wasFresh = std::exchange(fresh, true);
    const bool differs = store(stored, value);
    // After forgetReports the same value again leaves the record alone and returns false, but
    // known turns true and bindings must hear of it.
    if (differs || !wasFresh)
        emit changed();
    return differs;
}

bool ChannelState::reportOn(bool on)
{
    return reportState(m_onFresh, m_record.on, on);
}

bool ChannelState::reportIntensity(double percent)
{
    const bool differs = store(m_record.intensity, percent);
    if (differs)
        emit changed();
    return differs;
}

bool ChannelState::reportShutter(bool open)
{
    return reportState(m_shutterFresh, m_record.shutter, open);
}

bool ChannelState::notePulse(std::optional<int> duty, std::optional<int> periodMs,
                             std::optional<bool> pwm)
{
    bool differs = false;
    if (duty)
        differs |= store(m_record.duty, *duty);
    if (periodMs)
        differs |= store(m_record.periodMs, *periodMs);
    if (pwm)
        differs |= store(m_record.pwm, *pwm);
    // One signal covers all settings given; an empty argument leaves its setting untouched.
    if (differs)
        emit changed();
    return differs;
}

bool ChannelState::setRefused(bool refused)
{
    if (std::exchange(m_record.refused, refused) == refused)
        return false;
    emit changed();
    return true;
}

void ChannelState::forgetReports()
{
    const bool wasFresh = m_onFresh || m_shutterFresh;
    m_onFresh = false;
    m_shutterFresh = false;
    if (wasFresh)
        emit changed();
}

void ChannelState::clear()
{
    m_record = ChannelRecord();
    m_onFresh = false;
    m_shutterFresh = false;
    emit changed();
}

#include "BoardStateCache.h"

#include "BoardFactory.h"
#include "HostControl.h"

#include <QJsonArray>

namespace {

template <typename T>
QJsonValue jsonOf(const std::optional<T>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

} // namespace

QString boardKindName(int boardType)
{
    switch (boardType) {
    case LedBoardType:
        return QStringLiteral("led");
    case LaserBoardType:
        return QStringLiteral("laser");
    }
    return QString();
}

BoardStateCache& BoardStateCache::of(HostControl& host)
{
    auto* cache = host.findChild<BoardStateCache*>(QString(), Qt::FindDirectChildrenOnly);
    return cache ? *cache : *new BoardStateCache(host);
}

BoardStateCache::BoardStateCache(HostControl& host) : QObject(&host), m_host(host)
{
    // Reports come in the host's batches on this thread, and are taken at
    // once, before the end of the pass they belong to is heard; one from
    // another thread is queued.
    connect(
        &host, &HostControl::sigUpdateCurrentValue, this,
        [this](int channel, double value) {
            update(channel, &ChannelRecord::intensity, value);
            emit channelRead(channel);
        },
        Qt::AutoConnection);
    connect(
        &host, &HostControl::sigUpdatePowerState, this,
        [this](int channel, bool on) {
            update(channel, &ChannelRecord::on, on);
            emit channelRead(channel);
        },
        Qt::AutoConnection);
    // Polling reports only what changed; a finished cycle asked every channel.
    // Counted where it ends, on the poll thread, so that a caller can tell
    // the passes still to come from those already queued for this thread.
    connect(
        &host, &HostControl::sigPollCycleDone, this,
        [this] {
            const int pass = ++m_endedPasses;
            QMetaObject::invokeMethod(
                this,
                [this, pass] {
                    const QDateTime polledAt = QDateTime::currentDateTimeUtc();
                    for (ChannelRecord& record : m_channels)
                        record.polledAt = polledAt;
                    m_completedPasses = pass;
                    emit passCompleted();
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(
        &host, &HostControl::sigUpdateShutterState, this,
        [this](int channel, bool open) { update(channel, &ChannelRecord::shutter, open); },
        Qt::AutoConnection);
    connect(&host, &HostControl::sigBoardConnected, this, &BoardStateCache::onConnected);
    connect(&host, &HostControl::sigBoardDisconnected, this, &BoardStateCache::onDisconnected);
    connect(&host, &HostControl::sigConnectFlag, this, &BoardStateCache::onConnectFlag);
    connect(&host, &HostControl::sigBoardTypeChanged, this, [this](int type) {
        if (!m_connected)
            m_boardType = type;
    });
}

QJsonObject BoardStateCache::stateJson() const
{
    QJsonArray channels;
    for (int channel = 1; channel <= channelCount(); ++channel)
        channels.append(channelJson(channel));
    const QString kind = boardKindName(m_boardType);
    return {{"connected", m_connected},
            {"board", kind.isEmpty() ? QJsonValue() : QJsonValue(kind)},
            {"port", m_port.isEmpty() ? QJsonValue() : QJsonValue(m_port)},
            {"channels", channels}};
}

QJsonObject BoardStateCache::channelJson(int channel) const
{
    const ChannelRecord& record = m_channels.at(channel - 1);
    const bool laser = m_boardType == LaserBoardType;
    return {{"channel", channel},
            {"on", jsonOf(record.on)},
            {"intensity", jsonOf(record.intensity)},
            {"duty", laser ? QJsonValue() : jsonOf(record.duty)},
            {"period", laser ? QJsonValue() : jsonOf(record.periodMs)},
            {"pwm", laser ? QJsonValue() : jsonOf(record.pwm)},
            {"shutter", laser ? jsonOf(record.shutter) : QJsonValue()},
            {"polled_at",
             record.polledAt.isValid() ? QJsonValue(record.polledAt.toString(Qt::ISODateWithMs))
                                       : QJsonValue()}};
}

void BoardStateCache::notePulse(int channel, std::optional<int> duty, std::optional<int> periodMs,
                                std::optional<bool> pwm)
{
    if (duty)
        update(channel, &ChannelRecord::duty, *duty);
    if (periodMs)
        update(channel, &ChannelRecord::periodMs, *periodMs);
    if (pwm)
        update(channel, &ChannelRecord::pwm, *pwm);
}

void BoardStateCache::onConnected(const QString& port, int boardType)
{
    m_connected = true;
    m_port = port;
    m_boardType = boardType;
    m_channels.assign(static_cast<std::size_t>(std::max(0, m_host.getBoardType())), {});
}

void BoardStateCache::onDisconnected()
{
    m_connected = false;
    m_channels.clear();
    emit disconnected();
}

void BoardStateCache::onConnectFlag(const QString& port, bool connected)
{
    m_connected = connected;
    if (connected)
        emit boardRestored(port);
    else
        emit boardLost(port);
}

template <typename T>
void BoardStateCache::update(int channel, std::optional<T> ChannelRecord::*field, T value)
{
    // Reports queued before a disconnect arrive after it.
    if (!m_connected || channel < 1 || channel > channelCount())
        return;
    std::optional<T>& stored = m_channels[channel - 1].*field;
    if (stored == value)
        return;
    stored = value;
    emit channelChanged(channel);
}

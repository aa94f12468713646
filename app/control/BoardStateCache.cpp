/*
 * Turns the channel model's records into the JSON that control clients receive, and passes the
 * model's signals on under the same names. It keeps no copy of the values: each call reads the
 * model, which is held by reference and so must outlive this object. A value that is unknown, or
 * that the connected kind of board does not have, appears as null, so a client finds the same keys
 * for every board.
 */
#include "BoardStateCache.h"

#include "BoardKinds.h"

#include <QJsonArray>

namespace {

// Tests whether a value is present, not what it is: a stored 0 or false is reported as such, and
// only an empty optional becomes null.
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

BoardStateCache::BoardStateCache(ChannelStateModel& channels, QObject* parent)
    : QObject(parent),
      m_channels(channels)
{
    connect(&channels, &ChannelStateModel::channelChanged, this, &BoardStateCache::channelChanged);
    connect(&channels, &ChannelStateModel::boardLost, this, &BoardStateCache::boardLost);
    connect(&channels, &ChannelStateModel::boardRestored, this, &BoardStateCache::boardRestored);
    connect(&channels, &ChannelStateModel::passCompleted, this, &BoardStateCache::passCompleted);
    connect(&channels, &ChannelStateModel::channelRead, this, &BoardStateCache::channelRead);
    connect(&channels, &ChannelStateModel::disconnected, this, &BoardStateCache::disconnected);
}

QJsonObject BoardStateCache::stateJson() const
{
    QJsonArray channels;
    // Channels count from 1, so the last one is channelCount() itself; a count of 0 gives an empty
    // array.
    for (int channel = 1; channel <= channelCount(); ++channel)
        channels.append(channelJson(channel));
    const QString kind = boardKindName(boardType());
    return {{"connected", connected()},
            {"board", kind.isEmpty() ? QJsonValue() : QJsonValue(kind)},
            {"port", port().isEmpty() ? QJsonValue() : QJsonValue(port())},
            {"channels", channels}};
}

QJsonObject BoardStateCache::channelJson(int channel) const
{
    const ChannelRecord& record = m_channels.channel(channel);
    const BoardKind* kind = boardKind(boardType());
    // For a board type without a known kind, the pulse settings are shown and the shutter is not.
    // For a known kind its own flags decide, and a value left in the record for a setting the
    // board lacks is hidden.
    const bool pulse = !kind || kind->hasPulseWidth;
    const bool shutter = kind && kind->hasShutter;
    return {{"channel", channel},
            {"on", jsonOf(record.on)},
            {"intensity", jsonOf(record.intensity)},
            {"duty", pulse ? jsonOf(record.duty) : QJsonValue()},
            {"period", pulse ? jsonOf(record.periodMs) : QJsonValue()},
            {"pwm", pulse ? jsonOf(record.pwm) : QJsonValue()},
            {"shutter", shutter ? jsonOf(record.shutter) : QJsonValue()},
            {"polled_at",
             record.polledAt.isValid() ? QJsonValue(record.polledAt.toString(Qt::ISODateWithMs))
                                       : QJsonValue()}};
}

void BoardStateCache::notePulse(int channel, std::optional<int> duty, std::optional<int> periodMs,
                                std::optional<bool> pwm)
{
    m_channels.notePulse(channel, duty, periodMs, pwm);
}

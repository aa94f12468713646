// What the control socket reports about the board: the connection and each
// channel's values, read from the channel model that the window shows.
#pragma once

#include "ChannelStateModel.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

// "led", "laser", or empty for a board type that is neither.
QString boardKindName(int boardType);

class BoardStateCache : public QObject {
    Q_OBJECT
public:
    explicit BoardStateCache(ChannelStateModel& channels, QObject* parent = nullptr);

    bool connected() const { return m_channels.live(); }
    int boardType() const { return m_channels.boardType(); }
    int channelCount() const { return m_channels.count(); }
    QString port() const { return m_channels.port(); }
    // The board.state result.
    QJsonObject stateJson() const;
    QJsonObject channelJson(int channel) const;

    // Pulse settings are not polled: these keep what was sent.
    void notePulse(int channel, std::optional<int> duty, std::optional<int> periodMs,
                   std::optional<bool> pwm);
    const ChannelRecord& channel(int channel) const { return m_channels.channel(channel); }

    // The last polling pass this thread has heard of, and the passes the
    // poll thread has begun, so that a caller can wait until the commands it
    // posted have gone out: a pass numbered above startedPasses() read the
    // board after them, and a channel's record says which pass read it last.
    int completedPasses() const { return m_channels.completedPasses(); }
    int startedPasses() const { return m_channels.startedPasses(); }

signals:
    void channelChanged(int channel);
    void boardLost(QString port);
    void boardRestored(QString port);
    void passCompleted();
    // The board told the channel's value or switch state, changed or not.
    void channelRead(int channel);
    void disconnected();

private:
    ChannelStateModel& m_channels;
};

// What the control socket reports about the board: the connection and each
// channel's values as last polled (or, where the board is never asked, as
// last set through the control socket). Fed by the host control object's
// signals on the GUI thread.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

class HostControl;

struct ChannelRecord {
    std::optional<bool> on;
    std::optional<double> intensity;
    std::optional<bool> shutter;
    std::optional<int> duty;
    std::optional<int> periodMs;
    std::optional<bool> pwm;
    QDateTime polledAt;
};

// "led", "laser", or empty for a board type that is neither.
QString boardKindName(int boardType);

class BoardStateCache : public QObject {
    Q_OBJECT
public:
    // The host's one cache, made on first use. It is the host's child and
    // goes only after the host's poll thread has ended, so that no report of
    // that thread is on its way to it when it goes.
    static BoardStateCache& of(HostControl& host);

    bool connected() const { return m_connected; }
    int boardType() const { return m_boardType; }
    int channelCount() const { return static_cast<int>(m_channels.size()); }
    QString port() const { return m_port; }
    // The board.state result.
    QJsonObject stateJson() const;
    QJsonObject channelJson(int channel) const;

    // Pulse settings are not polled: these keep what was sent.
    void notePulse(int channel, std::optional<int> duty, std::optional<int> periodMs,
                   std::optional<bool> pwm);
    const ChannelRecord& channel(int channel) const { return m_channels.at(channel - 1); }

    // Polling passes this thread has heard of, and those the poll thread has
    // ended (some may still be on their way here), so that a caller can wait
    // until the commands it posted have gone out: two passes after
    // endedPasses(), the board has been read after them.
    int completedPasses() const { return m_completedPasses; }
    int endedPasses() const { return m_endedPasses; }

signals:
    void channelChanged(int channel);
    void boardLost(QString port);
    void boardRestored(QString port);
    void passCompleted();
    // The board told the channel's value or switch state, changed or not.
    void channelRead(int channel);
    void disconnected();

private:
    explicit BoardStateCache(HostControl& host);
    void onConnected(const QString& port, int boardType);
    void onDisconnected();
    void onConnectFlag(const QString& port, bool connected);
    // Applies a polled value; says channelChanged when it differs.
    template <typename T>
    void update(int channel, std::optional<T> ChannelRecord::*field, T value);

    HostControl& m_host;
    bool m_connected = false;
    int m_boardType = 0;
    QString m_port;
    std::vector<ChannelRecord> m_channels;
    int m_completedPasses = 0;
    std::atomic<int> m_endedPasses{0};
};

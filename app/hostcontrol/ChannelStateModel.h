// The board's channels as host control last heard them: a row per channel
// of the connected board, fed by host control's reports (polling, and the
// board read back after a command during a run) on the GUI thread. The
// panels bind to their row's object, the control socket and the command
// line read the rows.
#pragma once

#include "ChannelState.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class HostControl;

class ChannelStateModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // A row object for every channel a board can have, whether or not the
    // connected board has it; one the board lacks stays unknown.
    Q_PROPERTY(QList<QObject*> channels READ channels CONSTANT)
public:
    enum Role {
        ChannelRole = Qt::UserRole + 1,
        KnownRole,
        OnRole,
        IntensityRole,
        ShutterKnownRole,
        ShutterRole,
        DutyRole,
        PeriodRole,
        PwmRole,
        RefusedRole
    };

    explicit ChannelStateModel(QObject* parent = nullptr);
    // Fed by host's reports from now on; host must go before this model, so
    // that no report of its threads is on its way here when the model goes.
    void follow(HostControl& host);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Channels of the connected board; 0 before a connect and after a disconnect.
    int count() const { return m_count; }
    QList<QObject*> channels() const { return m_channelObjects; }
    // channel from 1 to count().
    const ChannelRecord& channel(int channel) const { return state(channel).record(); }

    // The board answers: connected and not lost.
    bool live() const { return m_live; }
    // The connected board's port and type, kept while it is lost.
    QString port() const { return m_port; }
    int boardType() const { return m_boardType; }
    // The last polling pass this thread has heard of, and the passes the
    // poll thread has begun: a pass numbered above startedPasses() reads the
    // board after every command posted before the call.
    int completedPasses() const { return m_completedPasses; }
    int startedPasses() const;

    // Pulse settings are not read from the board: what was sent is noted.
    void notePulse(int channel, std::optional<int> duty, std::optional<int> periodMs,
                   std::optional<bool> pwm);

signals:
    void countChanged();
    // A value of the channel's record changed.
    void channelChanged(int channel);
    void passCompleted();
    void boardLost(QString port);
    void boardRestored(QString port);
    // The board told the channel's value or switch state, changed or not.
    void channelRead(int channel);
    void disconnected();

private:
    ChannelState& state(int channel) const;
    void onConnected(const QString& port, int boardType);
    void onDisconnected();
    void onConnectFlag(const QString& port, bool connected);
    void onPollCycleDone(int pass, const QList<int>& channelsRead);
    // Applies a report to a row of the connected board; reports queued
    // before a disconnect or a loss arrive after it and are dropped.
    template <typename Apply>
    void report(int channel, Apply apply);
    void resetRows(int count);

    HostControl* m_host = nullptr;
    QList<ChannelState*> m_states;
    QList<QObject*> m_channelObjects;
    int m_count = 0;
    bool m_live = false;
    QString m_port;
    int m_boardType = 0;
    int m_completedPasses = 0;
};

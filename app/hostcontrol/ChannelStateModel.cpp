/*
 * Turns host control's signals into rows that views and other readers can query. follow() wires
 * the signals up, and value reports then pass through report(), which applies them only while the
 * board is live and the channel is within m_count. A row that changes announces itself through its
 * own signal, passed on as dataChanged, while report() adds channelChanged. A connect clears and
 * sizes the rows before letting reports in; a loss stops reports but keeps the rows, and a
 * disconnect empties the model.
 */
#include "ChannelStateModel.h"

#include "BoardKinds.h"
#include "HostControl.h"

#include <algorithm>

ChannelStateModel::ChannelStateModel(QObject* parent) : QAbstractListModel(parent)
{
    // The row objects are made once and outlive connects and disconnects, so pointers handed out
    // by channels() stay good; a connect only moves m_count.
    for (int channel = 1; channel <= mostChannelsOfAnyKind(); ++channel) {
        auto* state = new ChannelState(channel, this);
        m_states.append(state);
        m_channelObjects.append(state);
        // Channel 3 is row 2. With four channels connected, row 4 of channel 5 does not exist for
        // the views, so its change is not passed on.
        connect(state, &ChannelState::changed, this, [this, channel] {
            if (channel <= m_count)
                emit dataChanged(index(channel - 1), index(channel - 1));
        });
    }
}

void ChannelStateModel::follow(HostControl& host)
{
    m_host = &host;
    // Reports come in batches on the GUI thread, or from a board thread:
    // either way in the order they were made, and a pass's ahead of its end.
    connect(&host, &HostControl::sigUpdateCurrentValue, this, [this](int channel, double percent) {
        report(channel, [percent](ChannelState& row) { return row.reportIntensity(percent); });
        // Sent after the row has been updated, so a listener that reads the row finds the new
        // value, and also when the value was the same as before.
        emit channelRead(channel);
    });
    connect(&host, &HostControl::sigUpdatePowerState, this, [this](int channel, bool on) {
        report(channel, [on](ChannelState& row) { return row.reportOn(on); });
        emit channelRead(channel);
    });
    connect(&host, &HostControl::sigUpdateShutterState, this, [this](int channel, bool open) {
        report(channel, [open](ChannelState& row) { return row.reportShutter(open); });
    });
    connect(&host, &HostControl::sigUpdatePulseState, this,
            [this](int channel, bool on) { notePulse(channel, std::nullopt, std::nullopt, on); });
    connect(&host, &HostControl::sigChannelCommandDone, this, [this](int channel, bool accepted) {
        report(channel, [accepted](ChannelState& row) { return row.setRefused(!accepted); });
    });
    connect(&host, &HostControl::sigPollCycleDone, this, &ChannelStateModel::onPollCycleDone);
    connect(&host, &HostControl::sigBoardConnected, this, &ChannelStateModel::onConnected);
    connect(&host, &HostControl::sigBoardDisconnected, this, &ChannelStateModel::onDisconnected);
    connect(&host, &HostControl::sigConnectFlag, this, &ChannelStateModel::onConnectFlag);
    // While the board answers, the type given at its connect stands.
    connect(&host, &HostControl::sigBoardTypeChanged, this, [this](int type) {
        if (!m_live)
            m_boardType = type;
    });
}

int ChannelStateModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ChannelStateModel::data(const QModelIndex& index, int role) const
{
    // Checked against m_count, not the size of m_states, which also holds rows the connected board
    // lacks.
    if (!index.isValid() || index.row() >= m_count)
        return QVariant();
    const ChannelState& row = *m_states.at(index.row());
    switch (role) {
    case ChannelRole:
        return row.channel();
    case KnownRole:
        return row.known();
    case OnRole:
        return row.on();
    case IntensityRole:
        return row.intensity();
    case ShutterKnownRole:
        return row.shutterKnown();
    case ShutterRole:
        return row.shutter();
    case DutyRole:
        return row.duty();
    case PeriodRole:
        return row.period();
    case PwmRole:
        return row.pwm();
    case RefusedRole:
        return row.refused();
    }
    return QVariant();
}

QHash<int, QByteArray> ChannelStateModel::roleNames() const
{
    return {{ChannelRole, "channel"},
            {KnownRole, "known"},
            {OnRole, "on"},
            {IntensityRole, "intensity"},
            {ShutterKnownRole, "shutterKnown"},
            {ShutterRole, "shutter"},
            {DutyRole, "duty"},
            {PeriodRole, "period"},
            {PwmRole, "pwm"},
            {RefusedRole, "refused"}};
}

void ChannelStateModel::notePulse(int channel, std::optional<int> duty, std::optional<int> periodMs,
                                  std::optional<bool> pwm)
{
    report(channel, [&](ChannelState& row) { return row.notePulse(duty, periodMs, pwm); });
}

ChannelState& ChannelStateModel::state(int channel) const
{
    return *m_states.at(channel - 1);
}

template <typename Apply>
void ChannelStateModel::report(int channel, Apply apply)
{
    // state() subtracts 1 without a check of its own, so channel 0 would ask for index -1.
    if (!m_live || channel < 1 || channel > m_count)
        return;
    if (apply(state(channel)))
        emit channelChanged(channel);
}

void ChannelStateModel::onConnected(const QString& port, int boardType)
{
    m_port = port;
    m_boardType = boardType;
    resetRows(std::min(m_host->channelCount(), int(m_states.size())));
    m_live = true;
}

void ChannelStateModel::onDisconnected()
{
    // Cleared first, so that listeners to the reset and to disconnected() already find live()
    // false.
    m_live = false;
    resetRows(0);
    emit disconnected();
}

void ChannelStateModel::onConnectFlag(const QString& port, bool connected)
{
    m_live = connected;
    if (connected) {
        emit boardRestored(port);
        return;
    }
    // The rows keep their values and count but turn unknown before boardLost goes out; after a
    // restore each state becomes known with its next report.
    for (ChannelState* row : qAsConst(m_states))
        row->forgetReports();
    emit boardLost(port);
}

int ChannelStateModel::startedPasses() const
{
    return m_host ? m_host->startedPollPasses() : 0;
}

void ChannelStateModel::onPollCycleDone(int pass, const QList<int>& channelsRead)
{
    // Polling reports only what changed; a finished cycle asked every
    // channel, and its reports came before this.
    const QDateTime polledAt = QDateTime::currentDateTimeUtc();
    // After a disconnect m_count is 0, so a late pass stamps no row but still counts as completed.
    for (int channel : channelsRead) {
        if (channel <= m_count)
            state(channel).setPolled(polledAt, pass);
    }
    // Stored before the signal, so a listener can compare at once: for a command posted when
    // startedPasses() gave 7, pass 8 is the first sure to have read after it.
    m_completedPasses = pass;
    emit passCompleted();
}

void ChannelStateModel::resetRows(int count)
{
    // Rows are cleared before the reset begins, so a change they announce still refers to rows the
    // views know.
    for (ChannelState* row : qAsConst(m_states))
        row->clear();
    beginResetModel();
    // Compared before m_count is overwritten; going from 8 channels to 8 resets the views without
    // countChanged.
    const bool countChanges = m_count != count;
    m_count = count;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

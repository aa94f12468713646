// A channel.set answer that waits until the board has been read after the
// command went out, so that the answer and board.state give what the board
// took. Polling reads every channel each pass and carries out commands
// between exchanges. Passes are counted where they end (endedPasses), so
// those that ended before the post, still on their way here, do not count:
// the pass under way at the post may have read the channel before the
// command went out, and the one after it read it after. During a run
// polling is held and the run's executor reads the channel back right after
// the command.
#pragma once

#include "BoardStateCache.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>

struct MethodOutcome;

class ReadBack : public QObject {
    Q_OBJECT
public:
    static constexpr int PassesToWait = 2;
    // A board that neither answers nor is found lost in this time leaves the
    // answer as polled so far.
    static constexpr int TimeoutMs = 10000;

    using Reply = std::function<void(const MethodOutcome&)>;

    // Deletes itself once it has answered.
    // `channel` 0: the whole board, answered with `result` once read.
    ReadBack(BoardStateCache& board, int channel, const QJsonObject& result, bool runHoldsBoard,
             Reply reply, QObject* parent);

private:
    void answer();

    BoardStateCache& m_board;
    int m_channel;
    QJsonObject m_result;
    int m_passesDue;
    Reply m_reply;
    QTimer m_timeout;
    bool m_answered = false;
};

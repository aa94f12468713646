// A channel.set answer that waits until the board has been read after the
// command went out, so that the answer and board.state give what the board
// took. Polling counts a pass as begun before it carries out the commands
// waiting, so the first pass numbered above the count at the post reads
// every channel after the command; the answer waits until this thread has
// applied a pass that far on which read the channel itself (a pass leaves
// out a channel commanded again during it). During a run polling is held
// and the run's executor reads the channel back right after the command.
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
    // This thread has the board's state from a pass begun after the post.
    bool readAfterThePost() const;

    BoardStateCache& m_board;
    int m_channel;
    QJsonObject m_result;
    int m_passesDue;
    Reply m_reply;
    QTimer m_timeout;
    bool m_answered = false;
};

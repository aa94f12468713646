/*
 * Several signals race to release one held answer: a completed pass, a channel read during a run,
 * a lost board or the timeout. Whichever comes first, answer() builds the outcome from the cache
 * as it then stands.
 */
#include "ReadBack.h"

#include "ControlCommands.h"

// Must be constructed after the command is posted: with 7 passes started by then, pass 7 may have
// read the channel too early, so pass 8 is the first that counts.
ReadBack::ReadBack(BoardStateCache& board, int channel, const QJsonObject& result,
                   bool runHoldsBoard, Reply reply, QObject* parent)
    : QObject(parent),
      m_board(board),
      m_channel(channel),
      m_result(result),
      m_passesDue(board.startedPasses() + 1),
      m_reply(std::move(reply))
{
    connect(&m_board, &BoardStateCache::passCompleted, this, [this] {
        if (readAfterThePost())
            answer();
    });
    if (runHoldsBoard && channel > 0) {
        // The value and the switch state are told one after the other;
        // answering after the first lets the second arrive first.
        connect(&m_board, &BoardStateCache::channelRead, this, [this](int channel) {
            if (channel == m_channel)
                QMetaObject::invokeMethod(this, &ReadBack::answer, Qt::QueuedConnection);
        });
    }
    connect(&m_board, &BoardStateCache::boardLost, this, &ReadBack::answer);
    connect(&m_board, &BoardStateCache::disconnected, this, &ReadBack::answer);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &ReadBack::answer);
    m_timeout.start(TimeoutMs);
}

bool ReadBack::readAfterThePost() const
{
    if (m_board.completedPasses() < m_passesDue)
        return false;
    // A channel number past the count stops the wait, and answer() reports it as a lost board.
    return m_channel == 0 || m_channel > m_board.channelCount()
        || m_board.channel(m_channel).polledPass >= m_passesDue;
}

void ReadBack::answer()
{
    if (m_answered)
        return;
    // Set before the reply, since deletion is deferred and further signals or queued calls can
    // still arrive.
    m_answered = true;
    deleteLater();
    if (!m_board.connected() || m_channel > m_board.channelCount()) {
        m_reply(
            MethodOutcome{{},
                          rpc::Error{rpc::NotConnected,
                                     QStringLiteral("the board was lost before it was read back"),
                                     QStringLiteral("board_lost"),
                                     {}},
                          std::nullopt});
        return;
    }
    m_reply(MethodOutcome{m_channel > 0 ? m_board.channelJson(m_channel) : m_result, std::nullopt,
                          std::nullopt});
}

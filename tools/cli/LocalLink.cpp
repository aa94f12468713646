/*
 * Carries out commands on control objects in this process and can wait, in a nested event loop,
 * for the board's polling to catch up.
 */
#include "LocalLink.h"

#include <QEventLoop>
#include <QTimer>

namespace {

const int SettleTimeoutMs = 10000;

} // namespace

// m_commands is built from m_objects, so m_objects must stay declared first.
LocalLink::LocalLink() : m_commands(m_objects.objects())
{
    connect(&m_commands, &ControlCommands::notification, this, &ControlLink::notified);
}

MethodOutcome LocalLink::call(const QString& method, const QJsonObject& params)
{
    return m_commands.call(method, params);
}

void LocalLink::settle()
{
    const BoardStateCache& board = m_commands.board();
    if (!board.connected())
        return;
    // A pass begun after the commands were posted carries them out before
    // it reads the board.
    const int settledAt = board.startedPasses() + 1;
    QEventLoop loop;
    QTimer timeout;
    // With 4 passes started and 3 completed, settledAt is 5, so the end of the pass under way does
    // not quit the loop.
    connect(&board, &BoardStateCache::passCompleted, &loop, [&] {
        if (board.completedPasses() >= settledAt)
            loop.quit();
    });
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A timeout returns to the caller just as a completed pass does.
    timeout.start(SettleTimeoutMs);
    loop.exec();
}

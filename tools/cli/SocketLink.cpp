/*
 * Sends each command as one JSON-RPC line and waits in a nested event loop for the answer with the
 * same id. Incoming lines all pass through readLines, which emits notifications at once and leaves
 * an answer in m_answer for call to collect. Settling is built on call too: it asks for
 * board.state again and again and compares the channels' read times.
 */
#include "SocketLink.h"

#include "JsonRpc.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

namespace {

const int ConnectTimeoutMs = 1000;
// A connect to a silent board takes the board's answer timeouts.
const int AnswerTimeoutMs = 60000;
// Polling is halted during a run: nothing settles then.
const int SettleTimeoutMs = 10000;
const int SettlePollMs = 50;

// The ISO times of board.state sort as texts; empty without channels.
QString latestPoll(const QJsonObject& state)
{
    QString latest;
    for (const QJsonValue& channel : state.value("channels").toArray())
        latest = std::max(latest, channel.toObject().value("polled_at").toString());
    return latest;
}

QString earliestPoll(const QJsonObject& state)
{
    const QJsonArray channels = state.value("channels").toArray();
    // "~" sorts after any digit, so the first real time replaces it. A channel not read yet gives
    // an empty text, which sorts before all others and keeps settle waiting.
    QString earliest = channels.isEmpty() ? QString() : QStringLiteral("~");
    for (const QJsonValue& channel : channels)
        earliest = std::min(earliest, channel.toObject().value("polled_at").toString());
    return earliest;
}

} // namespace

std::unique_ptr<SocketLink> SocketLink::open(const QString& path)
{
    std::unique_ptr<SocketLink> link(new SocketLink);
    link->m_socket.connectToServer(path);
    if (!link->m_socket.waitForConnected(ConnectTimeoutMs))
        return nullptr;
    // Connected only after the connection stands, so a failed attempt does not emit lost.
    connect(&link->m_socket, &QLocalSocket::readyRead, link.get(), &SocketLink::readLines);
    connect(&link->m_socket, &QLocalSocket::disconnected, link.get(), &ControlLink::lost);
    return link;
}

MethodOutcome SocketLink::call(const QString& method, const QJsonObject& params)
{
    m_awaitedId = m_nextId++;
    m_answer.reset();
    m_socket.write(rpc::requestLine(m_awaitedId, method, params));
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // This runs after readLines, which open connected to the same signal earlier: by now m_answer
    // is set if the answer was among the lines.
    connect(&m_socket, &QLocalSocket::readyRead, &loop, [&] {
        if (m_answer)
            loop.quit();
    });
    connect(&m_socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    timeout.start(AnswerTimeoutMs);
    // Lines already in the buffer may bring no further readyRead, so they are read before waiting.
    readLines();
    if (!m_answer)
        loop.exec();
    if (m_answer)
        return *std::exchange(m_answer, std::nullopt);
    return MethodOutcome{
        {}, rpc::Error{rpc::Refused, QStringLiteral("the window did not answer")}, std::nullopt};
}

void SocketLink::settle()
{
    // Every channel read after the latest read seen now, twice over: the
    // pass that was under way when the commands came is not enough.
    const QJsonObject before = call(QStringLiteral("board.state")).result;
    if (!before.value("connected").toBool())
        return;
    // Empty when a channel has not been read yet: any read is later.
    QString seen = latestPoll(before);
    // If the latest read seen was at 10:00:02, the first round ends when every channel has a time
    // after that. The latest time then becomes the mark for the second round.
    for (int pass = 0; pass < 2; ++pass) {
        QDeadlineTimer deadline(SettleTimeoutMs);
        for (;;) {
            const QJsonObject state = call(QStringLiteral("board.state")).result;
            if (earliestPoll(state) > seen || deadline.hasExpired()) {
                seen = latestPoll(state);
                break;
            }
            // A nested loop instead of a sleep, so that notifications still come through.
            QEventLoop loop;
            QTimer::singleShot(SettlePollMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
}

void SocketLink::readLines()
{
    // A line that has only partly arrived stays in the socket's buffer until its end comes.
    while (m_socket.canReadLine()) {
        const rpc::Message message = rpc::parseMessageLine(m_socket.readLine());
        switch (message.kind) {
        case rpc::Message::Kind::Notification:
            emit notified(message.method, message.result);
            break;
        case rpc::Message::Kind::Result:
        case rpc::Message::Kind::Error:
            // A late answer to an earlier call carries another id and is dropped. A null id is
            // accepted, as JSON-RPC uses it for errors where the request's id could not be read.
            if (message.id.toInt() == m_awaitedId || message.id.isNull())
                m_answer = MethodOutcome{message.result,
                                         message.kind == rpc::Message::Kind::Error
                                             ? std::optional<rpc::Error>(message.error)
                                             : std::nullopt,
                                         std::nullopt};
            break;
        case rpc::Message::Kind::Unreadable:
            break;
        }
    }
}

/*
 * Sends one window.raise request over the local socket and reads lines until its result arrives.
 * Connecting, writing and reading share one deadline instead of getting timeoutMs each.
 */
#include "FirstInstance.h"

#include "JsonRpc.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QLocalSocket>

std::optional<qint64> raiseFirstInstance(const QString& socketPath, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    socket.write(rpc::requestLine(1, QStringLiteral("window.raise"), {}));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return std::nullopt;
    while (!deadline.hasExpired()) {
        // The answer may already be buffered from the wait above; waiting for further data could
        // then use up the deadline.
        if (!socket.canReadLine() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
        while (socket.canReadLine()) {
            // Only a result carrying the request's id, 1, counts; other lines are passed over.
            const rpc::Message answer = rpc::parseMessageLine(socket.readLine().trimmed());
            if (answer.kind == rpc::Message::Kind::Result && answer.id == QJsonValue(1))
                return qint64(answer.result.value(QStringLiteral("pid")).toDouble());
        }
    }
    return std::nullopt;
}

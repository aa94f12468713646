/*
 * Sends JSON-RPC requests as lines over a local socket and waits for replies while the event loop
 * runs, each wait lasting at most EventuallyMs. nextAnswer and waitForNotification both read
 * through readMessage, and notifications that arrive ahead of an answer are queued in
 * m_notifications for later. Answers are taken by arrival and not matched to the request id, so
 * one call must finish before the next begins.
 */
#include "RpcClient.h"

#include <QTest>

RpcClient::RpcClient(const QString& socketPath)
{
    m_socket.connectToServer(socketPath);
    // A client that did not get in shows as not connected.
    static_cast<void>(QTest::qWaitFor([this] { return connected(); }, EventuallyMs));
}

void RpcClient::sendLine(const QByteArray& line)
{
    m_socket.write(line);
}

QByteArray RpcClient::nextLine()
{
    if (!QTest::qWaitFor([this] { return m_socket.canReadLine(); }, EventuallyMs))
        return QByteArray();
    // readLine keeps the line end, so one character is cut off; a blank line therefore looks the
    // same as a timeout.
    return m_socket.readLine().chopped(1);
}

bool RpcClient::readMessage(rpc::Message& message)
{
    if (!QTest::qWaitFor([this] { return m_socket.canReadLine(); }, EventuallyMs))
        return false;
    message = rpc::parseMessageLine(m_socket.readLine());
    // The method is noted here, where both readers pass, so m_seen keeps it even after the
    // notification itself is dropped.
    if (message.kind == rpc::Message::Kind::Notification)
        m_seen.append(message.method);
    return true;
}

rpc::Message RpcClient::nextAnswer()
{
    rpc::Message message;
    while (readMessage(message)) {
        if (message.kind != rpc::Message::Kind::Notification)
            return message;
        m_notifications.push_back(message);
    }
    return rpc::Message{};
}

rpc::Message RpcClient::call(const QString& method, const QJsonObject& params)
{
    const int id = m_nextId++;
    sendLine(rpc::requestLine(id, method, params));
    return nextAnswer();
}

QJsonObject RpcClient::result(const QString& method, const QJsonObject& params)
{
    return call(method, params).result;
}

bool RpcClient::waitForDisconnect()
{
    return QTest::qWaitFor(
        [this] {
            // Input that nobody will read is thrown away while waiting for the state to change.
            m_socket.readAll();
            return m_socket.state() == QLocalSocket::UnconnectedState;
        },
        EventuallyMs);
}

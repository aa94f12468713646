// A test client of the control socket that waits for answers on the
// caller's event loop, so that a server in the same thread goes on serving.
#pragma once

#include "JsonRpc.h"

#include <QJsonObject>
#include <QLocalSocket>
#include <QString>
#include <QStringList>

#include <vector>

class RpcClient {
public:
    static constexpr int EventuallyMs = 15000;

    explicit RpcClient(const QString& socketPath);

    bool connected() const { return m_socket.state() == QLocalSocket::ConnectedState; }
    void sendLine(const QByteArray& line);
    // The next line as it came, without its end; empty on timeout.
    QByteArray nextLine();
    // The next answer (result or error), or an unreadable message on timeout.
    rpc::Message nextAnswer();
    rpc::Message call(const QString& method, const QJsonObject& params = {});
    QJsonObject result(const QString& method, const QJsonObject& params = {});
    // The first notification of `method` whose params satisfy `matches`;
    // notifications read on the way are dropped.
    template <typename Predicate>
    bool waitForNotification(const QString& method, Predicate matches);
    bool waitForDisconnect();
    // The methods of every notification read so far, in order.
    const QStringList& notificationsSeen() const { return m_seen; }

private:
    bool readMessage(rpc::Message& message);

    QLocalSocket m_socket;
    int m_nextId = 1;
    std::vector<rpc::Message> m_notifications;
    QStringList m_seen;
};

template <typename Predicate>
bool RpcClient::waitForNotification(const QString& method, Predicate matches)
{
    for (;;) {
        for (auto it = m_notifications.begin(); it != m_notifications.end();) {
            const bool found = it->method == method && matches(it->result);
            it = m_notifications.erase(it);
            if (found)
                return true;
        }
        rpc::Message message;
        if (!readMessage(message))
            return false;
        if (message.kind == rpc::Message::Kind::Notification)
            m_notifications.push_back(message);
    }
}

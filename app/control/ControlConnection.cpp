#include "ControlConnection.h"

#include "ControlCommands.h"
#include "JsonRpc.h"
#include "LogCategories.h"

#include <QJsonArray>
#include <QLocalSocket>

ControlConnection::ControlConnection(QLocalSocket* socket, ControlCommands& commands,
                                     QObject* parent)
    : QObject(parent),
      m_socket(socket),
      m_commands(commands)
{
    m_socket->setParent(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &ControlConnection::readLines);
    connect(m_socket, &QLocalSocket::disconnected, this, &ControlConnection::end);
    connect(&m_commands, &ControlCommands::notification, this, &ControlConnection::forward);
}

void ControlConnection::readLines()
{
    while (!m_dropped && m_socket->bytesAvailable() > 0) {
        m_pending += m_socket->read(MaxLineBytes);
        int end = 0;
        while (!m_dropped && (end = m_pending.indexOf('\n')) >= 0 && end <= MaxLineBytes) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            answer(line);
        }
        // Too long whether its end has come or not.
        if (!m_dropped && (end > MaxLineBytes || m_pending.size() > MaxLineBytes)) {
            send(rpc::errorLine(
                QJsonValue(),
                {rpc::InvalidRequest, QStringLiteral("request line longer than 64 KiB")}));
            drop("a request line longer than 64 KiB");
        }
    }
}

void ControlConnection::answer(const QByteArray& rawLine)
{
    const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
    if (line.trimmed().isEmpty())
        return;
    const rpc::ParsedRequest parsed = rpc::parseRequestLine(line);
    if (!parsed.request) {
        send(rpc::errorLine(parsed.id, parsed.error));
        return;
    }
    const rpc::Request& request = *parsed.request;
    const MethodOutcome outcome = m_commands.call(request.method, request.params);
    if (!outcome.error && request.method == QLatin1String("events.subscribe")) {
        m_subscribedKinds.clear();
        for (const QJsonValue& kind : outcome.result.value("kinds").toArray())
            m_subscribedKinds.append(kind.toString());
    }
    if (!request.id)
        return;
    send(outcome.error ? rpc::errorLine(*request.id, *outcome.error)
                       : rpc::resultLine(*request.id, outcome.result));
}

void ControlConnection::forward(const QString& method, const QJsonObject& params)
{
    if (!m_dropped && m_subscribedKinds.contains(method))
        send(rpc::notificationLine(method, params));
}

void ControlConnection::send(const QByteArray& line)
{
    if (m_dropped)
        return;
    m_socket->write(line);
    if (m_socket->bytesToWrite() > MaxPendingOutputBytes)
        drop("more than 1 MiB of answers it does not read");
}

void ControlConnection::drop(const char* why)
{
    qCWarning(lucivoControl) << "control socket: dropping a client for" << why;
    m_dropped = true;
    // Lets what is written go out, unless it is the unread pile itself.
    if (m_socket->bytesToWrite() > MaxPendingOutputBytes)
        m_socket->abort();
    else
        m_socket->disconnectFromServer();
    if (m_socket->state() == QLocalSocket::UnconnectedState)
        end();
}

void ControlConnection::end()
{
    if (m_ended)
        return;
    m_ended = true;
    emit finished();
}

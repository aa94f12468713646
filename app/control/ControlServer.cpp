/*
 * Brings up the control socket and decides who may use it. listen() readies the private folder,
 * makes sure no live server holds the path and only then binds it. Each accepted descriptor goes
 * through the listener's callback to acceptClient(), which either wraps it in a ControlConnection
 * working on the shared m_commands or has turnAway() send one error line and close it.
 * m_clientCount covers admitted connections only and drops when one reports finished.
 */
#include "ControlServer.h"

#include "ControlConnection.h"
#include "JsonRpc.h"
#include "LogCategories.h"
#include "PeerCheck.h"
#include "PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <sys/socket.h>

#include <exception>

#include <unistd.h>

namespace {

const int LiveServerProbeMs = 500;

// Another instance of the program answers there.
bool serverAnswers(const QString& path)
{
    QLocalSocket probe;
    // A socket file whose server is gone refuses the connection, which tells a stale file from a
    // live one. The wait blocks the caller for at most 500 ms.
    probe.connectToServer(path);
    return probe.waitForConnected(LiveServerProbeMs);
}

} // namespace

ControlServer::ControlServer(const ControlObjects& objects, const QString& socketPath,
                             QObject* parent)
    : QObject(parent),
      m_socketPath(socketPath),
      m_commands(objects)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.setMaxPendingConnections(MaxClients);
    m_server.onConnection = [this](int socketDescriptor) { acceptClient(socketDescriptor); };
}

ControlServer::~ControlServer()
{
    m_server.close();
}

bool ControlServer::listen()
{
    try {
        comlink::ensurePrivateFolder(QFileInfo(m_socketPath).absolutePath().toStdString());
    } catch (const std::exception& error) {
        qCWarning(lucivoControl) << "control socket: not served:" << error.what();
        return false;
    }
    // This has to come before removeServer(), which would delete a running instance's socket file
    // and cut it off from new clients.
    if (serverAnswers(m_socketPath)) {
        qCWarning(lucivoControl) << "control socket: not served:" << m_socketPath
                                 << "is served by another instance";
        return false;
    }
    // Left behind by an instance that did not end cleanly.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath)) {
        qCWarning(lucivoControl) << "control socket: not served:" << m_socketPath
                                 << m_server.errorString();
        return false;
    }
    // Connecting takes write permission only; nobody else gets even that.
    QFile::setPermissions(m_socketPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qCDebug(lucivoControl) << "control socket: serving" << m_socketPath;
    return true;
}

void ControlListener::incomingConnection(quintptr socketDescriptor)
{
    // The base method is not called, so no QLocalSocket is created or queued and the descriptor is
    // the callback's to close.
    onConnection(int(socketDescriptor));
}

void ControlServer::acceptClient(int socketDescriptor)
{
    // Checked before the client limit, so a foreign user never takes a slot. A peer whose id
    // cannot be read is refused as well.
    if (!peerAllowed(peerUid(socketDescriptor), geteuid())) {
        turnAway(socketDescriptor,
                 {rpc::Refused,
                  QStringLiteral("refused: the control socket serves only its own user"),
                  QStringLiteral("foreign_user"),
                  {}});
        return;
    }
    // With 64 clients open the next one is refused; turned-away clients are never counted.
    if (m_clientCount >= MaxClients) {
        turnAway(socketDescriptor,
                 {rpc::ConnectionClosed,
                  QStringLiteral("refused: too many clients (%1 open)").arg(m_clientCount),
                  QStringLiteral("too_many_clients"),
                  {}});
        return;
    }
    ++m_clientCount;
    auto* connection = new ControlConnection(socketDescriptor, m_commands, m_idleMs, this);
    connect(connection, &ControlConnection::finished, this, [this, connection] {
        --m_clientCount;
        // Deletion is deferred because the connection may still be running the code that emitted
        // the signal.
        connection->deleteLater();
    });
}

void ControlServer::turnAway(int socketDescriptor, const rpc::Error& refusal)
{
    qCWarning(lucivoControl).noquote() << "control socket:" << refusal.message;
    // A fresh connection takes one line without waiting.
    const QByteArray line = rpc::errorText("null", refusal) + '\n';
    // MSG_NOSIGNAL keeps a peer that has already gone from raising SIGPIPE, and MSG_DONTWAIT keeps
    // a refusal from blocking the server. The result is ignored because the descriptor is closed
    // either way.
    [[maybe_unused]] const ssize_t sent = ::send(
        socketDescriptor, line.constData(), std::size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(socketDescriptor);
}

#include "ControlServer.h"

#include "ControlConnection.h"
#include "JsonRpc.h"
#include "LogCategories.h"
#include "PeerCheck.h"
#include "PrivateFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

#include <exception>

#include <unistd.h>

namespace {

const int LiveServerProbeMs = 500;

// Another instance of the program answers there.
bool serverAnswers(const QString& path)
{
    QLocalSocket probe;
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
    connect(&m_server, &QLocalServer::newConnection, this, &ControlServer::acceptClients);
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

void ControlServer::acceptClients()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!peerAllowed(peerUid(int(socket->socketDescriptor())), geteuid())) {
            turnAway(socket,
                     QStringLiteral("refused: the control socket serves only its own user"));
            continue;
        }
        if (m_clientCount >= MaxClients) {
            turnAway(socket, QStringLiteral("refused: too many clients"));
            continue;
        }
        ++m_clientCount;
        auto* connection = new ControlConnection(socket, m_commands, this);
        connect(connection, &ControlConnection::finished, this, [this, connection] {
            --m_clientCount;
            connection->deleteLater();
        });
    }
}

void ControlServer::turnAway(QLocalSocket* socket, const QString& reason)
{
    qCWarning(lucivoControl) << "control socket:" << reason;
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(rpc::errorLine(QJsonValue(), {rpc::Refused, reason}));
    socket->disconnectFromServer();
}

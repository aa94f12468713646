// The program's control socket: JSON-RPC 2.0 on a Unix-domain socket in the
// user's private runtime folder, mode 0600, open only to the user the
// program runs as. There is no network listener.
#pragma once

#include "ControlCommands.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

// Hands each accepted connection over as its descriptor: the connection
// reads and writes it itself, so that a client's half-close is no hang-up.
class ControlListener : public QLocalServer {
public:
    std::function<void(int socketDescriptor)> onConnection;

protected:
    void incomingConnection(quintptr socketDescriptor) override;
};

class ControlServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxClients = 64;
    // A client without a subscription that sends nothing for this long is closed.
    static constexpr int IdleMs = 10 * 60 * 1000;

    ControlServer(const ControlObjects& objects, const QString& socketPath,
                  QObject* parent = nullptr);
    ~ControlServer() override;

    // False, with a log line that says why, when it could not serve.
    bool listen();
    QString socketPath() const { return m_socketPath; }
    ControlCommands& commands() { return m_commands; }
    // For connections accepted after the call.
    void setIdleMs(int idleMs) { m_idleMs = idleMs; }

private:
    void acceptClient(int socketDescriptor);
    void turnAway(int socketDescriptor, const rpc::Error& refusal);

    QString m_socketPath;
    ControlCommands m_commands;
    ControlListener m_server;
    int m_clientCount = 0;
    int m_idleMs = IdleMs;
};

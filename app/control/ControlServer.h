// The program's control socket: JSON-RPC 2.0 on a Unix-domain socket in the
// user's private runtime folder, mode 0600, open only to the user the
// program runs as. There is no network listener.
#pragma once

#include "ControlCommands.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

class ControlServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxClients = 64;

    ControlServer(const ControlObjects& objects, const QString& socketPath,
                  QObject* parent = nullptr);
    ~ControlServer() override;

    // False, with a log line that says why, when it could not serve.
    bool listen();
    QString socketPath() const { return m_socketPath; }

private:
    void acceptClients();
    void turnAway(class QLocalSocket* socket, const QString& reason);

    QString m_socketPath;
    ControlCommands m_commands;
    QLocalServer m_server;
    int m_clientCount = 0;
};
